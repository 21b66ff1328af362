// Writes of the POSIX platform to a descriptor that another program left
// non-blocking: a full pipe is waited on, never taken for a failure.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/posix/posix_internal.h"
#include "support/run_tool.h"

TEST(PosixWrite, AFullNonBlockingPipeIsWaitedOn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  // Several times what the pipe holds, read only once the writer is stuck.
  const std::string bytes(256 * 1024, 'x');
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    received = drain(ends[0]);
  });
  alarm(10);  // a writer that waits for ever fails the test instead of hanging it
  bool written = posixWriteAll(ends[1], bytes.data(), bytes.size());
  alarm(0);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(written);
  EXPECT_EQ(received.size(), bytes.size());
}
