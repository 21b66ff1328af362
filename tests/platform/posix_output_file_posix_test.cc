// The MML file of the POSIX platform on the real file system: an old file of
// that name ends up holding exactly the new bytes, or, when anything fails,
// exactly its own; what is not a plain file is never opened.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "mml/output_file.h"
#include "platform/platform.h"
#include "support/run_tool.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace {

const std::string kText = "P:T125 V100 @3;\r\nP:C D E ;";

// A child that waits to read from a FIFO, as a reader that opened it would:
// blocked in open() until a writer comes.
pid_t waitingReader(const std::string& fifo) {
  // The child exits as soon as its open() returns, so its being alive later shows that no writer
  // has opened the FIFO.
  pid_t child = fork();
  if (child == 0) {
    // Ends the child by SIGALRM should the test stop before it kills it.
    alarm(20);
    int reader = open(fifo.c_str(), O_RDONLY);
    // _exit, not exit, so that the child runs none of the exit handlers and flushes none of the
    // buffers it inherited from the test program.
    _exit(reader < 0 ? 1 : 0);
  }
  usleep(100000);  // into its open()
  return child;
}

bool stillWaiting(pid_t child) {
  int status = 0;
  // With WNOHANG, 0 means the child exists and has not ended; a released reader would give its
  // process id instead. This must be asked before the kill, which ends the child either way, and
  // the second waitpid then reaps it.
  bool waiting = waitpid(child, &status, WNOHANG) == 0;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return waiting;
}

bool writeOutput(const std::string& path, const std::string& text) {
  if (!outputCreate(path.c_str())) return false;
  bool written = outputWrite(text.data(), text.size());
  // outputFinish comes first so that it runs even after a failed write; with the operands swapped,
  // && would skip it and leave the output unfinished.
  return outputFinish() && written;
}

TEST(PosixOutputFile, HoldsExactlyTheNewBytesWhateverWasThereBefore) {
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    std::string text;
  } cases[] = {
      {"no file yet", false, "", kText},
      {"a longer old file", true, std::string(9000, 'x'), kText},
      {"a shorter old file", true, "P:T1", kText},
      {"an old file of the same length", true, std::string(kText.size(), 'x'), kText},
      {"an old file and nothing new", true, "an older conversion", ""},
      {"an empty old file", true, "", kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that "no file yet" holds and no case sees the file of the
    // one before.
    TemporaryDirectory directory;
    std::string path = directory.path + "/SONG.mml";
    if (c.exists) writeFile(path, c.before);
    EXPECT_TRUE(writeOutput(path, c.text));
    EXPECT_EQ(readFile(path), c.text);
  }
}

TEST(PosixOutputFile, AWriteInTwoPiecesEndsBehindTheSecond) {
  TemporaryDirectory directory;
  std::string path = directory.path + "/SONG.mml";
  // The old file is longer than the seven new bytes, so a tail left uncut would show, as would a
  // second write that started again at the front.
  writeFile(path, std::string(100, 'x'));
  ASSERT_TRUE(outputCreate(path.c_str()));
  EXPECT_TRUE(outputWrite("P:T", 3));
  EXPECT_TRUE(outputWrite("125;", 4));
  EXPECT_TRUE(outputFinish());
  EXPECT_EQ(readFile(path), "P:T125;");
}

TEST(PosixOutputFile, ALinkIsReplacedAndWhatItLeadsToIsUntouched) {
  TemporaryDirectory temporary;
  std::string path = temporary.path + "/SONG.mml";
  writeFile(temporary.path + "/notes.txt", "my notes");
  // A device, a plain file and a name that does not exist: writing through the link would lose the
  // bytes, overwrite the notes or fail.
  for (const char* target : {"/dev/null", "notes.txt", "nowhere/new.txt"}) {
    SCOPED_TRACE(target);
    // Fails harmlessly the first time round; later it removes the plain file that replaced the
    // previous link, since symlink does not overwrite an existing name.
    unlink(path.c_str());
    ASSERT_EQ(symlink(target, path.c_str()), 0);
    EXPECT_TRUE(writeOutput(path, kText));
    EXPECT_TRUE(S_ISREG(modeOf(path)));
    EXPECT_EQ(readFile(path), kText);
  }
  EXPECT_EQ(readFile(temporary.path + "/notes.txt"), "my notes");
  // The device itself must survive too, which matters when the tests run as root, who could
  // replace it.
  EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
  EXPECT_EQ(namesIn(temporary.path), (Names{"SONG.mml", "notes.txt"}));
}

TEST(PosixOutputFile, AFifoIsRefusedWithoutReleasingItsReader) {
  TemporaryDirectory temporary;
  std::string path = temporary.path + "/SONG.mml";
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  pid_t reader = waitingReader(path);
  EXPECT_FALSE(outputCreate(path.c_str()));
  // Finishing after a refused create must report failure as well, not success for a file that was
  // never opened.
  EXPECT_FALSE(outputFinish());
  EXPECT_TRUE(stillWaiting(reader));
  EXPECT_EQ(namesIn(temporary.path), Names{"SONG.mml"});
}

