/*
 * Puts a CR before each LF, even one that has a CR already.
 */
#include "support/sjis_text.h"

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
