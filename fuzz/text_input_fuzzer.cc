// The song's text stream against the plain reading of the same bytes
// (tests/support/reference_text_reader.h). The input's first byte sets the
// size of the platform's reads, its second the size of the line buffer; the
// rest is the song. Brings its own side of the seam, the song's reads.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text/text_input.h"
#include "support/reference_text_reader.h"

namespace {

const uint8_t* song = nullptr;
size_t songSize = 0;
size_t delivered = 0;
size_t pieceSize = 1;

}  // namespace

long inputRead(unsigned char* buffer, size_t size) {
  size_t count = songSize - delivered;
  if (count > size) count = size;
  if (count > pieceSize) count = pieceSize;
  memcpy(buffer, song + delivered, count);
  delivered += count;
  return static_cast<long>(count);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Reads of 1 to 256 bytes, or as large as asked for; buffers of 2 to 257.
  pieceSize = data[0] == 0 ? SIZE_MAX : data[0];
  const size_t lineSize = static_cast<size_t>(data[1]) + 2;
  song = data + 2;
  songSize = size - 2;
  delivered = 0;
  resetTextInput();

  std::vector<std::string> pieces;
  std::string first;
  for (int i = 0; i < 3; ++i) {
    int c = textGetChar();
    if (c < 0) break;
    first += static_cast<char>(c);
  }
  pieces.push_back(first);
  std::vector<char> buffer(lineSize);
  for (int length; (length = textReadLine(buffer.data(), static_cast<int>(lineSize))) > 0;) {
    if (buffer[static_cast<size_t>(length)] != '\0') abort();
    pieces.emplace_back(buffer.data(), static_cast<size_t>(length));
  }
  std::string raw(reinterpret_cast<const char*>(song), songSize);
  if (pieces != referencePieces(raw, lineSize, 3) || textInputFailed()) abort();
  return 0;
}
