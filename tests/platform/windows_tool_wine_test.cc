// ray2mml.exe under wine against the POSIX build, from outside: the same
// song and keys give the same standard output and the same files, the paths
// are resolved on the drives that wine gives, and on a terminal, where wine
// gives the program a console, the Windows console layer shows the texts and
// reads keys and lines as it should.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"

namespace {

// ============================== Files of a run =============================

// Every file below a directory, by its path relative to it, with its bytes.
using Files = std::map<std::string, std::string>;

void collect(const std::string& top, const std::string& relative, Files* files) {
  DIR* directory = opendir((top + relative).c_str());
  if (directory == nullptr) return;
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative + "/" + name;
    struct stat status;
    if (stat((top + path).c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      collect(top, path, files);
    } else {
      (*files)[path] = readFile(top + path);
    }
  }
  closedir(directory);
}

Files filesIn(const std::string& directory) {
  Files files;
  collect(directory, "", &files);
  return files;
}

// Puts the directory back as it was: what a run made is removed, what it
// changed gets its old bytes.
void restore(const std::string& directory, const Files& before) {
  for (const auto& file : filesIn(directory)) {
    auto old = before.find(file.first);
    if (old == before.end()) {
      unlink((directory + file.first).c_str());
    } else if (old->second != file.second) {
      writeFile(directory + file.first, old->second);
    }
  }
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string dosPath(const char* drive, const std::string& path) {
  std::string dos = drive;
  for (char c : path) dos += c == '/' ? '\\' : c;
  return dos;
}

// ============================== A terminal =================================

// Wine draws its console on a terminal with escape sequences between the
// characters; the text is what is left without them.
std::string withoutEscapes(const std::string& screen) {
  std::string text;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] != '\x1b') {
      text += screen[i];
      continue;
    }
    if (i + 1 < screen.size() && screen[i + 1] == '[') {
      i += 2;
      while (i < screen.size() && !(screen[i] >= '@' && screen[i] <= '~')) ++i;
    }
  }
  return text;
}

struct Terminal {
  pid_t child = -1;
  int master = -1;
  std::string screen;
};

// Runs a Windows program under wine on a new terminal of 80 columns and 25
// lines, in a UTF-8 locale, so that wine shows its console there in UTF-8.
bool startOnTerminal(Terminal* terminal, const std::vector<std::string>& words, const std::string& directory) {
  struct winsize size = {25, 80, 0, 0};
  terminal->child = forkpty(&terminal->master, nullptr, nullptr, &size);
  if (terminal->child < 0) return false;
  if (terminal->child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C.UTF-8", 1);
    std::vector<std::string> all = {RAY2MML_WINE_RUN, RAY2MML_WINE_PREFIX};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (const std::string& word : all) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    alarm(60);
    execv(RAY2MML_WINE_RUN, argv.data());
    _exit(127);
  }
  return true;
}

// Reads the terminal until the text shows up behind from (escape sequences
// left out) or the program has ended; false after 30 seconds without it.
bool waitFor(Terminal* terminal, const std::string& text, size_t* from) {
  for (int waited = 0; waited < 3000; ++waited) {
    std::string shown = withoutEscapes(terminal->screen);
    size_t at = shown.find(text, *from);
    if (at != std::string::npos) {
      *from = at + text.size();
      return true;
    }
    struct pollfd ready = {terminal->master, POLLIN, 0};
    if (poll(&ready, 1, 10) > 0) {
      char block[4096];
      ssize_t got = read(terminal->master, block, sizeof block);
      if (got <= 0) return false;  // the program has ended
      terminal->screen.append(block, static_cast<size_t>(got));
    }
  }
  return false;
}

// Wine's console takes the terminal's own echo away once it reads from it;
// a key typed before that would be echoed by the terminal, not the program.
bool waitUntilWineReadsTheTerminal(Terminal* terminal) {
  for (int waited = 0; waited < 1000; ++waited) {
    struct termios settings;
    if (tcgetattr(terminal->master, &settings) == 0 && (settings.c_lflag & ECHO) == 0) return true;
    usleep(10000);
  }
  return false;
}

