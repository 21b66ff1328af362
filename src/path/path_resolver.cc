// Turns the typed path of the song into inputDir, inputSystemDir and
// inputName.
//
// The directory is built in its two forms at once. Every component goes into
// both as the same bytes; they differ only in their roots ("C:\" shown for
// the POSIX "/") and in the separator written after each component. So the
// shown form is always the system form plus a fixed number of bytes ahead,
// and nothing ever has to parse the shown text back into a system path: a
// POSIX name that holds "\" stays one name.
//
// Whether there are drives, what separates, whether a Shift_JIS pair is one
// character and how long a directory and its names may be are the system's
// rules, from the platform.
//
// Sections: the buffers, scanning under the rules, the directory being
// built, driveDirectory, fullDirectory, resolvePath.

#include "path/path_resolver.h"

#include <cstddef>
#include <cstring>

#include "platform/shift_jis_bytes.h"
#include "platform/utf8_bytes.h"

// ============================== The buffers ================================

char inputDir[kPathBufferSize];
char inputSystemDir[kPathBufferSize];
char inputName[kMaxNameLength + 2];

void resetPathState() {
  memset(inputDir, 0, sizeof inputDir);
  memset(inputSystemDir, 0, sizeof inputSystemDir);
  memset(inputName, 0, sizeof inputName);
}

namespace {

constexpr int kDriveLetterBase = 64;  // drive 1 is "A"

// What the directory look-up leaves behind; only the attribute byte is read.
uint8_t foundAttributes;

// Where the current directory of a drive is put before it is taken apart.
char currentDirectoryArea[kPathBufferSize];

// ============================== Scanning under the rules ===================

bool isSeparator(char c, const PathRules& rules) { return c == '/' || (rules.backslashSeparates && c == '\\'); }

// The bytes of the character that begins at text[at], within length: a
// Shift_JIS pair or a UTF-8 sequence where the system has them, else one
// byte. A separator is never inside either: a pair's second byte is 40h and
// up, but may be 5Ch, which is why pairs are told apart at all.
size_t characterAt(const char* text, size_t at, size_t length, const PathRules& rules) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  if (rules.utf8Names) {
    size_t size = utf8SequenceLength(lead);
    if (at + size > length) return 1;
    for (size_t i = 1; i < size; ++i) {
      if (!isUtf8Continuation(static_cast<unsigned char>(text[at + i]))) return 1;
    }
    return size;
  }
  bool pair = rules.doubleByteNames && isShiftJisLeadByte(lead) && at + 1 < length;
  return pair ? 2 : 1;
}

// How many characters the system counts for one of size bytes: UTF-16
// takes a character beyond its first 65536 as two units.
size_t countOf(size_t size, const PathRules& rules) { return rules.utf8Names && size == 4 ? 2 : 1; }

// The end of the component that begins at text[at].
size_t componentEnd(const char* text, size_t at, size_t length, const PathRules& rules) {
  while (at < length && !isSeparator(text[at], rules)) at += characterAt(text, at, length, rules);
  return at;
}

size_t skipSeparators(const char* text, size_t at, size_t length, const PathRules& rules) {
  while (at < length && isSeparator(text[at], rules)) ++at;
  return at;
}

// Drive numbers come from any byte the user typed before a colon, so they
// are worked out on the byte's unsigned value.
int driveNumberOf(char letter) {
  unsigned char code = static_cast<unsigned char>(letter);
  if (code >= 'a' && code <= 'z') code = static_cast<unsigned char>(code - ('a' - 'A'));
  return code - kDriveLetterBase;
}

char driveLetterOf(int drive) { return static_cast<char>(static_cast<unsigned char>(drive + kDriveLetterBase)); }

// ============================== The directory being built ==================

struct DirectoryForms {
  char* shown;
  char* system;
  size_t shownAhead;  // how many bytes the shown root is longer than the system's
  size_t rootLength;  // of the system form
  size_t length;      // of the system form
  size_t characters;  // of the system form, as the system counts them
};

