// The CR LF write buffer under the console and the MML file: what reaches
// the sink, in what pieces, and what happens once the sink has failed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_ending.h"
#include "support/sjis_text.h"

namespace {

std::vector<std::string> pieces;
bool sinkWorks = true;

bool collect(const char* bytes, size_t length) {
  if (!sinkWorks) return false;
  pieces.emplace_back(bytes, length);
  return true;
}

std::string joined() {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

// A text whose line feed comes exactly where the buffer is full.
std::string lineFeedAtTheEdge() {
  std::string text(sizeof(CrLfBuffer::bytes) - 1, 'x');
  return text + "\nafter";
}

enum class Entry { Bytes, Text };

void put(CrLfBuffer* buffer, Entry entry, const std::string& text) {
  if (entry == Entry::Bytes) {
    crlfPut(buffer, text.data(), text.size());
  } else {
    crlfPutText(buffer, text.c_str());
  }
}

TEST(LineEnding, EveryLineFeedLeavesAsCrLfAndAPairIsNeverSplit) {
  const std::vector<std::string> texts[] = {
      {""},
      {"P:T125 V100 @3;\nP:", "C ", "D ", ";"},
      {"\r\n", "\r", "\n"},  // a carriage return passes unchanged
      {std::string(10000, 'x')},
      {lineFeedAtTheEdge()},
      {std::string(sizeof(CrLfBuffer::bytes) - 2, 'x'), "\n", "\n\n"},
  };
  for (Entry entry : {Entry::Bytes, Entry::Text}) {
    for (const std::vector<std::string>& puts : texts) {
      SCOPED_TRACE(puts.front().substr(0, 20));
      pieces.clear();
      sinkWorks = true;
      CrLfBuffer buffer;
      crlfReset(&buffer, collect);
      std::string whole;
      for (const std::string& text : puts) {
        put(&buffer, entry, text);
        whole += text;
      }
      EXPECT_TRUE(crlfFlush(&buffer));
      EXPECT_EQ(joined(), crlf(whole));
      for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].size(), sizeof buffer.bytes);
        bool endsInCr = !pieces[i].empty() && pieces[i].back() == '\r';
        bool nextBeginsWithLf = i + 1 < pieces.size() && pieces[i + 1].front() == '\n';
        EXPECT_FALSE(endsInCr && nextBeginsWithLf) << "piece " << i;
      }
    }
  }
}

TEST(LineEnding, OnceTheSinkHasFailedLaterBytesAreDropped) {
  for (Entry entry : {Entry::Bytes, Entry::Text}) {
    pieces.clear();
    sinkWorks = true;
    CrLfBuffer buffer;
    crlfReset(&buffer, collect);
    put(&buffer, entry, "first\n");
    EXPECT_TRUE(crlfFlush(&buffer));
    sinkWorks = false;
    put(&buffer, entry, std::string(5000, 'x'));  // fails on handing over
    sinkWorks = true;
    put(&buffer, entry, "last\n");
    EXPECT_FALSE(crlfFlush(&buffer));
    EXPECT_EQ(joined(), "first\r\n");
  }
}

}  // namespace
