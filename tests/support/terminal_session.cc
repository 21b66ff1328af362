#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr int kPatienceMilliseconds = 10000;

// Appends what the terminal has to show within the time given; false when
// nothing came.
bool readScreen(TerminalSession* session, int milliseconds) {
  struct pollfd ready = {session->master, POLLIN, 0};
  int got = poll(&ready, 1, milliseconds);
  if (got <= 0 || (ready.revents & POLLIN) == 0) return false;
  char block[4096];
  ssize_t length = read(session->master, block, sizeof block);
  if (length <= 0) return false;
  session->screen.append(block, static_cast<size_t>(length));
  return true;
}

void noteEnd(TerminalSession* session, int status) {
  session->ended = true;
  if (WIFEXITED(status)) session->result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) session->result.signal = WTERMSIG(status);
}

[[noreturn]] void execTool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  alarm(60);  // a tool left waiting for a key must not outlive the tests
  execv(RAY2MML_BINARY, argv.data());
  _exit(127);
}

// What a shell with job control does for a command: a process group of its
// own, made the terminal's foreground before the tool runs, and a wait for
// its end, which the shell then passes on as its own.
[[noreturn]] void runAsJob(const std::vector<std::string>& arguments) {
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // a background group may take the terminal so
    tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
    execTool(arguments);
  }
  setpgid(job, job);
  int status = 0;
  while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

}  // namespace

bool startOnTerminal(TerminalSession* session, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& locale, const TerminalStart& start) {
  pid_t child = forkpty(&session->master, nullptr, nullptr, nullptr);
  if (child < 0) return false;
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", locale.c_str(), 1);
    if (start.prepare != nullptr) start.prepare();
    if (start.asJob) runAsJob(arguments);
    execTool(arguments);
  }
  session->child = child;
  session->slave = open(ptsname(session->master), O_RDWR | O_NOCTTY);
  return session->slave >= 0;
}

pid_t toolProcess(TerminalSession* session) {
  if (session->job > 0) return session->job;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // The master side tells the terminal's foreground group to anybody.
    pid_t foreground = -1;
    if (ioctl(session->master, TIOCGPGRP, &foreground) == 0 && foreground > 0) {
      if (foreground != session->child) {
        session->job = foreground;
        return foreground;
      }
    }
    if (!stillRunning(session)) return -1;
    usleep(5000);
  }
  return -1;
}

size_t waitForScreen(TerminalSession* session, const std::string& text, size_t from) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  for (;;) {
    size_t found = session->screen.find(text, from);
    if (found != std::string::npos) return found;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::string::npos;
    readScreen(session, static_cast<int>(left.count()));
  }
}

void typeKeys(TerminalSession* session, const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t written = write(session->master, keys.data() + done, keys.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

bool stillRunning(TerminalSession* session) {
  if (session->ended) return false;
  int status = 0;
  if (waitpid(session->child, &status, WNOHANG) != session->child) return true;
  noteEnd(session, status);
  return false;
}

const ToolRun& waitForEnd(TerminalSession* session) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  while (stillRunning(session) && std::chrono::steady_clock::now() < deadline) readScreen(session, 50);
  while (readScreen(session, 50)) {
  }
  session->result.output = session->screen;
  return session->result;
}

struct termios terminalSettings(const TerminalSession& session) {
  struct termios settings = {};
  tcgetattr(session.slave, &settings);
  return settings;
}

void closeTerminal(TerminalSession* session) {
  if (session->job > 0) kill(-session->job, SIGKILL);
  if (session->child > 0 && stillRunning(session)) {
    kill(session->child, SIGKILL);
    int status = 0;
    waitpid(session->child, &status, 0);
    noteEnd(session, status);
  }
  if (session->slave >= 0) close(session->slave);
  if (session->master >= 0) close(session->master);
  session->slave = -1;
  session->master = -1;
}
