#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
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

}  // namespace

bool startOnTerminal(TerminalSession* session, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& locale) {
  pid_t child = forkpty(&session->master, nullptr, nullptr, nullptr);
  if (child < 0) return false;
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", locale.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    alarm(60);  // a tool left waiting for a key must not outlive the tests
    execv(RAY2MML_BINARY, argv.data());
    _exit(127);
  }
  session->child = child;
  session->slave = open(ptsname(session->master), O_RDWR | O_NOCTTY);
  return session->slave >= 0;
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
