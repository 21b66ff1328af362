#include "support/temporary_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "support/run_tool.h"

namespace {

bool keepDirectories() {
  const char* keep = getenv("RAY2MML_KEEP_TEST_DIRECTORIES");
  return keep != nullptr && *keep != '\0' && strcmp(keep, "0") != 0;
}

bool fail(std::string* why, const std::string& what, int error) {
  if (why != nullptr && why->empty()) *why = what + ": " + strerror(error);
  return false;
}

// ============================================================ Mounts

// A mount point as /proc/self/mountinfo writes it: blank, tab, line feed
// and backslash as three octal digits behind a backslash.
std::string unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The mount points at top or below it, deepest first.
std::vector<std::string> mountPointsAt(const std::string& top) {
  std::vector<std::string> points;
  std::istringstream lines(readFile("/proc/self/mountinfo"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    point = unescaped(point);
    if (point == top || point.compare(0, top.size() + 1, top + "/") == 0) points.push_back(point);
  }
  std::sort(points.begin(), points.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return points;
}

// Unmounts what a test mounted below top; a file system still in use is
// detached, to go once nobody holds it. Mounts stacked on one point take
// a round each. What cannot be unmounted is told in why.
void unmountAt(const std::string& top, std::string* why) {
  for (;;) {
    std::vector<std::string> points = mountPointsAt(top);
    if (points.empty()) return;
    bool unmounted = false;
    for (const std::string& point : points) {
      if (umount2(point.c_str(), 0) == 0 || umount2(point.c_str(), MNT_DETACH) == 0) {
        unmounted = true;
      } else {
        fail(why, point + ": cannot be unmounted", errno);
      }
    }
    if (!unmounted) return;
  }
}

// ============================================================ Removing

// What a removal must not step into: another file system, or a mount
// point that stayed (a folder bound there from the same file system has
// the same device).
struct Fence {
  dev_t device;
  std::vector<std::string> mountPoints;
};

bool isFenced(const Fence& fence, const struct stat& status, const std::string& path) {
  return status.st_dev != fence.device ||
         std::find(fence.mountPoints.begin(), fence.mountPoints.end(), path) != fence.mountPoints.end();
}

// Removes everything in the open directory at, whose path is path. What is
// still mounted below stays, and is told.
bool emptyDirectory(int at, const std::string& path, const Fence& fence, std::string* why) {
  int listed = dup(at);
  DIR* listing = listed < 0 ? nullptr : fdopendir(listed);
  if (listing == nullptr) {
    if (listed >= 0) close(listed);
    return fail(why, path, errno);
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);

  bool removed = true;
  for (const std::string& name : names) {
    std::string inner = path + "/" + name;
    struct stat status;
    if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) removed = fail(why, inner, errno);
      continue;
    }
    if (!S_ISDIR(status.st_mode)) {
      if (unlinkat(at, name.c_str(), 0) != 0 && errno != ENOENT) removed = fail(why, inner, errno);
      continue;
    }
    if (isFenced(fence, status, inner)) {
      removed = fail(why, inner + ": still mounted", EBUSY);
      continue;
    }
    // A folder a test made read-only, or unsearchable, must be opened and
    // emptied all the same.
    if ((status.st_mode & S_IRWXU) != S_IRWXU) fchmodat(at, name.c_str(), S_IRWXU, 0);
    int folder = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
      removed = fail(why, inner, errno);
      continue;
    }
    if (!emptyDirectory(folder, inner, fence, why)) removed = false;
    close(folder);
    if (unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0) removed = fail(why, inner, errno);
  }
  return removed;
}

}  // namespace

bool removeTree(const std::string& path, std::string* why) {
  if (why != nullptr) why->clear();
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT || fail(why, path, errno);
  if (!S_ISDIR(status.st_mode)) return unlink(path.c_str()) == 0 || fail(why, path, errno);
  // The mount table names folders as the system resolves them.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return fail(why, path, errno);
  std::string top = resolved;
  free(resolved);
  unmountAt(top, why);
  Fence fence = {0, mountPointsAt(top)};
  if (std::find(fence.mountPoints.begin(), fence.mountPoints.end(), top) != fence.mountPoints.end()) {
    return fail(why, top + ": still mounted", EBUSY);
  }
  if (lstat(top.c_str(), &status) != 0) return fail(why, top, errno);
  fence.device = status.st_dev;
  if ((status.st_mode & S_IRWXU) != S_IRWXU) chmod(top.c_str(), S_IRWXU);
  int at = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (at < 0) return fail(why, top, errno);
  bool emptied = emptyDirectory(at, top, fence, why);
  close(at);
  if (!emptied) return false;
  return rmdir(top.c_str()) == 0 || fail(why, top, errno);
}

std::string systemTemporaryDirectory() {
  const char* base = getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

TemporaryDirectory::TemporaryDirectory() : TemporaryDirectory(systemTemporaryDirectory()) {}

TemporaryDirectory::TemporaryDirectory(const std::string& base) {
  std::string pattern = base + "/ray2mml-test-XXXXXX";
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back('\0');
  char* resolved = mkdtemp(made.data()) == nullptr ? nullptr : realpath(made.data(), nullptr);
  if (resolved == nullptr) {
    fprintf(stderr, "no temporary directory can be made in %s: %s\n", base.c_str(), strerror(errno));
    abort();
  }
  path = resolved;
  free(resolved);
}

TemporaryDirectory::~TemporaryDirectory() {
  if (keepDirectories()) {
    std::string told = "kept " + path;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr) told += std::string(" (") + test->test_suite_name() + "." + test->name() + ")";
    fprintf(stderr, "%s\n", told.c_str());
    return;
  }
  std::string why;
  if (!removeTree(path, &why)) ADD_FAILURE() << "the temporary directory stays: " << why;
}
