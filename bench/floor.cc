// The least a conversion can cost as a process, for bench/whole-process to
// time the tool against:
//
//   floor [--guarded] SONG MML
//
// It makes only the system calls that the job cannot do without: it reads
// SONG whole, writes a report as long as the tool's for the benchmark song,
// reads one key, writes as many bytes as the tool's MML for that song to a
// new file beside MML and renames that over MML, and writes the closing
// line. It converts nothing. Built like the tool (dynamic, bound at start),
// and free of the C++ library, so that what it costs is the process itself.
//
// --guarded adds the calls with which the tool keeps its promises about an
// MML file it replaces, in the tool's order: it checks that MML is a plain
// file it may write, catches every signal that would end it (one mask
// change around them all), names its file from the system's random bytes,
// creates it with MML's permissions and sets them exactly, writes the
// bytes in two pieces as the tool's buffer does, and holds the signals off
// around the rename and at the end. So the tool against this floor is what
// its conversion costs, beside the process and those promises.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// What the tool writes for the song of bench/whole-process.
constexpr size_t kReportLength = 475;
constexpr size_t kMmlLength = 4460;
constexpr size_t kClosingLength = 60;

// Where the tool's output buffer is full and handed over.
constexpr size_t kFirstPiece = 4069;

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

void caught(int) {}

// What the tool leaves to its default or ignores: the signals that stop or
// go unnoticed, and the two that cannot be caught.
bool left(int signal) {
  return signal == SIGKILL || signal == SIGSTOP || signal == SIGCHLD || signal == SIGTTIN ||
         signal == SIGTTOU || signal == SIGURG || signal == SIGWINCH;
}

void holdOff(sigset_t* before) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, before);
}

// Every signal that would end the process, SIGTSTP and SIGCONT caught and
// SIGXFSZ ignored, inside one mask change, as the tool takes them.
void catchEverySignal() {
  sigset_t before;
  holdOff(&before);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = caught;
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  struct sigaction earlier;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (left(signal) || signal == SIGXFSZ || (signal > SIGSYS && signal < SIGRTMIN)) continue;
    sigaction(signal, &action, &earlier);
  }
  action.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &action, &earlier);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

int main(int argumentCount, char** arguments) {
  bool guarded = argumentCount == 4 && strcmp(arguments[1], "--guarded") == 0;
  if (guarded) {
    --argumentCount;
    ++arguments;
  }
  if (argumentCount != 3) {
    fputs("usage: floor [--guarded] SONG MML\n", stderr);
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
  if (!guarded) {
    static const char kTemporary[] = ".floor-temporary";
    int output = open(kTemporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (output < 0) return fail(kTemporary);
    if (!writeAll(output, text, kMmlLength)) return fail(kTemporary);
    if (close(output) != 0) return fail(kTemporary);
    if (rename(kTemporary, arguments[2]) != 0) return fail(arguments[2]);
    if (!writeAll(1, text, kClosingLength)) return fail("standard output");
    return 0;
  }

  struct stat there;
  if (fstatat(AT_FDCWD, arguments[2], &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) {
    return fail(arguments[2]);
  }
  if (faccessat(AT_FDCWD, arguments[2], W_OK, 0) != 0) return fail(arguments[2]);
  mode_t mode = there.st_mode & 0777;
  catchEverySignal();
  sigset_t before;
  holdOff(&before);
  unsigned char random[6];
  if (getentropy(random, sizeof random) != 0) return fail("getentropy");
  char temporary[32];
  snprintf(temporary, sizeof temporary, ".floor-%02x%02x%02x%02x%02x%02x", random[0], random[1], random[2],
           random[3], random[4], random[5]);
  int output = openat(AT_FDCWD, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (output < 0) return fail(temporary);
  if (fchmod(output, mode) != 0) return fail(temporary);
  if (!writeAll(output, text, kFirstPiece) || !writeAll(output, text + kFirstPiece, kMmlLength - kFirstPiece)) {
    return fail(temporary);
  }
  if (close(output) != 0) return fail(temporary);
  holdOff(&before);
  if (renameat(AT_FDCWD, temporary, AT_FDCWD, arguments[2]) != 0) return fail(arguments[2]);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (!writeAll(1, text, kClosingLength)) return fail("standard output");
  holdOff(&before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return 0;
}