TEST(PosixOutputFile, AFailedWriteLeavesTheOlderFileAndNoTemporaryFile) {
  TemporaryDirectory temporary;
  std::string path = temporary.path + "/SONG.mml";
  writeFile(path, "an older conversion");
  // Declared outside the block so that the results outlive the limit, which covers the output
  // calls alone; the checks and their messages come after it is lifted.
  bool written = false;
  bool finished = false;
  {
    // Eight bytes are fewer than the 26 of kText, so the text cannot be written whole.
    FileSizeLimit limit(8);  // the write fails
    ASSERT_TRUE(outputCreate(path.c_str()));
    written = outputWrite(kText.data(), kText.size());
    finished = outputFinish();
  }
  EXPECT_FALSE(written);
  EXPECT_FALSE(finished);
  EXPECT_EQ(readFile(path), "an older conversion");
  EXPECT_EQ(namesIn(temporary.path), Names{"SONG.mml"});
}

TEST(PosixOutputFile, AnUnfinishedFileIsDiscardedWhole) {
  TemporaryDirectory temporary;
  std::string path = temporary.path + "/SONG.mml";
  writeFile(path, "an older conversion");
  ASSERT_TRUE(outputCreate(path.c_str()));
  // The write succeeds in full, so it is the discard alone that keeps the new bytes from taking
  // the older file's place.
  EXPECT_TRUE(outputWrite(kText.data(), kText.size()));
  outputDiscard();
  EXPECT_EQ(readFile(path), "an older conversion");
  EXPECT_EQ(namesIn(temporary.path), Names{"SONG.mml"});
}

TEST(PosixOutputFile, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheUmasks) {
  TemporaryDirectory temporary;
  std::string older = temporary.path + "/OLDER.mml";
  writeFile(older, "an older conversion");
  ASSERT_EQ(chmod(older.c_str(), 0640), 0);
  // A fixed umask makes the expected mode of the new file certain: 0666 less 022 is 0644. The
  // older file's 0640 differs from that, so it can only have been carried over. The checks wait
  // until the umask is restored.
  mode_t mask = umask(022);
  EXPECT_TRUE(writeOutput(older, kText));
  EXPECT_TRUE(writeOutput(temporary.path + "/NEW.mml", kText));
  umask(mask);
  EXPECT_EQ(modeOf(older) & 07777, 0640u);
  EXPECT_EQ(modeOf(temporary.path + "/NEW.mml") & 07777, 0644u);
}

// Where no new file can be made beside it, a file the user may write is
// written in place: the one case without a temporary file. It ends as the
// new bytes, or as its older ones when the write fails.
TEST(PosixOutputFile, InAFolderThatTakesNoNewFileAWritableFileIsWrittenInPlace) {
  // Run as root, the child below becomes user 65534, who must be able to reach the folder;
  // otherwise the test's own user already serves.
  std::string base = geteuid() == 0 ? baseEnterableBy(65534) : systemTemporaryDirectory();
  if (base.empty()) GTEST_SKIP() << "no temporary directory here that an ordinary user can enter";
  // 626 bytes, over the 512 allowed in the failing case, so that write breaks off part of the way
  // and the older "P:T1" has to be put back.
  const std::string longer = kText + std::string(600, 'x');
  struct Case {
    const char* what;
    std::string older;
    std::string text;
    // The last case has an older file of 700 bytes, already past the limit of 512, while its 26
    // new bytes fit: the older size must not make the write fail.
    unsigned long sizeLimit;  // 0 for none
    bool written;
    std::string after;
  } cases[] = {
      {"a longer older file", std::string(500, 'x'), kText, 0, true, kText},
      {"a shorter older file", "P:T1", kText, 0, true, kText},
      {"an older file of the same length", std::string(kText.size(), 'x'), kText, 0, true, kText},
      {"an empty older file", "", kText, 0, true, kText},
      {"nothing new", "an older conversion", "", 0, true, ""},
      {"beyond the size limit", "P:T1", longer, 512, false, "P:T1"},
      {"within the size limit, shorter than the older file", std::string(700, 'x'), kText, 512, true, kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory temporary(base);
    std::string folder = temporary.path + "/ro";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    std::string path = folder + "/SONG.mml";
    writeFile(path, c.older);
    // Set by chmod because the umask may have narrowed the mode; user 65534 does not own the file
    // when root made it and needs the write bit for others.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(temporary.path.c_str(), 0755), 0);
    // Comes after the file is made: without write permission the folder takes no new names, yet
    // the file in it can still be opened for writing.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // Root makes files in any folder; an ordinary user is needed for this.
    pid_t child = fork();
    if (child == 0) {
      // The group goes first, since after setuid the process no longer has the right to change it.
      // Status 3 tells the parent that the user could not be changed, apart from 0 and 1 for the
      // write itself.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      // Held by a pointer so that the limit exists only where a case asks for one and still lasts
      // through the write. It is set in the child, so the parent's own files are not limited.
      std::unique_ptr<FileSizeLimit> limit;
      if (c.sizeLimit != 0) limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
      _exit(writeOutput(path, c.text) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Given back before the checks, which may leave the test early, so that the temporary
    // directory can be emptied when it goes.
    chmod(folder.c_str(), 0755);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no ordinary user to be";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.written ? 0 : 1);
    EXPECT_EQ(readFile(path), c.after);
    // The write in place must leave no second name in the folder, whether it succeeded or failed.
    EXPECT_EQ(namesIn(folder), Names{"SONG.mml"});
  }
}

}  // namespace
