/*
 * Starts a program in a forked child on a new pseudo-terminal and lets a test type to it, read its
 * screen and follow it to its end. With asJob the child becomes a small job-controlling parent
 * that forks the program once more. TerminalSession carries all the state: startOnTerminal fills
 * it, readScreen appends output to it, and stillRunning or closeTerminal records the end. Output
 * is collected only while a wait function runs. The waits poll against a deadline, so a silent
 * tool makes them give up rather than hang.
 */
#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr int kPatienceMilliseconds = 10000;

// Appends what the terminal has to show, and what standard output's pipe
// gives, within the time given; false when nothing came.
bool readScreen(TerminalSession* session, int milliseconds) {
  struct pollfd ready[2] = {{session->master, POLLIN, 0}, {session->output, POLLIN, 0}};
  // The pipe is the second entry, so a count of 1 leaves it out when there is none or it has
  // ended.
  int got = poll(ready, session->output >= 0 ? 2 : 1, milliseconds);
  if (got <= 0) return false;
  bool came = false;
  char block[4096];
  if ((ready[0].revents & POLLIN) != 0) {
    ssize_t length = read(session->master, block, sizeof block);
    if (length > 0) session->screen.append(block, static_cast<size_t>(length));
    came = length > 0;
  }
  // A pipe whose writers are gone may report POLLHUP without POLLIN; the read then gives 0, which
  // is its end. Left open, it would make each later poll return at once.
  if (session->output >= 0 && (ready[1].revents & (POLLIN | POLLHUP)) != 0) {
    ssize_t length = read(session->output, block, sizeof block);
    if (length > 0) {
      session->piped.append(block, static_cast<size_t>(length));
      came = true;
    } else {
      close(session->output);  // every writer has gone
      session->output = -1;
    }
  }
  return came;
}

void noteEnd(TerminalSession* session, int status) {
  session->ended = true;
  if (WIFEXITED(status)) session->result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) session->result.signal = WTERMSIG(status);
}

[[noreturn]] void execTool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers lead into the strings of arguments, which live until execv replaces the process.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A pending alarm survives execv, so it goes on counting in the tool.
  alarm(60);  // a tool left waiting for a key must not outlive the tests
  execv(RAY2MML_BINARY, argv.data());
  // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers copied
  // from the test process.
  _exit(127);
}

// What a shell with job control does for a command: a process group of its
// own, made the terminal's foreground before the tool runs (unless it runs
// in the background), and a wait for its end, which the shell then passes
// on as its own.
volatile sig_atomic_t foregroundAsked = 0;

// Only sets a flag; the loop in runAsJob does the work outside the handler.
void askForeground(int) { foregroundAsked = 1; }

[[noreturn]] void runAsJob(const std::vector<std::string>& arguments, const TerminalStart& start) {
  signal(SIGTTOU, SIG_IGN);  // a background group may take the terminal so
  // SIGUSR1 from the test is fg.
  struct sigaction fg = {};
  fg.sa_handler = askForeground;
  sigaction(SIGUSR1, &fg, nullptr);
  pid_t job = fork();
  if (job == 0) {
    // Parent and child both call setpgid, so the group exists whichever of them runs first: before
    // the child's tcsetpgrp and before the parent's kill on the group.
    setpgid(0, 0);
    if (!start.inBackground) tcsetpgrp(0, getpid());
    // An ignored signal stays ignored across execv, so the default must be put back for the tool.
    signal(SIGTTOU, SIG_DFL);
    signal(SIGUSR1, SIG_DFL);
    execTool(arguments);
  }
  setpgid(job, job);
  int status = 0;
  // Looked at every millisecond, so that an fg asked for at any moment is
  // seen.
  for (;;) {
    if (foregroundAsked) {
      foregroundAsked = 0;
      // The foreground changes before SIGCONT, so the job already owns the terminal when it runs
      // again. The negative id reaches its whole group.
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
    }
    // Without WUNTRACED a stopped job looks like a running one (0), and it keeps the terminal's
    // foreground.
    pid_t got = waitpid(job, &status, WNOHANG | (start.shellTakesTerminalOnStop ? WUNTRACED : 0));
    if (got == 0 || (got < 0 && errno == EINTR)) {
      usleep(1000);
      continue;
    }
    if (got == job && WIFSTOPPED(status)) {
      tcsetpgrp(0, getpgrp());
      continue;
    }
    break;
  }
  // Dies of the job's own signal, so that the test's waitpid sees a signal and not an exit status.
  // The default action is set first, as SIGTTOU and SIGUSR1 are handled differently here.
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

// The one child of a process, as the system lists it; -1 for none yet.
pid_t onlyChildOf(pid_t parent) {
  std::string list = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  int descriptor = open(list.c_str(), O_RDONLY);
  if (descriptor < 0) return -1;
  char text[64] = {};
  ssize_t length = read(descriptor, text, sizeof text - 1);
  close(descriptor);
  // atol stops behind the first number: "812 " gives 812.
  return length > 0 ? static_cast<pid_t>(atol(text)) : -1;
}

}  // namespace

