#include "support/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string drain(int descriptor) {
  std::string bytes;
  char block[4096];
  for (;;) {
    ssize_t got = read(descriptor, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  return bytes;
}

enum class Tool { Posix, Windows };

std::string dosPathOn(const char* drive, const std::string& path) {
  std::string dos = drive;
  for (char c : path) dos += c == '/' ? '\\' : c;
  return dos;
}

#ifdef RAY2MML_WINDOWS_TOOL
constexpr Tool kToolUnderTest = Tool::Windows;

// The launcher takes every argument as "x" and the hex digits of its bytes.
std::string asHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex = "x";
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// ray2mml.exe through the launcher under wine, which gives it exactly these
// arguments, its name among them.
[[noreturn]] void execWindowsTool(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {RAY2MML_WINE_RUN, RAY2MML_WINE_PREFIX, RAY2MML_WINDOWS_LAUNCHER,
                                    dosPathOn("Z:", RAY2MML_WINDOWS_TOOL)};
  for (const std::string& argument : arguments) words.push_back(asHex(argument));
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(RAY2MML_WINE_RUN, argv.data());
  _exit(127);
}
#else
constexpr Tool kToolUnderTest = Tool::Posix;

[[noreturn]] void execWindowsTool(const std::vector<std::string>&) { _exit(127); }
#endif

[[noreturn]] void execPosixTool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(RAY2MML_BINARY, argv.data());
  _exit(127);
}

// Enters a directory, one component at a time when its path is too long
// for a single call.
bool changeDirectory(const std::string& path) {
  if (chdir(path.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG || path.empty() || path[0] != '/' || chdir("/") != 0) return false;
  for (size_t at = 1; at < path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at && chdir(path.substr(at, end - at).c_str()) != 0) return false;
    at = end + 1;
  }
  return true;
}

// The user the tool runs as, or -1 for this process's own.
int toolUser = -1;

ToolRun runToolOf(Tool tool, const std::vector<std::string>& arguments, const std::string& input,
                  const std::string& directory) {
  int toChild[2], fromChild[2], errorsFromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0 || pipe(errorsFromChild) != 0) abort();
  pid_t child = fork();
  if (child == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    dup2(errorsFromChild[1], 2);
    for (int descriptor : {toChild[0], toChild[1], fromChild[0], fromChild[1],
                           errorsFromChild[0], errorsFromChild[1]}) {
      close(descriptor);
    }
    if (!changeDirectory(directory)) _exit(126);
    if (toolUser >= 0) {
      uid_t user = static_cast<uid_t>(toolUser);
      if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(125);
    }
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    alarm(30);  // a tool that waits forever must not hang the tests
    if (tool == Tool::Windows) execWindowsTool(arguments);
    execPosixTool(arguments);
  }
  close(toChild[0]);
  close(fromChild[1]);
  close(errorsFromChild[1]);
  // The inputs are small: they fit in the pipe before the tool reads them.
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) {
    ssize_t ignored = write(toChild[1], input.data(), input.size());
    (void)ignored;
  }
  close(toChild[1]);
  ToolRun run;
  run.output = drain(fromChild[0]);
  run.errors = drain(errorsFromChild[0]);
  close(fromChild[0]);
  close(errorsFromChild[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& input,
                const std::string& directory) {
  return runToolOf(kToolUnderTest, arguments, input, directory);
}

ToolRun runPosixTool(const std::vector<std::string>& arguments, const std::string& input,
                     const std::string& directory) {
  return runToolOf(Tool::Posix, arguments, input, directory);
}

ToolRun runWindowsTool(const std::vector<std::string>& arguments, const std::string& input,
                       const std::string& directory) {
  return runToolOf(Tool::Windows, arguments, input, directory);
}

void execWindowsToolHere(const std::vector<std::string>& arguments) { execWindowsTool(arguments); }

bool toolIsWindows() { return kToolUnderTest == Tool::Windows; }

std::string toolDosPath(const std::string& path) { return dosPathOn(toolIsWindows() ? "Z:" : "C:", path); }

std::string makeTemporaryDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ray2mml-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) abort();
  return buffer.data();
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) abort();
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

std::string readFile(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return std::string();
  std::string bytes = drain(descriptor);
  close(descriptor);
  return bytes;
}

bool pathExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

void runToolAsUser(int user) { toolUser = user; }
