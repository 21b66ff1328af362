// ray2mml.exe under wine with names that Windows holds and an ANSI code
// page cannot: each one is converted under the code pages 1252, 932 and
// 65001 alike, and shown on a pipe in Shift_JIS, a character that Shift_JIS
// lacks as one "?". Beside them, what MAX_PATH and a name's bytes limited
// before: long paths, a long name on standard error, and a directory where
// the MML file would go.
//
// Wine takes the ANSI code page from the locale, 932 from ja_JP.UTF-8 (made
// by the build into RAY2MML_LOCALES) and 1252 from C.UTF-8; 65001 comes
// from a manifest beside a copy of the exe.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"

namespace {

// ============================== Running under a code page ==================

enum class CodePage { Western1252, Japanese932, Utf8 };

const char* nameOf(CodePage page) {
  switch (page) {
    case CodePage::Western1252:
      return "1252";
    case CodePage::Japanese932:
      return "932";
    case CodePage::Utf8:
      return "65001";
  }
  return "";
}

// A copy of the exe whose manifest asks for UTF-8 as its ANSI code page.
std::string utf8Exe() {
  static TemporaryDirectory folder;
  static std::string exe;
  if (exe.empty()) {
    exe = folder.path + "/ray2mml.exe";
    writeFile(exe, readFile(RAY2MML_WINDOWS_TOOL));
    writeFile(exe + ".manifest",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<assembly manifestVersion=\"1.0\" xmlns=\"urn:schemas-microsoft-com:asm.v1\">\n"
              "  <assemblyIdentity type=\"win32\" name=\"ray2mml\" version=\"1.0.0.0\"/>\n"
              "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
              "    <windowsSettings>\n"
              "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">"
              "UTF-8</activeCodePage>\n"
              "    </windowsSettings>\n"
              "  </application>\n"
              "</assembly>\n");
  }
  return exe;
}

// ray2mml.exe with these arguments, typed in UTF-8, as a user of that code
// page would start it.
ToolRun runUnder(CodePage page, const std::vector<std::string>& arguments, const std::string& keys,
                 const std::string& directory) {
  WindowsSetting setting = {page == CodePage::Utf8 ? utf8Exe() : RAY2MML_WINDOWS_TOOL,
                            page == CodePage::Japanese932 ? "ja_JP.UTF-8" : "C.UTF-8", RAY2MML_LOCALES};
  return runWindowsToolUnder(setting, arguments, keys, directory);
}

// ============================== Files of a run =============================

using Files = std::map<std::string, std::string>;

Files filesIn(const std::string& directory) {
  Files files;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return files;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    struct stat status;
    if (name == "." || name == ".." || stat((directory + "/" + name).c_str(), &status) != 0) continue;
    if (S_ISREG(status.st_mode)) files[name] = readFile(directory + "/" + name);
  }
  closedir(listing);
  return files;
}

