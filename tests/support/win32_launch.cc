// launch PROGRAM ARGUMENT...: runs the Windows program PROGRAM with exactly
// the given arguments, the program's own name first, on the standard handles
// of this one, and ends with its exit status.
//
// The tests drive ray2mml.exe through this under wine, which by itself would
// hand the program its own path as its name and pass the other arguments
// through the character set of the locale. Each argument therefore comes in
// hex: "x" and the hex digits of its bytes in Shift_JIS, as a user types them
// on a Japanese system, or "u" and those of its UTF-8, for any character
// Windows can hold. It reaches the program as those characters, in UTF-16,
// whatever the code page.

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
  for (const char* p = text; p[0] != '\0'; p += 2) {
    int high = hexDigit(p[0]);
    int low = p[1] == '\0' ? -1 : hexDigit(p[1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// Quotes an argument so that the C runtime's parser of the command line
// gives it back unchanged: backslashes count only in front of a quote.
void appendQuoted(std::wstring* line, const std::wstring& argument) {
  line->push_back(L'"');
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line->append(backslashes, L'\\');
    backslashes = 0;
    line->push_back(c);
  }
  line->append(backslashes * 2, L'\\');
  line->push_back(L'"');
}

// The argument's characters: its bytes read as Shift_JIS or as UTF-8.
bool fromArgument(const char* text, std::wstring* wide) {
  std::string bytes;
  if ((text[0] != 'x' && text[0] != 'u') || !fromHex(text + 1, &bytes)) return false;
  if (bytes.empty()) return true;
  UINT codePage = text[0] == 'x' ? 932 : CP_UTF8;
  int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) return false;
  wide->resize(static_cast<size_t>(units));
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &(*wide)[0], units);
  return true;
}

}  // namespace

int main(int argumentCount, char** arguments) {
  if (argumentCount < 3) return 125;
  std::wstring line;
  for (int i = 2; i < argumentCount; ++i) {
    std::wstring argument;
    if (!fromArgument(arguments[i], &argument)) return 125;
    if (i == 2) {
      // The program's name is read up to the next quote, with no escapes.
      line += L'"' + argument + L'"';
    } else {
      line.push_back(L' ');
      appendQuoted(&line, argument);
    }
  }
  // The program's own path comes as the launcher was given it.
  wchar_t program[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, arguments[1], -1, program, MAX_PATH) == 0) return 125;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!CreateProcessW(program, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