void type(Terminal* terminal, const std::string& keys) {
  ASSERT_EQ(write(terminal->master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int waitForEnd(Terminal* terminal) {
  size_t nowhere = std::string::npos;
  waitFor(terminal, "\x01(never shown)", &nowhere);
  close(terminal->master);
  int status = 0;
  waitpid(terminal->child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ============================== Same bytes as POSIX ========================

const char kSong[] = "Ray\n100 5 \n060 048\n062 024\n";

struct Case {
  const char* what;
  std::vector<std::string> arguments;
  std::string keys;
  std::map<std::string, std::string> files;  // by path in the directory
};

std::string example(const std::string& name) {
  return readFile(std::string(RAY2MML_SOURCE_DIR) + "/" + name);
}

TEST(WindowsTool, GivesTheSameBytesAsThePosixBuild) {
  const std::string longOld(5000, 'x');
  const Case cases[] = {
      {"accepted at once", {"ray2mml", "SONG.ASC"}, "\r", {{"SONG.ASC", kSong}}},
      {"no, a typed length, yes", {"ray2mml", "SONG.ASC"}, " \r96\r\n\r", {{"SONG.ASC", kSong}}},
      {"entries that ask again", {"ray2mml", "SONG.ASC"}, " \r\n0\nabc\n \t+48x\n\r", {{"SONG.ASC", kSong}}},
      {"Ctrl+C and a two-byte key toggle", {"ray2mml", "SONG.ASC"}, "\x03\x82\xa0\r", {{"SONG.ASC", kSong}}},
      {"the input ends during the choice", {"ray2mml", "SONG.ASC"}, " ", {{"SONG.ASC", kSong}}},
      {"the input ends during the entry", {"ray2mml", "SONG.ASC"}, " \r12", {{"SONG.ASC", kSong}}},
      {"an old, longer MML file", {"ray2mml", "SONG.ASC"}, "\r", {{"SONG.ASC", kSong}, {"SONG.mml", longOld}}},
      {"an example song", {"ray2mml", "MORNING.ASC"}, "\r", {{"MORNING.ASC", example("examples/MORNING.ASC")}}},
      {"another example song", {"ray2mml", "SLOWSONG.ASC"}, " \r120\n\r",
       {{"SLOWSONG.ASC", example("examples/SLOWSONG.ASC")}}},
      {"a whole song", {"ray2mml", "WHOLE.ASC"}, "\r", {{"WHOLE.ASC", example("tests/mml/fixtures/whole_song.asc")}}},
      {"CR LF, a 1Ah and bytes behind it", {"ray2mml", "SONG.ASC"}, "\r",
       {{"SONG.ASC", "Ray\r\n90 2 \r\n060 048\r\n\x1a" "062 024\r\n"}}},
      {"a .ray song is copied first", {"ray2mml", "SONG.RAY"}, "\r", {{"SONG.RAY", kSong}}},
      {"in lower case, beside an earlier backup", {"ray2mml", "song.ray"}, "\r",
       {{"song.ray", kSong}, {"song.asc", kSong}}},
      {"beside an .asc that differs", {"ray2mml", "song.ray"}, "\r", {{"song.ray", kSong}, {"song.asc", "old"}}},
      {"in a directory below", {"ray2mml", "sub/SONG.RAY"}, "\r", {{"sub/SONG.RAY", kSong}}},
      {"a .mml name is refused", {"ray2mml", "SONG.MML"}, "\r", {{"SONG.MML", kSong}}},
      {"no such file", {"ray2mml", "NOSUCH.ASC"}, "\r", {}},
      {"no signature", {"ray2mml", "SONG.ASC"}, "\r", {{"SONG.ASC", "RAY\n100 5 \n"}}},
      {"a name too long to resolve", {"ray2mml", "ABCDEFGHIJ.ASC"}, "\r", {{"ABCDEFGHIJ.ASC", kSong}}},
      {"no argument", {"ray2mml"}, "", {}},
      {"two arguments, and a name of any bytes", {"変な名前", "A", "B"}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    mkdir((directory + "/sub").c_str(), 0777);
    for (const auto& file : c.files) writeFile(directory + "/" + file.first, file.second);
    Files before = filesIn(directory);

    ToolRun posix = runPosixTool(c.arguments, c.keys, directory);
    Files posixFiles = filesIn(directory);
    restore(directory, before);
    ToolRun windows = runWindowsTool(c.arguments, c.keys, directory);
    Files windowsFiles = filesIn(directory);

    EXPECT_EQ(windows.status, posix.status);
    // POSIX has one drive, C:, for "/"; wine gives "/" the drive Z:.
    std::string posixDirectory = dosPath("C:", directory);
    std::string windowsDirectory = dosPath("Z:", directory);
    // A path as the system names it is "/..." there, "Z:\\..." here.
    std::string shown = replaceAll(posix.output, posixDirectory, windowsDirectory);
    EXPECT_EQ(windows.output, replaceAll(shown, directory + "/", windowsDirectory + "\\"));
    EXPECT_EQ(windowsFiles, posixFiles);
    // The same failures give a reason, each in its system's words.
    EXPECT_EQ(windows.errors.empty(), posix.errors.empty()) << windows.errors << posix.errors;
    EXPECT_EQ(windows.errors.substr(0, windows.errors.find(": ", 9)), posix.errors.substr(0, posix.errors.find(": ", 9)));
  }
}

// ============================== The drives of wine =========================

TEST(WindowsTool, ResolvesPathsOnTheDrivesWineGives) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  std::string here = dosPath("Z:", directory) + "\\";
  // The C: of the prefix is a folder of its own; its current directory at
  // the start is its root.
  std::string driveC = std::string(RAY2MML_WINE_PREFIX) + "/drive_c";
  struct Path {
    const char* argument;
    std::string song;     // where the song lies, below the directory
    std::string shown;    // the copy command's directory
    std::string copy;     // where the copy lands
  } paths[] = {
      {"sub\\SONG.RAY", directory + "/sub/SONG.RAY", here + "sub\\", directory + "/sub/SONG.asc"},
      {"sub/SONG.RAY", directory + "/sub/SONG.RAY", here + "sub\\", directory + "/sub/SONG.asc"},
      {"z:SONG.RAY", directory + "/SONG.RAY", here, directory + "/SONG.asc"},
      {"C:R2MTEST.RAY", driveC + "/R2MTEST.RAY", "C:\\", driveC + "/R2MTEST.asc"},
      {"C:\\R2MTEST.RAY", driveC + "/R2MTEST.RAY", "C:\\", driveC + "/R2MTEST.asc"},
  };
  mkdir((directory + "/sub").c_str(), 0777);
  for (const Path& path : paths) {
    SCOPED_TRACE(path.argument);
    writeFile(path.song, kSong);
    unlink(path.copy.c_str());
    ToolRun run = runWindowsTool({"ray2mml", path.argument}, "\r", directory);
    std::string name = path.song.substr(path.song.rfind('/') + 1);
    std::string copyLine = crlf("copy " + path.shown + name + " " + path.shown + "*.asc\n");
    EXPECT_NE(run.output.find(copyLine), std::string::npos) << run.output;
    EXPECT_EQ(readFile(path.copy), kSong);
    // The MML file lands in the current directory, wherever the song lies.
    std::string mml = directory + "/" + name.substr(0, name.find('.')) + ".mml";
    EXPECT_TRUE(pathExists(mml));
    EXPECT_EQ(run.status, 0);
    unlink(mml.c_str());
    unlink(path.copy.c_str());
    unlink(path.song.c_str());
  }
}

// The folder where every downloaded song lands, with a name longer than
// the home system's twelve characters.
TEST(WindowsTool, ConvertsASongInTheUsersDownloadsFolder) {
  std::string users = std::string(RAY2MML_WINE_PREFIX) + "/drive_c/users";
  std::string user;
  DIR* listing = opendir(users.c_str());
  ASSERT_NE(listing, nullptr);
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "Public") user = name;
  }
  closedir(listing);
  ASSERT_FALSE(user.empty());
  std::string downloads = users + "/" + user + "/Downloads";
  mkdir(downloads.c_str(), 0777);
  writeFile(downloads + "/morning-song.asc", example("examples/MORNING.ASC"));
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  ToolRun run =
      runWindowsTool({"ray2mml", "C:\\users\\" + user + "\\Downloads\\morning-song.asc"}, "\r", directory);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(shiftJis("書き出しファイルはmorning-song.mml \n")), std::string::npos) << run.output;
  TemporaryDirectory posixTemporary;
  const std::string& posixDirectory = posixTemporary.path;
  writeFile(posixDirectory + "/morning-song.asc", example("examples/MORNING.ASC"));
  runPosixTool({"ray2mml", "morning-song.asc"}, "\r", posixDirectory);
  EXPECT_EQ(readFile(directory + "/morning-song.mml"), readFile(posixDirectory + "/morning-song.mml"));
  unlink((downloads + "/morning-song.asc").c_str());
}

// "&", "^" and "%" are legal in Windows names; through cmd.exe they would
// split, escape or expand the command.
TEST(WindowsTool, TheCopyOfANameFullOfCommandCharactersIsMadeAsItIs) {
  for (const char* base : {"A&B", "C^D", "%OS%", "E&&F^^G"}) {
    SCOPED_TRACE(base);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    std::string song = std::string(base) + ".ray";
    writeFile(directory + "/" + song, kSong);
    ToolRun run = runWindowsTool({"ray2mml", song}, "\r", directory);
    EXPECT_EQ(run.status, 0);
    std::string copyName = std::string(base) + ".asc";
    std::string mmlName = std::string(base) + ".mml";
    Files files = filesIn(directory);
    std::string mml = files["/" + mmlName];
    EXPECT_EQ(mml.substr(0, 6), "P:T166");
    EXPECT_EQ(files, (Files{{"/" + song, kSong}, {"/" + copyName, kSong}, {"/" + mmlName, mml}}));
    EXPECT_NE(run.output.find("copy " + dosPath("Z:", directory) + "\\" + song), std::string::npos);
  }
}

// ============================== Names as Windows reads them ================

// Windows drops a name's trailing dots and blanks when it opens the file,
// and takes CON, AUX, COM1 and the like for devices whatever follows them.
TEST(WindowsTool, NamesAreCheckedAsWindowsReadsThem) {
  struct NameCase {
    const char* argument;
    const char* onDisk;  // the song's name in the folder
    int status;
    const char* copy;    // the backup made, or ""
    const char* mml;     // the MML file made, or ""
  } cases[] = {
      {"X.mml.", "X.mml", 2, "", ""},  // a song named X.mml is never written over
      {"T.ray.", "T.ray", 0, "T.asc", "T.mml"},
      {"AUX.ASC", "AUX.ASC", 2, "", ""},
      {"COM1.ASC", "COM1.ASC", 2, "", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.argument);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/" + c.onDisk, kSong);
    StartedTool started = startTool({"ray2mml", c.argument}, "\r", directory);
    ToolRun run = finishTool(&started, 20000);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, c.status) << run.output;
    Files expected = {{std::string("/") + c.onDisk, kSong}};
    if (*c.copy != '\0') expected[std::string("/") + c.copy] = kSong;
    if (*c.mml != '\0') expected[std::string("/") + c.mml] = readFile(directory + "/" + c.mml);
    EXPECT_EQ(filesIn(directory), expected);
  }
}

// The backup fits wherever its name fits: MAX_PATH - 1 characters in all.
TEST(WindowsTool, TheBackupIsMadeInTheLongestFolderThatTakesIt) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  // Folders below directory until "Z:\...\SONG.asc" is 259 characters.
  const size_t kLongest = 259 - std::string("SONG.asc").size();
  std::string relative;
  while (dosPath("Z:", directory + "/" + relative).size() + 1 < kLongest) {
    size_t left = kLongest - dosPath("Z:", directory + "/" + relative).size() - 1;
    relative += std::string(left > 100 ? 100 : left, 'd') + "/";
  }
  std::string folder = directory + "/" + relative;
  ASSERT_EQ(dosPath("Z:", folder).size(), kLongest);
  for (size_t at = relative.find('/'); at != std::string::npos; at = relative.find('/', at + 1)) {
    mkdir((directory + "/" + relative.substr(0, at)).c_str(), 0777);
  }
  writeFile(folder + "SONG.RAY", kSong);
  std::string argument = replaceAll(relative, "/", "\\") + "SONG.RAY";
  ToolRun run = runWindowsTool({"ray2mml", argument}, "\r", directory);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find(shiftJis("ascにコピーできませんでした")), std::string::npos) << run.output;
  EXPECT_EQ(readFile(folder + "SONG.asc"), kSong);
  EXPECT_EQ(filesIn(folder).size(), 2u);  // the song and its backup, no temporary file
}