void removeFiles(const std::string& directory) {
  for (const auto& file : filesIn(directory)) unlink((directory + "/" + file.first).c_str());
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

const char kSong[] = "Ray\n100 5 \n060 048\n062 024\n";

// ============================== Names of any characters ====================

TEST(WindowsNames, AnyNameWindowsHoldsConvertsUnderEveryCodePage) {
  struct Case {
    const char* folder;  // below the current directory, or ""
    const char* base;    // of the song, and so of the MML file
    const char* extension;
    // How the pipe shows the folder and the base: Shift_JIS, "?" for each
    // character it lacks (written here in UTF-8).
    const char* shownFolder;
    const char* shownBase;
  } cases[] = {
      {"", "🎵song", ".ASC", "", "?song"},
      {"", "𠮷野家", ".ASC", "", "?野家"},
      {"", "한국", ".ASC", "", "??"},
      {"", "café", ".ASC", "", "caf?"},
      {"", "朝の歌", ".RAY", "", "朝の歌"},
      {"My Songs é", "🎵 夜の歌", ".RAY", "My Songs ?", "? 夜の歌"},
  };
  ASSERT_TRUE(pathExists(std::string(RAY2MML_LOCALES) + "/ja_JP.UTF-8/LC_CTYPE"));  // else wine stays at 1252
  for (CodePage page : {CodePage::Western1252, CodePage::Japanese932, CodePage::Utf8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("code page ") + nameOf(page) + ", " + c.folder + "/" + c.base + c.extension);
      TemporaryDirectory temporary;
      const std::string& directory = temporary.path;
      std::string songs = directory;
      std::string argument = std::string(c.base) + c.extension;
      if (*c.folder != '\0') {
        songs += std::string("/") + c.folder;
        mkdir(songs.c_str(), 0777);
        argument = std::string(c.folder) + "\\" + argument;
      }
      std::string song = std::string(c.base) + c.extension;
      writeFile(songs + "/" + song, kSong);

      ToolRun posix = runPosixTool({"ray2mml", replaceAll(argument, "\\", "/")}, "\r", directory);
      Files posixFiles = filesIn(directory);
      Files posixCopies = filesIn(songs);
      removeFiles(directory);
      if (songs != directory) removeFiles(songs);
      writeFile(songs + "/" + song, kSong);
      ToolRun windows = runUnder(page, {"ray2mml", argument}, "\r", directory);

      EXPECT_EQ(windows.status, 0) << windows.output << windows.errors;
      EXPECT_EQ(windows.errors, "");
      // The song's report, the copy's line and the MML's name, as the POSIX
      // build gives them but for the drive and the names' characters.
      std::string expected = replaceAll(posix.output, "C:" + toolDosPath(directory).substr(2), toolDosPath(directory));
      if (*c.folder != '\0') expected = replaceAll(expected, c.folder, shiftJis(c.shownFolder));
      expected = replaceAll(expected, c.base, shiftJis(c.shownBase));
      EXPECT_EQ(windows.output, expected);
      // The MML file, named after the song exactly, holds the same bytes.
      std::string mml = std::string(c.base) + ".mml";
      ASSERT_EQ(posixFiles.count(mml), 1u);
      EXPECT_EQ(filesIn(directory), posixFiles);
      // A .RAY song has its .asc beside it.
      if (std::string(c.extension) == ".RAY") {
        EXPECT_EQ(filesIn(songs)[std::string(c.base) + ".asc"], kSong);
        EXPECT_EQ(filesIn(songs), posixCopies);
      }
    }
  }
}

// ============================== Past MAX_PATH ==============================

// Folders below directory that make its path, as Windows shows it, exactly
// length characters long; the path they make.
std::string deepFolder(const std::string& directory, size_t length) {
  std::string folder = directory;
  while (toolDosPath(folder).size() < length) {
    size_t left = length - toolDosPath(folder).size() - 1;
    folder += "/" + std::string(left > 100 ? 100 : left, 'd');
    mkdir(folder.c_str(), 0777);
  }
  return folder;
}

TEST(WindowsNames, ASongPastMaxPathIsConvertedAndBackedUp) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  const std::string base(66, 'n');  // with ".RAY", a name of 70 characters
  std::string folder = deepFolder(directory, 268 - 1 - base.size() - 4);
  std::string song = folder + "/" + base + ".RAY";
  ASSERT_EQ(toolDosPath(song).size(), 268u);
  writeFile(song, kSong);
  ToolRun run = runUnder(CodePage::Western1252, {"ray2mml", toolDosPath(song)}, "\r", directory);
  EXPECT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(readFile(folder + "/" + base + ".asc"), kSong);
  EXPECT_EQ(readFile(directory + "/" + base + ".mml").substr(0, 7), "P:T166 ");
}

// ============================== Standard error =============================

TEST(WindowsNames, StandardErrorTellsTheWholeName) {
  TemporaryDirectory temporary;
  const std::string& directory = temporary.path;
  struct Case {
    const char* what;
    std::string argument;
    std::string name;    // as standard error shows it
    std::string reason;  // "" for the system's own words, whatever they are
  } cases[] = {
      {"a name of 300 characters that names nothing",
       std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(93, 'c') + "é.ASC",
       std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(93, 'c') + "?.ASC", ""},
      {"a directory where the MML file goes", "SONG.ASC", "SONG.mml", "Is a directory"},
  };
  writeFile(directory + "/SONG.ASC", kSong);
  mkdir((directory + "/SONG.mml").c_str(), 0777);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun run = runUnder(CodePage::Japanese932, {"ray2mml", c.argument}, "\r", directory);
    EXPECT_EQ(run.status, 2);
    std::string start = "ray2mml: " + c.name + ": ";
    EXPECT_EQ(run.errors.substr(0, start.size()), start) << run.errors;
    ASSERT_GT(run.errors.size(), start.size() + 2);
    if (!c.reason.empty()) {
      EXPECT_EQ(run.errors.substr(start.size()), c.reason + "\r\n");
    }
    EXPECT_EQ(run.errors.substr(run.errors.size() - 2), "\r\n");
  }
}

}  // namespace
