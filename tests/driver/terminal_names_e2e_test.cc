// Names in the tool's messages on a terminal: a control byte in a name
// would work on the terminal (set its title, clear its screen) instead of
// showing, so a terminal is shown each as "?". A pipe gets the name's bytes
// as they are.

#include <gtest/gtest.h>

#include <string>

#include "support/run_tool.h"
#include "support/sjis_text.h"
#include "support/temporary_directory.h"
#include "support/terminal_dialogue.h"
#include "support/terminal_session.h"

namespace {

struct NameCase {
  const char* what;
  const char* locale;
  std::string base;   // the song is base + ".ray", the MML file base + ".mml"
  std::string shown;  // the base as the terminal is shown it
};

const NameCase kNames[] = {
    {"ESC and BEL", "C.UTF-8", "song\x1b]2;owned\x07\x1b[2J", "song?]2;owned??[2J"},
    {"a tab and DEL", "C.UTF-8", "a\tb\x7f", "a?b?"},
    {"a C1 control on a UTF-8 terminal", "C.UTF-8", "song\xc2\x9b" "2J", "song?2J"},
    {"the same bytes on a Shift_JIS terminal", "C", "song\xc2\x9b" "2J", "song\xc2\x9b" "2J"},
    // Bytes 82h and 83h in the middle of UTF-8 characters are no C1.
    {"UTF-8 characters", "C.UTF-8", "ソング", "ソング"},
};

TEST(NamesOnATerminal, ControlCharactersShowAsQuestionMarks) {
  if (toolIsWindows()) GTEST_SKIP() << "names with control bytes are POSIX's";
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/" + c.base + ".ray", kDialogueSong);
    TerminalSession session;
    ASSERT_TRUE(startOnTerminal(&session, {"ray2mml", c.base + ".ray"}, directory, c.locale));
    bool utf8 = std::string(c.locale) != "C";
    auto shown = [utf8](const std::string& text) { return utf8 ? onUtf8Terminal(text) : onShiftJisTerminal(text); };
    EXPECT_NE(waitForScreen(&session, shown(kYes)), std::string::npos) << session.screen;
    typeKeys(&session, "\r");
    const ToolRun& run = waitForEnd(&session);
    EXPECT_EQ(run.status, 0);
    // CR LF from the tool, and the terminal adds a CR before the LF.
    EXPECT_NE(run.output.find("\\" + c.shown + ".ray " + toolDosPath(directory) + "\\*.asc\r\r\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(shown("書き出しファイルは") + c.shown + ".mml "), std::string::npos) << run.output;
    if (c.shown != c.base) {
      EXPECT_EQ(run.output.find(c.base), std::string::npos);
    }
    EXPECT_TRUE(pathExists(directory + "/" + c.base + ".mml"));
    closeTerminal(&session);
  }
}

// The line on standard error that says why a file failed names it too.
TEST(NamesOnATerminal, AFailedFileIsNamedSafelyOnStandardError) {
  if (toolIsWindows()) GTEST_SKIP() << "names with control bytes are POSIX's";
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory temporary;
    TerminalSession session;
    ASSERT_TRUE(startOnTerminal(&session, {"ray2mml", c.base + ".asc"}, temporary.path, c.locale));
    const ToolRun& run = waitForEnd(&session);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("ray2mml: " + c.shown + ".asc: No such file or directory\r\n"), std::string::npos)
        << run.output;
    if (c.shown != c.base) {
      EXPECT_EQ(run.output.find(c.base), std::string::npos);
    }
    closeTerminal(&session);
  }
  // Through a pipe, the name's own bytes.
  TemporaryDirectory temporary;
  ToolRun run = runTool({"ray2mml", kNames[0].base + ".asc"}, "", temporary.path);
  EXPECT_EQ(run.errors, "ray2mml: " + kNames[0].base + ".asc: No such file or directory\n");
}

TEST(NamesThroughAPipe, KeepTheirBytes) {
  if (toolIsWindows()) GTEST_SKIP() << "names with control bytes are POSIX's";
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory temporary;
    const std::string& directory = temporary.path;
    writeFile(directory + "/" + c.base + ".ray", kDialogueSong);
    ToolRun run = runTool({"ray2mml", c.base + ".ray"}, "\r", directory);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\\" + c.base + ".ray " + toolDosPath(directory) + "\\*.asc\r\n"), std::string::npos);
    EXPECT_NE(run.output.find(shiftJis("書き出しファイルは") + c.base + ".mml "), std::string::npos);
  }
}

}  // namespace