// ============================== Standard output that fails =================

enum class Output { FullDevice, NobodyReading };

struct Failed {
  int status;
  std::string errors;
};

Failed runWithBadOutput(const std::vector<std::string>& arguments, Output output, const std::string& directory) {
  int errors[2];
  int reading[2];
  if (pipe(errors) != 0 || pipe(reading) != 0) abort();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    int keys = open("/dev/null", O_RDONLY);
    dup2(keys, 0);
    if (output == Output::FullDevice) {
      int full = open("/dev/full", O_WRONLY);
      dup2(full, 1);
    } else {
      dup2(reading[1], 1);  // its reading end is closed before anything is written
    }
    dup2(errors[1], 2);
    for (int descriptor : {errors[0], errors[1], reading[0], reading[1]}) close(descriptor);
    alarm(30);
    execWindowsToolHere(arguments);
  }
  close(errors[1]);
  close(reading[1]);
  close(reading[0]);
  std::string text = drain(errors[0]);
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(WindowsTool, StandardOutputThatCannotBeWrittenFailsTheRunAndSaysSo) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.ASC", kSong);
  for (Output output : {Output::FullDevice, Output::NobodyReading}) {
    SCOPED_TRACE(output == Output::FullDevice ? "/dev/full" : "a pipe nobody reads");
    for (const auto& arguments : {std::vector<std::string>{"ray2mml", "SONG.ASC"}, {"ray2mml"}}) {
      Failed run = runWithBadOutput(arguments, output, directory);
      EXPECT_EQ(run.status, 2);  // a conversion that nobody saw, or the usage message
      EXPECT_EQ(run.errors.substr(0, 26), "ray2mml: standard output: ") << run.errors;
      EXPECT_EQ(run.errors.substr(run.errors.size() - 2), "\r\n");
    }
    unlink((directory + "/SONG.mml").c_str());
  }
}

