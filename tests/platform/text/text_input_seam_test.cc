// The song read as a text stream, against the same bytes read as plainly as
// possible (support/reference_text_reader.h), on songs with carriage returns
// anywhere, 1Ah bytes, lines longer than the buffer, and reads of the
// platform that end anywhere: in a line, between CR and LF, within the
// reader's eight-byte steps, at its block's end. Read line by line, and
// with lines passed where they lie in between.
//
// This test brings its own side of the seam, the song's reads, so that it
// can cut them as it likes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text/text_input.h"
#include "support/reference_text_reader.h"

// ============================== The song's side of the seam ================

namespace {

std::string song;
size_t delivered = 0;
long readsMade = 0;
long failingRead = 0;        // this read (counting from 1) fails; 0 for none
size_t (*pieceSize)(long read) = nullptr;

}  // namespace

long inputRead(unsigned char* buffer, size_t size) {
  ++readsMade;
  if (readsMade == failingRead) return -1;
  size_t count = song.size() - delivered;
  if (count > size) count = size;
  size_t piece = pieceSize(readsMade);
  if (count > piece) count = piece;
  memcpy(buffer, song.data() + delivered, count);
  delivered += count;
  return static_cast<long>(count);
}

namespace {

// ============================== Songs ======================================

uint32_t randomState = 1;

// A fixed generator, so that every run and both systems test the same songs.
uint32_t nextRandom() {
  randomState = randomState * 1103515245u + 12345u;
  return randomState >> 8;
}

size_t randomBelow(size_t bound) { return nextRandom() % bound; }

std::string randomLine() {
  static const char* const kLines[] = {
      "060  40   8", "128  24", "133   5", "300 skipped line", "", "064 024 024 024", "\t060 1\t0",
  };
  switch (randomBelow(6)) {
    case 0:  // around the line buffer's 255 characters, and twice that
      return std::string(254 + randomBelow(4), '0' + static_cast<char>(randomBelow(10)));
    case 1:
      return std::string(509 + randomBelow(4), 'x');
    default:
      return kLines[randomBelow(sizeof kLines / sizeof kLines[0])];
  }
}

// Lines with LF or CR LF ends, then carriage returns, 1Ah bytes and other
// control bytes dropped in at random places.
std::string randomSong(size_t lines) {
  std::string text = "Ray text save\r\n100 3 \r\n";
  for (size_t i = 0; i < lines; ++i) text += randomLine() + (randomBelow(4) == 0 ? "\n" : "\r\n");
  static const char kStrayBytes[] = {'\r', '\r', '\r', '\n', '\t', '\x1b', '\x80', '\xff', '\x1a'};
  size_t strays = randomBelow(12);
  for (size_t i = 0; i < strays; ++i) {
    // A 1Ah byte ends the song, so it comes seldom.
    char stray = kStrayBytes[randomBelow(i == 0 ? sizeof kStrayBytes : sizeof kStrayBytes - 1)];
    text.insert(randomBelow(text.size() + 1), std::string(1 + randomBelow(3), stray));
  }
  return text;
}

std::string manyLines(size_t count, const char* ending) {
  std::string text = "Ray text save\r\n100 3 \r\n";
  for (size_t i = 0; i < count; ++i) text += std::string(i % 7 + 3, '0' + static_cast<char>(i % 10)) + ending;
  return text;
}

std::vector<std::string> songs() {
  std::vector<std::string> all = {
      "",
      "Ray\n100 3 \n060  48\n",
      "Ray\r\n100 3 \r\n060  48",                 // no line feed at the end
      "R\ray\r\r\n1\r00 3 \n",                    // carriage returns anywhere
      "Ray\n060 048\n\x1a" "070 048\n",           // 1Ah ends the input
      "Ray\n060 048\x1a",
      "Ray\n\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\n",  // words made of carriage returns
      "Ray\n12345678\x1a" "12345678\n",           // 1Ah in the middle of a word
      std::string(600, 'x') + "\n" + std::string(300, 'y'),
      std::string(255, 'x') + "\r\n" + std::string(256, 'y') + "\n" + std::string(254, 'z') + "\r\r\n",
      manyLines(1500, "\r\n"),
      manyLines(40000, "\r\n"),                   // more than one block of the reader
      manyLines(40000, "\n"),
      std::string(128 * 1024 - 1, 'x') + "\r\nafter\r\n",  // CR LF across the reader's blocks
      std::string(128 * 1024, '\r') + "Ray\n",
  };
  randomState = 14;
  for (int i = 0; i < 40; ++i) all.push_back(randomSong(randomBelow(i % 10 == 0 ? 3000 : 300)));
  return all;
}

// ============================== Reading ====================================

size_t asAsked(long) { return SIZE_MAX; }
size_t oneByte(long) { return 1; }
size_t sevenBytes(long) { return 7; }
size_t aPageLessOne(long) { return 4095; }
size_t anySize(long read) { return 1 + (static_cast<size_t>(read) * 2654435761u) % 70000; }
// Blocks that end in every place of the 64-byte steps that pass lines.
size_t aFewSteps(long read) { return 1 + (static_cast<size_t>(read) * 2654435761u) % 200; }

void startReading(const std::string& bytes, size_t (*pieces)(long), long failing = 0) {
  song = bytes;
  delivered = 0;
  readsMade = 0;
  failingRead = failing;
  pieceSize = pieces;
  resetTextInput();
}

// How many bytes behind its first the judge of a line may look at.
size_t passingLook = 0;

// Lines that begin with 0 to 4 pass, wherever textPassLines can pass them.
bool beginsLow(const unsigned char* line) { return line[0] >= '0' && line[0] <= '4'; }

// The judge textPassLines is given: it must be shown only lines whose bytes
// up to the look lie in the block.
bool judgedInBlock(const unsigned char* line) {
  EXPECT_LT(static_cast<size_t>(line - textBlock.bytes) + passingLook, textBlock.length);
  return beginsLow(line);
}

// textPassLines(size, passingLook, judgedInBlock), and what it passed, taken
// from the block, cut at its line feeds and its carriage returns dropped, as
// pieces of their own.
void passLines(size_t size, std::vector<std::string>* pieces) {
  // A used-up block is refilled first, from its start.
  size_t from = textBlock.position == textBlock.length ? 0 : textBlock.position;
  textPassLines(static_cast<int>(size), passingLook, judgedInBlock);
  std::string line;
  for (size_t at = from; at < textBlock.position; ++at) {
    char c = static_cast<char>(textBlock.bytes[at]);
    if (c == '\r') continue;
    line += c;
    if (c != '\n') continue;
    EXPECT_TRUE(beginsLow(reinterpret_cast<const unsigned char*>(line.data()))) << line;
    pieces->push_back(line);
    line.clear();
  }
  EXPECT_EQ(line, "") << "a line passed in part";
}

// The first characters one at a time, as the signature check takes them,
// then line by line; when passing, with passLines before each line read.
std::vector<std::string> readPieces(size_t size, size_t charactersFirst, bool passing = false) {
  std::vector<std::string> pieces;
  std::string first;
  for (size_t i = 0; i < charactersFirst; ++i) {
    int c = textGetChar();
    if (c < 0) break;
    first += static_cast<char>(c);
  }
  pieces.push_back(first);
  std::vector<char> buffer(size, '#');
  for (;;) {
    if (passing) passLines(size, &pieces);
    int length = textReadLine(buffer.data(), static_cast<int>(size));
    if (length == 0) break;
    EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
    pieces.emplace_back(buffer.data(), static_cast<size_t>(length));
  }
  return pieces;
}

TEST(TextInput, ReadsTheTextAsItIsReadPlainlyWhereverTheReadsEnd) {
  struct Pieces {
    const char* what;
    size_t (*size)(long);
  } const schedules[] = {
      {"reads as large as asked", asAsked}, {"reads of one byte", oneByte}, {"reads of seven bytes", sevenBytes},
      {"reads of 4095 bytes", aPageLessOne}, {"reads of any size", anySize},
      {"reads of up to 200 bytes", aFewSteps},
  };
  const size_t everything = SIZE_MAX;
  int songNumber = 0;
  for (const std::string& bytes : songs()) {
    ++songNumber;
    for (size_t size : {2u, 5u, 9u, 256u}) {
      for (size_t charactersFirst : {size_t{0}, size_t{3}, everything}) {
        if (charactersFirst == everything && size != 256) continue;  // reads no line anyway
        const std::vector<std::string> expected = referencePieces(bytes, size, charactersFirst);
        for (const Pieces& schedule : schedules) {
          SCOPED_TRACE("song " + std::to_string(songNumber) + " of " + std::to_string(bytes.size()) + " bytes, " +
                       schedule.what + ", buffer " + std::to_string(size) + ", " +
                       (charactersFirst == everything ? std::string("all") : std::to_string(charactersFirst)) +
                       " characters first");
          startReading(bytes, schedule.size);
          ASSERT_EQ(readPieces(size, charactersFirst), expected);
          EXPECT_FALSE(textInputFailed());
          // Passing lines where they lie leaves the same pieces, whatever
          // the judge of a line looks at.
          for (size_t look : {0u, 3u}) {
            passingLook = look;
            startReading(bytes, schedule.size);
            ASSERT_EQ(readPieces(size, charactersFirst, true), expected) << "passing lines, looking " << look;
          }
          // The end stays the end.
          char buffer[16];
          EXPECT_EQ(textReadLine(buffer, sizeof buffer), 0);
          EXPECT_EQ(textGetChar(), -1);
        }
      }
    }
  }
}

TEST(TextInput, NothingBehindA1AhByteIsRead) {
  std::string bytes = manyLines(100, "\r\n");
  bytes.insert(bytes.size() / 2, "\x1a");
  startReading(bytes + std::string(300000, 'x'), sevenBytes);
  readPieces(256, 0);
  EXPECT_LT(delivered, bytes.size() / 2 + 7);
}

TEST(TextInput, AReadErrorEndsTheTextWhereItHappensAndIsRemembered) {
  const std::string bytes = manyLines(40000, "\r\n");
  const size_t piece = 1000;
  for (long failing : {1L, 2L, 150L, 300L, static_cast<long>(bytes.size() / piece) + 2}) {
    SCOPED_TRACE("read " + std::to_string(failing) + " fails");
    startReading(bytes, [](long) { return size_t{1000}; }, failing);
    std::vector<std::string> pieces = readPieces(256, 3);
    size_t before = static_cast<size_t>(failing - 1) * piece;
    EXPECT_EQ(pieces, referencePieces(bytes.substr(0, before < bytes.size() ? before : bytes.size()), 256, 3));
    EXPECT_TRUE(textInputFailed());
    EXPECT_EQ(readsMade, failing);  // and no read after it
  }
}

}  // namespace
