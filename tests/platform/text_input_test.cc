// The song read as a text stream, line by line, against the same bytes read
// one character at a time: both must see the same text, wherever the
// platform's reads, the lines and the caller's buffer begin and end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "support/converter_process.h"
#include "platform/platform.h"
#include "platform/text_input.h"

namespace {

// Opens the song on a fresh memory platform and reads its first characters
// one at a time, as the signature check does; they are read's first entry.
bool openSong(const std::string& song, int charactersFirst, std::vector<std::string>* read) {
  freshProcess();
  fake::addFile("SONG.ASC", song);
  resetTextInput();
  if (!inputOpen("SONG.ASC")) return false;
  std::string first;
  for (int i = 0; i < charactersFirst; ++i) {
    int c = textGetChar();
    if (c >= 0) first += static_cast<char>(c);
  }
  read->push_back(first);
  return true;
}

std::vector<std::string> byLines(const std::string& song, int size, int charactersFirst) {
  std::vector<std::string> read;
  if (!openSong(song, charactersFirst, &read)) return read;
  std::vector<char> buffer(static_cast<size_t>(size));
  for (;;) {
    int length = textReadLine(buffer.data(), size);
    if (length == 0) break;
    EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
    read.emplace_back(buffer.data(), static_cast<size_t>(length));
  }
  return read;
}

// The same, a character at a time, cut into lines by the same rules.
std::vector<std::string> byCharacters(const std::string& song, int size, int charactersFirst) {
  std::vector<std::string> read;
  if (!openSong(song, charactersFirst, &read)) return read;
  std::string line;
  for (int c = textGetChar(); c >= 0; c = textGetChar()) {
    line += static_cast<char>(c);
    if (c == '\n' || static_cast<int>(line.size()) == size - 1) {
      read.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) read.push_back(line);
  return read;
}

std::string manyLines(size_t count, const char* ending) {
  std::string song = "Ray text save\r\n100 3 \r\n";
  for (size_t i = 0; i < count; ++i) song += std::string(i % 7 + 3, '0' + static_cast<char>(i % 10)) + ending;
  return song;
}

TEST(TextInput, LinesHoldWhatSingleCharactersGive) {
  const std::string songs[] = {
      "",
      "Ray\n100 3 \n060  48\n",
      "Ray\r\n100 3 \r\n060  48",                 // no line feed at the end
      "R\ray\r\r\n1\r00 3 \n",                    // carriage returns anywhere
      "Ray\n060 048\n\x1a" "070 048\n",           // 1Ah ends the input
      "Ray\n060 048\x1a",
      std::string(600, 'x') + "\n" + std::string(300, 'y'),  // longer than a buffer
      manyLines(1500, "\r\n"),                    // several reads of the platform
      manyLines(1500, "\n"),
      std::string(4095, 'x') + "\r\nafter\r\n",   // CR LF across the platform's reads
      std::string(4096, '\r') + "Ray\n",
  };
  const int sizes[] = {2, 5, 256};
  for (const std::string& song : songs) {
    for (int size : sizes) {
      for (int charactersFirst : {0, 3}) {
        SCOPED_TRACE("song of " + std::to_string(song.size()) + " bytes, buffer " +
                     std::to_string(size) + ", " + std::to_string(charactersFirst) +
                     " characters first");
        EXPECT_EQ(byLines(song, size, charactersFirst), byCharacters(song, size, charactersFirst));
      }
    }
  }
}

TEST(TextInput, AReadErrorEndsTheLinesAndIsRemembered) {
  std::string song = manyLines(1500, "\r\n");
  freshProcess();
  fake::addFile("SONG.ASC", song);
  resetTextInput();
  ASSERT_TRUE(inputOpen("SONG.ASC"));
  fake::failCall(2, fake::Call::InputRead);
  char line[256];
  long total = 0;
  for (int length = textReadLine(line, sizeof line); length > 0; length = textReadLine(line, sizeof line)) {
    total += length;
  }
  EXPECT_TRUE(textInputFailed());
  EXPECT_GT(total, 0);
  EXPECT_LT(total, static_cast<long>(song.size()));
}

}  // namespace
