// launch PROGRAM ARGUMENT...: runs the Windows program PROGRAM with exactly
// the given arguments, the program's own name first, on the standard handles
// of this one, and ends with its exit status.
//
// The tests drive ray2mml.exe through this under wine, which by itself would
// hand the program its own path as its name and pass the other arguments
// through the character set of the locale. Each argument therefore comes as
// "x" and the hex digits of its bytes, and reaches the program byte for
// byte.

#include <windows.h>

#include <string>

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool fromHex(const char* text, std::string* bytes) {
  if (text[0] != 'x') return false;
  for (const char* p = text + 1; p[0] != '\0'; p += 2) {
    int high = hexDigit(p[0]);
    int low = p[1] == '\0' ? -1 : hexDigit(p[1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// Quotes an argument so that the C runtime's parser of the command line
// gives it back unchanged: backslashes count only in front of a quote.
void appendQuoted(std::string* line, const std::string& argument) {
  line->push_back('"');
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    line->append(backslashes, '\\');
    backslashes = 0;
    line->push_back(c);
  }
  line->append(backslashes * 2, '\\');
  line->push_back('"');
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount < 3) return 125;
  std::string line;
  for (int i = 2; i < argumentCount; ++i) {
    std::string bytes;
    if (!fromHex(arguments[i], &bytes)) return 125;
    if (i == 2) {
      // The program's name is read up to the next quote, with no escapes.
      line += '"' + bytes + '"';
    } else {
      line.push_back(' ');
      appendQuoted(&line, bytes);
    }
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessA(arguments[1], &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
