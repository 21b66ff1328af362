// The least a conversion can cost as a process, for bench/whole-process to
// time the tool against:
//
//   floor SONG MML
//
// It makes only the system calls that the job cannot do without: it reads
// SONG whole, writes a report as long as the tool's for the benchmark song,
// reads one key, writes as many bytes as the tool's MML for that song to a
// new file beside MML and renames that over MML, and writes the closing
// line. It converts nothing. Built like the tool (dynamic, bound at start),
// and free of the C++ library, so that what it costs is the process itself.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>

namespace {

// What the tool writes for the song of bench/whole-process.
constexpr size_t kReportLength = 475;
constexpr size_t kMmlLength = 4460;
constexpr size_t kClosingLength = 60;

// A block as large as the tool's; the song fits in it.
unsigned char song[128 * 1024];
char text[kMmlLength];

bool writeAll(int file, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t wrote = write(file, bytes, length);
    if (wrote <= 0) return false;
    bytes += wrote;
    length -= static_cast<size_t>(wrote);
  }
  return true;
}

int fail(const char* what) {
  perror(what);
  return 2;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount != 3) {
    fputs("usage: floor SONG MML\n", stderr);
    return 2;
  }
  int input = open(arguments[1], O_RDONLY | O_CLOEXEC);
  if (input < 0) return fail(arguments[1]);
  size_t length = 0;
  for (;;) {
    ssize_t got = read(input, song, sizeof song);
    if (got < 0) return fail(arguments[1]);
    if (got == 0) break;
    length = static_cast<size_t>(got);
  }
  memset(text, 'A', sizeof text);
  memcpy(text, song, length < sizeof text ? length : sizeof text);
  if (!writeAll(1, text, kReportLength)) return fail("standard output");
  char key;
  if (read(0, &key, 1) != 1) return fail("standard input");

  // Beside the destination, in the current directory, as the tool's is.
  static const char kTemporary[] = ".floor-temporary";
  int output = open(kTemporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (output < 0) return fail(kTemporary);
  if (!writeAll(output, text, kMmlLength)) return fail(kTemporary);
  if (close(output) != 0) return fail(kTemporary);
  if (rename(kTemporary, arguments[2]) != 0) return fail(arguments[2]);
  if (!writeAll(1, text, kClosingLength)) return fail("standard output");
  return 0;
}