size_t countCharacters(const char* text, size_t length, const PathRules& rules) {
  size_t characters = 0;
  for (size_t at = 0; at < length;) {
    size_t size = characterAt(text, at, length, rules);
    characters += countOf(size, rules);
    at += size;
  }
  return characters;
}

// One character into both forms; false when the directory would be longer
// than the system takes.
bool putCharacter(DirectoryForms* forms, const char* bytes, size_t size, const PathRules& rules) {
  size_t count = countOf(size, rules);
  if (forms->characters + count > rules.maxDirectory) return false;
  if (forms->shownAhead + forms->length + size >= kPathBufferSize) return false;  // never past the buffers
  memcpy(forms->system + forms->length, bytes, size);
  memcpy(forms->shown + forms->shownAhead + forms->length, bytes, size);
  forms->length += size;
  forms->characters += count;
  return true;
}

bool putSeparator(DirectoryForms* forms, const PathRules& rules) {
  if (forms->characters + 1 > rules.maxDirectory) return false;
  if (forms->shownAhead + forms->length + 1 >= kPathBufferSize) return false;
  forms->system[forms->length] = rules.separator;
  forms->shown[forms->shownAhead + forms->length] = '\\';
  forms->length += 1;
  forms->characters += 1;
  return true;
}

void terminate(DirectoryForms* forms) {
  forms->system[forms->length] = '\0';
  forms->shown[forms->shownAhead + forms->length] = '\0';
}

// The root of a drive: "X:\" shown, and "X:\" or "/" as the system names it.
DirectoryForms startAtRoot(char* shown, char* system, int drive, const PathRules& rules) {
  shown[0] = driveLetterOf(drive);
  shown[1] = ':';
  shown[2] = '\\';
  DirectoryForms forms = {shown, system, 0, 0, 0, 0};
  if (rules.drives) {
    system[0] = shown[0];
    system[1] = ':';
    system[2] = rules.separator;
    forms.rootLength = 3;
  } else {
    system[0] = rules.separator;
    forms.rootLength = 1;
  }
  forms.shownAhead = 3 - forms.rootLength;
  forms.length = forms.rootLength;
  forms.characters = forms.rootLength;
  terminate(&forms);
  return forms;
}

// Appends one component and its separator; false when the component or the
// directory gets longer than the system takes. What was written before the
// failure stays, as it does on the converter's home system.
bool appendComponent(DirectoryForms* forms, const char* text, size_t at, size_t end, const PathRules& rules) {
  size_t componentCharacters = 0;
  while (at < end) {
    size_t size = characterAt(text, at, end, rules);
    componentCharacters += countOf(size, rules);
    if (componentCharacters > rules.maxComponent) return false;
    if (!putCharacter(forms, text + at, size, rules)) return false;
    at += size;
  }
  return putSeparator(forms, rules);
}

// Takes the last directory off both forms. The bytes taken off are cleared,
// so that a later failure leaves only what is still meant.
bool takeOffLastDirectory(DirectoryForms* forms, const PathRules& rules) {
  if (forms->length <= forms->rootLength) return false;
  // Forward, since a Shift_JIS pair cannot be told apart from behind.
  size_t lastStart = forms->rootLength;
  size_t end = forms->length - 1;  // the final separator
  for (size_t at = forms->rootLength; at < end;) {
    size_t size = characterAt(forms->system, at, end, rules);
    if (size == 1 && forms->system[at] == rules.separator) lastStart = at + 1;
    at += size;
  }
  memset(forms->system + lastStart, 0, forms->length - lastStart);
  memset(forms->shown + forms->shownAhead + lastStart, 0, forms->length - lastStart);
  forms->length = lastStart;
  forms->characters = countCharacters(forms->system, lastStart, rules);
  return true;
}

// The components of text[at, length) onto the directory: "." stays, ".."
// goes up one, repeated separators count as one.
bool appendComponents(DirectoryForms* forms, const char* text, size_t at, size_t length, const PathRules& rules) {
  for (at = skipSeparators(text, at, length, rules); at < length; at = skipSeparators(text, at, length, rules)) {
    size_t end = componentEnd(text, at, length, rules);
    size_t size = end - at;
    const char* component = text + at;
    if (size == 2 && component[0] == '.' && component[1] == '.') {
      if (!takeOffLastDirectory(forms, rules)) return false;
    } else if (!(size == 1 && component[0] == '.')) {
      if (!appendComponent(forms, text, at, end, rules)) return false;
    }
    at = end;
  }
  terminate(forms);
  return true;
}

