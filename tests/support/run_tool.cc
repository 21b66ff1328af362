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
#include <chrono>
#include <cstdio>
#include <cstring>

#include "support/temporary_directory.h"

namespace {

enum class Tool { Posix, Windows };

std::string dosPathOn(const char* drive, const std::string& path) {
  std::string dos = drive;
  for (char c : path) dos += c == '/' ? '\\' : c;
  return dos;
}

// Set while runWindowsToolUnder runs the exe.
const WindowsSetting* windowsSetting = nullptr;

#ifdef RAY2MML_WINDOWS_TOOL
constexpr Tool kToolUnderTest = Tool::Windows;

// The launcher takes every argument as "x" and the hex digits of its bytes.
std::string asHex(const std::string& bytes) { return launcherArgument('x', bytes); }

// ray2mml.exe through the launcher under wine, which gives it exactly these
// arguments, its name among them.
[[noreturn]] void execWindowsTool(const std::vector<std::string>& arguments) {
  std::string exe = windowsSetting != nullptr ? windowsSetting->exe : RAY2MML_WINDOWS_TOOL;
  std::vector<std::string> words = {RAY2MML_WINE_RUN, RAY2MML_WINE_PREFIX, RAY2MML_WINDOWS_LAUNCHER,
                                    dosPathOn("Z:", exe)};
  for (const std::string& argument : arguments) {
    words.push_back(windowsSetting != nullptr ? launcherArgument('u', argument) : asHex(argument));
  }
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

[[noreturn]] void execPosixTool(const std::vector<std::string>& arguments,
                                const std::vector<std::string>& wrapper) {
  std::vector<std::string> words = arguments;
  if (!wrapper.empty()) {
    words = wrapper;
    words.push_back(RAY2MML_BINARY);
    words.insert(words.end(), arguments.begin() + 1, arguments.end());
  }
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  if (wrapper.empty()) execv(RAY2MML_BINARY, argv.data());
  execvp(argv[0], argv.data());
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

StartedTool startToolOf(Tool tool, const std::vector<std::string>& arguments, const std::string& input,
                        const std::string& directory, const std::vector<std::string>& wrapper,
                        bool ownGroup) {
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
    if (ownGroup) setpgid(0, 0);
    if (!changeDirectory(directory)) _exit(126);
    if (toolUser >= 0) {
      uid_t user = static_cast<uid_t>(toolUser);
      if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(125);
      // A build folder that only its owner may enter (one made by mktemp,
      // say) keeps the user from the tool. Said here with the same status,
      // also when a wrapper such as strace would start it and fail its own
      // way.
      if (tool == Tool::Posix && access(RAY2MML_BINARY, X_OK) != 0) _exit(125);
    }
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C", 1);
    if (windowsSetting != nullptr) {
      unsetenv("LC_MESSAGES");
      setenv("LANG", windowsSetting->lang.c_str(), 1);
      setenv("LOCPATH", windowsSetting->localePath.c_str(), 1);
    }
    alarm(30);  // a tool that waits forever must not hang the tests
    if (tool == Tool::Windows) execWindowsTool(arguments);
    execPosixTool(arguments, wrapper);
  }
  if (ownGroup) setpgid(child, child);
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
  return {child, fromChild[0], errorsFromChild[0]};
}

void noteStatus(int status, ToolRun* run) {
  if (WIFEXITED(status)) run->status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run->signal = WTERMSIG(status);
}

ToolRun runToolOf(Tool tool, const std::vector<std::string>& arguments, const std::string& input,
                  const std::string& directory) {
  StartedTool started = startToolOf(tool, arguments, input, directory, {}, false);
  ToolRun run;
  run.output = drain(started.output);
  run.errors = drain(started.errors);
  close(started.output);
  close(started.errors);
  int status = 0;
  while (waitpid(started.child, &status, 0) < 0 && errno == EINTR) {
  }
  noteStatus(status, &run);
  return run;
}

// Appends what the pipes have to give within the time, up to one block
// each; false when neither had anything. A pipe at its end is closed, and
// set to -1, which poll passes over.
bool gather(StartedTool* tool, ToolRun* run, int milliseconds) {
  int* pipes[2] = {&tool->output, &tool->errors};
  std::string* into[2] = {&run->output, &run->errors};
  struct pollfd ready[2] = {{*pipes[0], POLLIN, 0}, {*pipes[1], POLLIN, 0}};
  if (poll(ready, 2, milliseconds) <= 0) return false;
  bool got = false;
  for (int i = 0; i < 2; ++i) {
    if (ready[i].fd < 0 || (ready[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char block[4096];
    ssize_t length = read(ready[i].fd, block, sizeof block);
    if (length > 0) {
      into[i]->append(block, static_cast<size_t>(length));
      got = true;
    } else if (length == 0 || errno != EINTR) {
      close(*pipes[i]);
      *pipes[i] = -1;
    }
  }
  return got;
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

ToolRun runWindowsToolUnder(const WindowsSetting& setting, const std::vector<std::string>& arguments,
                            const std::string& input, const std::string& directory) {
  windowsSetting = &setting;
  ToolRun run = runToolOf(Tool::Windows, arguments, input, directory);
  windowsSetting = nullptr;
  return run;
}

StartedTool startTool(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& directory, const std::vector<std::string>& wrapper) {
  return startToolOf(kToolUnderTest, arguments, input, directory, wrapper, true);
}

ToolRun finishTool(StartedTool* tool, int milliseconds) {
  ToolRun run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  int status = 0;
  for (;;) {
    pid_t ended = waitpid(tool->child, &status, WNOHANG);
    if (ended == tool->child) break;
    if (ended < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-tool->child, SIGKILL);
      while (waitpid(tool->child, &status, 0) < 0 && errno == EINTR) {
      }
      run.timedOut = true;
      break;
    }
    gather(tool, &run, 10);
  }
  // What is still in the pipes; a process it left behind may hold them
  // open, so this waits a little only.
  while ((tool->output >= 0 || tool->errors >= 0) && gather(tool, &run, 100)) {
  }
  for (int* pipe : {&tool->output, &tool->errors}) {
    if (*pipe >= 0) close(*pipe);
    *pipe = -1;
  }
  noteStatus(status, &run);
  return run;
}

std::string launcherArgument(char form, const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(1, form);
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

void execWindowsToolHere(const std::vector<std::string>& arguments) { execWindowsTool(arguments); }

bool toolIsWindows() { return kToolUnderTest == Tool::Windows; }

std::string toolDosPath(const std::string& path) { return dosPathOn(toolIsWindows() ? "Z:" : "C:", path); }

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

void runToolAsUser(int user) { toolUser = user; }

namespace {

// Whether user may enter directory: every folder on its way searchable.
// A child takes the user's identity and tries.
bool userCanEnter(int user, const std::string& directory) {
  pid_t child = fork();
  if (child == 0) {
    uid_t id = static_cast<uid_t>(user);
    if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(2);
    _exit(chdir(directory.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string baseEnterableBy(int user) {
  for (const std::string& candidate : {systemTemporaryDirectory(), std::string("/tmp"), std::string("/var/tmp")}) {
    if (userCanEnter(user, candidate)) return candidate;
  }
  return "";
}