// ============================== The console ================================

TEST(WindowsTool, TheConsoleLayerPassesItsTestsOnARealConsole) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  std::string report = directory + "/console.xml";
  Terminal terminal;
  ASSERT_TRUE(startOnTerminal(&terminal,
                              {RAY2MML_WINDOWS_TESTS, "--gtest_filter=Win32Console.*",
                               "--gtest_output=xml:" + dosPath("Z:", report)},
                              directory));
  EXPECT_EQ(waitForEnd(&terminal), 0) << withoutEscapes(terminal.screen);
  std::string xml = readFile(report);
  // Run, not skipped: there was a console.
  EXPECT_NE(xml.find("result=\"completed\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("result=\"skipped\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<failure"), std::string::npos) << xml;
}

TEST(WindowsTool, ADialogueOnTheConsoleShowsItsTextsAndReadsKeysAndALine) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  writeFile(directory + "/SONG.ASC", kSong);
  Terminal terminal;
  ASSERT_TRUE(startOnTerminal(&terminal, {RAY2MML_WINDOWS_TOOL, "SONG.ASC"}, directory));
  size_t at = 0;
  // The console's code page is wine's 437, which has none of these: they
  // show because they are written as UTF-16.
  ASSERT_TRUE(waitFor(&terminal, "データを読んでます", &at)) << terminal.screen;
  ASSERT_TRUE(waitFor(&terminal, "スペースとリターンできめてね？", &at));
  ASSERT_TRUE(waitFor(&terminal, "は　い\r", &at));
  ASSERT_TRUE(waitUntilWineReadsTheTerminal(&terminal));
  size_t beforeKey = withoutEscapes(terminal.screen).size();
  type(&terminal, "x");
  ASSERT_TRUE(waitFor(&terminal, "いいえ\r", &at));
  EXPECT_EQ(withoutEscapes(terminal.screen).find('x', beforeKey), std::string::npos)  // not echoed
      << withoutEscapes(terminal.screen).substr(beforeKey);
  type(&terminal, "\r");
  ASSERT_TRUE(waitFor(&terminal, "保証できません", &at));
  type(&terminal, "96\r");
  ASSERT_TRUE(waitFor(&terminal, "96", &at));  // the console's echo of the line
  ASSERT_TRUE(waitFor(&terminal, "４分音符の長さを  96としますと", &at));
  ASSERT_TRUE(waitFor(&terminal, "は　い\r", &at));
  type(&terminal, "\r");
  ASSERT_TRUE(waitFor(&terminal, "mmlファイルに書き込みました", &at));
  EXPECT_EQ(waitForEnd(&terminal), 0);
  EXPECT_EQ(readFile(directory + "/SONG.mml"), "P:T62 V100 @5;\r\nP:>>C8 D16 ;");
}

}  // namespace
