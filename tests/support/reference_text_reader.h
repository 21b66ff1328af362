// The song's text as plainly as it can be read, for comparing the real
// reader with: every carriage return dropped, the text cut at the first 1Ah
// byte, and then cut into the pieces that line reads into a buffer of a
// given size give (up to and with a line feed, at most size - 1 characters).
#pragma once

#include <string>
#include <vector>

inline std::string referenceText(const std::string& raw) {
  std::string text;
  for (char c : raw) {
    if (c == '\x1a') break;
    if (c != '\r') text += c;
  }
  return text;
}

// The first charactersFirst characters as one piece (as single reads take
// them), then the lines of what follows.
inline std::vector<std::string> referencePieces(const std::string& raw, size_t size, size_t charactersFirst) {
  const std::string text = referenceText(raw);
  std::vector<std::string> pieces;
  size_t at = charactersFirst < text.size() ? charactersFirst : text.size();
  pieces.push_back(text.substr(0, at));
  std::string line;
  for (; at < text.size(); ++at) {
    line += text[at];
    if (text[at] == '\n' || line.size() == size - 1) {
      pieces.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) pieces.push_back(line);
  return pieces;
}
