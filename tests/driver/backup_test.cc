// The ".asc" backup's cases, run by the shipped code over the memory
// platform's steps: what stands at the backup's name decides, and nothing
// is ever destroyed.

#include "driver/backup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/converter_process.h"
#include "support/memory_platform/memory_platform.h"

namespace {

const char kSong[] = "Ray\n100 5 \n060 048\n";
const char kSongPath[] = "/home/ann/SONG.RAY";
// Differs from the song's path in its extension alone, so the two stand side by side in one
// folder.
const char kBackup[] = "/home/ann/SONG.asc";

enum class There { Nothing, SameBytes, OtherBytes, Directory, LinkToSong, LinkToOther, DanglingLink };

// The link cases rely on what the test has laid out: OTHER is added before this runs, while GONE
// is never made, which is what leaves its link dangling.
void putThere(There there) {
  switch (there) {
    case There::Nothing: break;
    case There::SameBytes: fake::addFile(kBackup, kSong); break;
    case There::OtherBytes: fake::addFile(kBackup, "mine\n"); break;
    case There::Directory: fake::addDirectory(kBackup); break;
    case There::LinkToSong: fake::addLink(kBackup, kSongPath); break;
    case There::LinkToOther: fake::addLink(kBackup, "/home/ann/OTHER"); break;
    case There::DanglingLink: fake::addLink(kBackup, "/home/ann/GONE"); break;
  }
}

}  // namespace

// A copy succeeds when the name is free, already holds the song's bytes, or is a link to something
// other than the song; the link then gives way to a plain file. Anything else is refused with a
// reason and stays as it was.
TEST(Backup, WhatStandsAtTheNameDecides) {
  struct Case {
    const char* name;
    There there;
    const char* appears;  // bytes of a file that appears while the copy is made, or none
    bool copied;
    const char* why;  // told when not copied
    // Empty where no plain file stands there: for the directory, and for the link to the song,
    // whose target's bytes do not count as its own.
    std::string backupAfter;  // the bytes at the backup's name afterwards
  } cases[] = {
      {"nothing", There::Nothing, nullptr, true, "", kSong},
      {"an earlier backup", There::SameBytes, nullptr, true, "", kSong},
      {"a file of the user's", There::OtherBytes, nullptr, false,
       "/home/ann/SONG.asc: exists and differs from the song", "mine\n"},
      {"a directory", There::Directory, nullptr, false, "/home/ann/SONG.asc: not a plain file", ""},
      {"a link to the song", There::LinkToSong, nullptr, false, "/home/ann/SONG.asc: is the song itself", ""},
      {"a link elsewhere", There::LinkToOther, nullptr, true, "", kSong},
      {"a dangling link", There::DanglingLink, nullptr, true, "", kSong},
      // Looked at afresh: the file that appeared is judged as any other.
      {"the song's bytes appear", There::Nothing, kSong, true, "", kSong},
      {"other bytes appear", There::Nothing, "theirs\n", false,
       "/home/ann/SONG.asc: exists and differs from the song", "theirs\n"},
  };
  for (const Case& c : cases) {
    freshProcess(fake::System::Posix);
    fake::setDrive(3, "home/ann");
    fake::addFile(kSongPath, kSong);
    fake::addFile("/home/ann/OTHER", "other\n");
    putThere(c.there);
    // The name is still free when the copy begins, so these cases must end just as if the file had
    // stood there from the start: the song's bytes are accepted, others refused.
    if (c.appears != nullptr) fake::appearBeforeNextPut(kBackup, c.appears);
    // The song has to be open first, since copyFile accepts only the file being converted as its
    // source.
    ASSERT_TRUE(inputOpen(kSongPath));
    char why[256] = "";
    EXPECT_EQ(copyFile(kSongPath, kBackup, why, sizeof why), c.copied) << c.name;
    // The reason is checked on refusal alone; what a successful copy leaves in the buffer is not
    // pinned down.
    if (!c.copied) {
      EXPECT_EQ(std::string(why), c.why) << c.name;
    }
    EXPECT_EQ(fake::fileContents(kBackup), c.backupAfter) << c.name;
    // What a link pointed to is never written through.
    EXPECT_EQ(fake::fileContents("/home/ann/OTHER"), "other\n") << c.name;
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fake::fileExists("/home/ann/GONE")) << c.name;
    EXPECT_EQ(fake::fileContents(kSongPath), kSong) << c.name;
  }
}

// SONG.RAY is the open input in each case. OTHER is a plain file and still refused, because it is
// not that input; the directory is refused for its kind, and the missing file with the system's
// own reason.
TEST(Backup, OnlyThePlainSongBeingConvertedIsBackedUp) {
  struct Case {
    const char* source;
    const char* why;
  } cases[] = {
      {"/home/ann/OTHER", "/home/ann/OTHER: not the file being converted"},
      {"/home/ann/DIR", "/home/ann/DIR: not a plain file"},
      {"/home/ann/MISSING", "/home/ann/MISSING: No such file or directory"},
  };
  for (const Case& c : cases) {
    freshProcess(fake::System::Posix);
    fake::setDrive(3, "home/ann");
    fake::addFile(kSongPath, kSong);
    fake::addFile("/home/ann/OTHER", "other\n");
    fake::addDirectory("/home/ann/DIR");
    ASSERT_TRUE(inputOpen(kSongPath));
    char why[256] = "";
    EXPECT_FALSE(copyFile(c.source, kBackup, why, sizeof why)) << c.source;
    EXPECT_EQ(std::string(why), c.why) << c.source;
    // A refused source must leave the backup's name free, without even an empty file.
    EXPECT_FALSE(fake::fileExists(kBackup)) << c.source;
  }
}