bool driveDirectoryForms(DirectoryForms* forms, char* shown, char* system, int drive, const PathRules& rules) {
  if (drive == 0) drive = getCurrentDrive() + 1;
  *forms = startAtRoot(shown, system, drive, rules);
  if (!getCurrentDirectory(drive, currentDirectoryArea, sizeof currentDirectoryArea)) return false;
  return appendComponents(forms, currentDirectoryArea, 0, strlen(currentDirectoryArea), rules);
}

// fullDirectory on the first length bytes of path, so that the directory
// part of a longer path can be resolved without copying or changing it.
char* fullDirectoryOf(char* shown, char* system, const char* path, size_t length) {
  const PathRules& rules = pathRules();
  DirectoryForms forms;
  if (length == 0) return driveDirectoryForms(&forms, shown, system, 0, rules) ? shown : nullptr;

  int drive;
  size_t at = 0;
  if (rules.drives && length >= 2 && path[1] == ':') {
    drive = driveNumberOf(path[0]);
    at = 2;
  } else {
    drive = getCurrentDrive() + 1;
  }

  if (at < length && isSeparator(path[at], rules)) {
    // An absolute path: the drive is not asked, so any letter is taken.
    forms = startAtRoot(shown, system, drive, rules);
  } else if (!driveDirectoryForms(&forms, shown, system, drive, rules)) {
    return nullptr;
  }
  return appendComponents(&forms, path, at, length, rules) ? shown : nullptr;
}

}  // namespace

// ============================== driveDirectory =============================

char* driveDirectory(char* output, char* systemOutput, int drive) {
  DirectoryForms forms;
  return driveDirectoryForms(&forms, output, systemOutput, drive, pathRules()) ? output : nullptr;
}

// ============================== fullDirectory ==============================

char* fullDirectory(char* output, char* systemOutput, const char* path) {
  return fullDirectoryOf(output, systemOutput, path, strlen(path));
}

// ============================== resolvePath ================================

int16_t resolvePath(char* directory, char* systemDirectory, char* name, const char* path) {
  const PathRules& rules = pathRules();
  size_t length = strlen(path);
  if (length == 0) {
    if (driveDirectory(directory, systemDirectory, 0) == nullptr) return 1;
    strcpy(name, "*.*");
    return 0;
  }

  size_t lastStart = 0;  // where the last component begins
  for (size_t at = 0; at < length;) {
    size_t size = characterAt(path, at, length, rules);
    if (size == 1 && (isSeparator(path[at], rules) || (rules.drives && path[at] == ':'))) lastStart = at + 1;
    at += size;
  }
  const char* last = path + lastStart;
  size_t lastLength = length - lastStart;

  bool namesDirectory = lastLength == 0;
  if (!namesDirectory) {
    // Bytes, except where the system counts UTF-16 units.
    size_t characters = rules.utf8Names ? countCharacters(last, lastLength, rules) : lastLength;
    if (lastLength > kMaxNameLength || characters > kMaxNameCharacters) return 1;
    bool pattern = memchr(last, '?', lastLength) != nullptr || memchr(last, '*', lastLength) != nullptr;
    namesDirectory = !pattern && findFirstEntry(path, &foundAttributes) &&
                     (foundAttributes & kDirectoryAttribute) != 0;
  }
  if (namesDirectory) {
    if (fullDirectoryOf(directory, systemDirectory, path, length) == nullptr) return 1;
    strcpy(name, "*.*");
    return 0;
  }

  // A file name, or a name that names nothing yet: keep it as typed.
  memcpy(name, last, lastLength);
  name[lastLength] = '\0';
  return fullDirectoryOf(directory, systemDirectory, path, lastStart) == nullptr ? 1 : 0;
}