bool startOnTerminal(TerminalSession* session, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& locale, const TerminalStart& start) {
  int found[2];
  int output[2] = {-1, -1};
  // O_CLOEXEC closes these ends at execv, so the tool does not inherit them; the copy that dup2
  // puts on descriptor 1 lacks the flag and stays open.
  if (pipe2(found, O_CLOEXEC) != 0) return false;
  if (start.outputToPipe && pipe2(output, O_CLOEXEC) != 0) return false;
  pid_t child = forkpty(&session->master, nullptr, nullptr, nullptr);
  if (child < 0) return false;
  if (child == 0) {
    if (start.outputToPipe) dup2(output[1], 1);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // These would take precedence over LANG.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", locale.c_str(), 1);
    if (start.prepare != nullptr) start.prepare();
    struct termios settings = {};
    // Taken after prepare, so that its changes are included; the pipe holds the settings until
    // settingsFound asks.
    tcgetattr(0, &settings);
    if (write(found[1], &settings, sizeof settings) != static_cast<ssize_t>(sizeof settings)) _exit(126);
    if (start.asJob) runAsJob(arguments, start);
    execTool(arguments);
  }
  // With this copy open, settingsFound would block forever on a child that ended before writing.
  // The output pipe below likewise reaches its end only when no writer is left.
  close(found[1]);
  session->foundPipe = found[0];
  if (start.outputToPipe) {
    close(output[1]);
    session->output = output[0];
    session->piping = true;
  }
  session->child = child;
  session->startedInBackground = start.asJob && start.inBackground;
  // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
  session->slave = open(ptsname(session->master), O_RDWR | O_NOCTTY);
  return session->slave >= 0;
}

// Reads the pipe once, blocking until the child has written or ended; later calls give the stored
// copy. After a failed read the settings are not marked as read.
const struct termios& settingsFound(TerminalSession* session) {
  if (!session->foundRead && session->foundPipe >= 0) {
    session->foundRead = read(session->foundPipe, &session->found, sizeof session->found) ==
                         static_cast<ssize_t>(sizeof session->found);
  }
  return session->found;
}

pid_t toolProcess(TerminalSession* session) {
  if (session->job > 0) return session->job;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // The master side tells the terminal's foreground group to anybody.
    pid_t foreground = -1;
    if (ioctl(session->master, TIOCGPGRP, &foreground) == 0 && foreground > 0) {
      // The child leads its own group, which holds the foreground at first; another group there is
      // the job's, and its id is the job's process id.
      if (foreground != session->child) {
        session->job = foreground;
        return foreground;
      }
    }
    // A job in the background is its parent's one child.
    pid_t child = session->startedInBackground ? onlyChildOf(session->child) : -1;
    if (child > 0) {
      session->job = child;
      return child;
    }
    if (!stillRunning(session)) return -1;
    usleep(5000);
  }
  return -1;
}

size_t waitForScreen(TerminalSession* session, const std::string& text, size_t from) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  for (;;) {
    // Searches before looking at the clock, and always from the same position, so a text split
    // over several reads is still found.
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
    // The terminal may take only part of the keys, so the rest is written in further rounds.
    ssize_t written = write(session->master, keys.data() + done, keys.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

// The system call that a process waits in, as /proc shows it: its number
// and arguments in hexadecimal, or "running".
std::string systemCallOf(pid_t process) {
  std::string path = "/proc/" + std::to_string(process) + "/syscall";
  int descriptor = open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return "";
  char text[256];
  ssize_t length = read(descriptor, text, sizeof text);
  close(descriptor);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : "";
}

bool waitUntilToolReads(TerminalSession* session) {
  // For a job, toolProcess must have been called before, as only it fills in job; otherwise the
  // parent would be watched instead.
  pid_t tool = session->job > 0 ? session->job : session->child;
  // The number of read and its first argument, descriptor 0, as the line begins: "0 0x0 " where
  // SYS_read is 0. The rfind from position 0 below tests just this prefix.
  const std::string readingStandardInput = std::to_string(SYS_read) + " 0x0 ";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int waiting = 0;
    if (systemCallOf(tool).rfind(readingStandardInput, 0) == 0 &&
        ioctl(session->slave, FIONREAD, &waiting) == 0 && waiting == 0) {
      return true;
    }
    if (!stillRunning(session)) return false;
    // Takes in output while waiting, so the tool does not block on a full terminal, and paces the
    // loop.
    readScreen(session, 2);
  }
  return false;
}

void bringToForeground(TerminalSession* session) { kill(session->child, SIGUSR1); }

bool stillRunning(TerminalSession* session) {
  if (session->ended) return false;
  int status = 0;
  // waitpid gives the status of an ended child only once, so noteEnd stores it and ended answers
  // later calls.
  if (waitpid(session->child, &status, WNOHANG) != session->child) return true;
  noteEnd(session, status);
  return false;
}

const ToolRun& waitForEnd(TerminalSession* session) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
  while (stillRunning(session) && std::chrono::steady_clock::now() < deadline) readScreen(session, 50);
  // Output may still be buffered after the end; this reads on until 50 milliseconds bring nothing.
  while (readScreen(session, 50)) {
  }
  session->result.output = session->piping ? session->piped : session->screen;
  return session->result;
}

struct termios terminalSettings(const TerminalSession& session) {
  struct termios settings = {};
  tcgetattr(session.slave, &settings);
  return settings;
}

void closeTerminal(TerminalSession* session) {
  // The job has a process group of its own, which killing the child alone would not reach.
  if (session->job > 0) kill(-session->job, SIGKILL);
  if (session->child > 0 && stillRunning(session)) {
    kill(session->child, SIGKILL);
    int status = 0;
    waitpid(session->child, &status, 0);
    noteEnd(session, status);
  }
  for (int* descriptor : {&session->slave, &session->master, &session->output, &session->foundPipe}) {
    if (*descriptor >= 0) close(*descriptor);
    *descriptor = -1;
  }
}
