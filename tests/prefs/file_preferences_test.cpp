/*
 * Drives the file-backed preference store with real files in a scratch folder and a clock that
 * moves just when a test changes now_s. A typical test sets values, lets the store save through
 * poll(), flush() or its destruction, and then opens a second store on the same path to see what
 * reached the disk. poll() keeps to the write interval, while flush() and destruction write
 * without waiting for it. The later groups put bad contents, links, devices or blocked folders at
 * the path and check the values, the files left behind and the log.
 */
#include "platform/prefs/file_preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "core/log.h"
#include "scratch_folder.h"

namespace tiltaim {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A store on a scratch file with a hand-driven clock.
class FilePreferencesTest : public testing::Test {
 protected:
  // The store at `path` (default: `file`); a failed open fails the test.
  std::unique_ptr<FilePreferences> open(fs::path path = {}) {
    auto opened = try_open(path);
    EXPECT_TRUE(opened) << opened.message();
    // A failed open has already been recorded as a test failure above; the null lets the caller
    // decide whether to stop, so a test that goes on to use the store must expect success.
    return opened ? std::move(*opened) : nullptr;
  }
  Result<std::unique_ptr<FilePreferences>> try_open(fs::path path = {}) {
    if (path.empty()) path = file;
    // The clock callback reads now_s through `this` at the time of the call, so a test moves the
    // store's time by adding to now_s, and a store must not outlive the fixture. The interval of
    // 0.25 s is the number that the timing tests below count on.
    return FilePreferences::open(FilePreferencesConfig{
        .path = path, .min_write_interval_s = 0.25, .clock_s = [this] { return now_s; }});
  }

  ScratchFolder folder;
  // Must stay declared after `folder`: members are initialized in order of declaration, and this
  // one is built from it.
  fs::path file = folder / "desktop.prefs";
  double now_s = 100.0;
};

TEST_F(FilePreferencesTest, ValuesSurviveAReopen) {
  {
    auto prefs = open();
    prefs->set_int("Leaderboard0", 4200);
    prefs->set_float("screenSize", 0.3f);
    // The quote, backslash and newline would end or break a quoted one-line entry if they were
    // written raw, and they stand in the key as well as in the value. The control byte \x01 has to
    // come back too.
    prefs->set_string("odd key \"\\\n", "odd value \"\\\n\x01");
    prefs->flush();
  }
  auto again = open();
  EXPECT_EQ(again->key_count(), 3u);
  EXPECT_EQ(again->get_int("Leaderboard0", 0), 4200);
  // An exact comparison on purpose: the text form of a float must keep enough digits to give back
  // the same value.
  EXPECT_EQ(again->get_float("screenSize", 0.0f), 0.3f);
  EXPECT_EQ(again->get_string("odd key \"\\\n", ""), "odd value \"\\\n\x01");
}

TEST_F(FilePreferencesTest, MissingFileIsAFreshInstallWithoutLogOrFile) {
  LogCapture log;
  {
    auto prefs = open();
    EXPECT_EQ(prefs->key_count(), 0u);
    prefs->poll();
  }
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(fs::exists(file)) << "nothing changed, so nothing is written";
}

TEST_F(FilePreferencesTest, FirstSaveMakesMissingFolders) {
  // Two levels, "config" and "tiltaim", are missing, so making just the last folder would not be
  // enough.
  const fs::path deep = folder / "config/tiltaim/phone.prefs";
  {
    auto prefs = open(deep);
    prefs->set_int("PreciseMouse", 0);
  }
  ASSERT_TRUE(fs::exists(deep));
  EXPECT_EQ(open(deep)->get_int("PreciseMouse", 1), 0);
  EXPECT_FALSE(fs::exists(temporary_path_for(deep)));
}

TEST_F(FilePreferencesTest, DestructionSavesPendingChanges) {
  {
    auto prefs = open();
    // The changed value differs from the default asked for below, so a lost save would show as 1.
    prefs->set_int("FirstStartServerMenu", 0);
    EXPECT_TRUE(prefs->dirty());
    EXPECT_FALSE(fs::exists(file)) << "a set alone must not write";
  }
  EXPECT_EQ(open()->get_int("FirstStartServerMenu", 1), 0);
}

// The first save comes at 100.0 s. At 100.2 only 0.2 s have passed and the second value stays
// pending; another 0.05 s completes the 0.25 s interval and the next poll writes it.
TEST_F(FilePreferencesTest, PollSavesOnlyOnceTheIntervalHasPassed) {
  auto prefs = open();
  prefs->set_int("a", 1);
  prefs->poll();  // nothing saved yet: may save at once
  EXPECT_EQ(prefs->saves(), 1);
  prefs->set_int("a", 2);
  now_s += 0.2;
  prefs->poll();
  EXPECT_EQ(prefs->saves(), 1);
  EXPECT_TRUE(prefs->dirty());
  // A second store on the same file shows what is on disk while the first still holds the newer
  // value. Nothing is changed in it, so its destruction does not write.
  EXPECT_EQ(open()->get_int("a", 0), 1);
  now_s += 0.05;
  prefs->poll();
  EXPECT_EQ(prefs->saves(), 2);
  EXPECT_FALSE(prefs->dirty());
  EXPECT_EQ(open()->get_int("a", 0), 2);
  now_s += 10.0;
  prefs->poll();
  EXPECT_EQ(prefs->saves(), 2) << "nothing changed since the last save";
}

// At 60 frames a second the 0.25 s interval is 15 frames. Saves at frames 0, 15, 30 and so on up
// to 105 make 8; the bounds of 7 and 9 leave room for rounding in the summed clock.
TEST_F(FilePreferencesTest, SliderDraggedEveryFrameSavesAboutFourTimesASecond) {
  auto prefs = open();
  // Two seconds at 60 frames per second, a new value every frame.
  for (int frame = 0; frame < 120; ++frame) {
    prefs->set_float("screenSize", static_cast<float>(frame) / 120.0f);
    prefs->poll();
    now_s += 1.0 / 60.0;
  }
  EXPECT_GE(prefs->saves(), 7);
  EXPECT_LE(prefs->saves(), 9);
  // The last value, from frame 119, falls between two saves, so a flush is needed to get it onto
  // the disk.
  prefs->flush();
  EXPECT_EQ(open()->get_float("screenSize", -1.0f), 119.0f / 120.0f);
}

TEST_F(FilePreferencesTest, SettingTheSameValueDoesNotDirtyTheStore) {
  auto prefs = open();
  prefs->set_float("f", 0.5f);
  prefs->set_int("i", 1);
  prefs->set_string("t", "x");
  prefs->flush();
  // These repeat the stored values after a flush has cleared the dirty state, so a setter that
  // marks the store without comparing would be caught here.
  prefs->set_float("f", 0.5f);
  prefs->set_int("i", 1);
  prefs->set_string("t", "x");
  EXPECT_FALSE(prefs->dirty());
  prefs->set_float("i", 1.0f);  // same number, other type: a change
  EXPECT_TRUE(prefs->dirty());
}

TEST_F(FilePreferencesTest, DeleteAllIsSaved) {
  {
    auto prefs = open();
    prefs->set_int("Leaderboard0", 5);
    prefs->flush();
    prefs->delete_all();
    EXPECT_TRUE(prefs->dirty());
  }
  EXPECT_EQ(open()->key_count(), 0u);
  // An emptied store still writes its header line. An empty file would count as corrupt at the
  // next open, as the "Empty" case below shows.
  EXPECT_EQ(test::read_file(file), "# tiltaim preferences 1\n");
}

// --- files that cannot be used ---

struct CorruptCase {
  const char* name;
  std::string contents;
  const char* problem;  // part of the log line that says what was wrong
};

// Makes googletest print the case's name in a failure rather than the bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* out) {
  *out << c.name;
}

// Takes WithParamInterface rather than TestWithParam because the fixture already derives from
// testing::Test, and a second such base would make its members ambiguous.
class CorruptFile : public FilePreferencesTest, public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFile, IsMovedAsideWithOneErrorAndDefaultsAreUsed) {
  const CorruptCase& c = GetParam();
  // The file has to be written before the store opens, since it is the open that reads it, moves
  // it aside and logs.
  write_text_file(file, c.contents);
  LogCapture log;
  {
    auto prefs = open();
    EXPECT_EQ(prefs->key_count(), 0u);
    // Several cases have a valid "good" line ahead of the bad one, so a reader that kept what it
    // had parsed before the error would return 1 here.
    EXPECT_EQ(prefs->get_int("good", -1), -1) << "no value of a bad file is used";
    EXPECT_EQ(log.errors(), 1);
    // Has to be an ASSERT: the next line takes the first log line, which must exist.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;
    EXPECT_NE(line.find("moved to " + corrupt_path_for(file).string()), std::string::npos) << line;
    EXPECT_NE(line.find("defaults are used"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(test::read_file(corrupt_path_for(file)), c.contents) << "kept as it was";

    // Saved when the block ends, at the path that the move has just freed.
    prefs->set_int("after", 1);
  }
  EXPECT_EQ(open()->get_int("after", 0), 1) << "the store works normally afterwards";
  // The second open finds a valid file, so the count stays at the one error from the first.
  EXPECT_EQ(log.errors(), 1);
}

const std::string header = "# tiltaim preferences 1\n";
const std::string good_line = "int \"good\" 1\n";

INSTANTIATE_TEST_SUITE_P(
    Table, CorruptFile,
    testing::Values(
        CorruptCase{"Empty", "", "line 1"},
        CorruptCase{"BadHeader", "# some other program\n" + good_line, "line 1: the first line"},
        CorruptCase{"UnknownLineKind", header + good_line + "double \"x\" 1\n",
                    "line 3: unknown line kind"},
        CorruptCase{"BadNumber", header + good_line + "int \"x\" one\n", "line 3"},
        CorruptCase{"BadEscape", header + good_line + "text \"x\" \"a\\zb\"\n",
                    "line 3: bad escape"},
        CorruptCase{"TruncatedQuote", header + good_line + "text \"x\" \"cut he", "line 3"},
        CorruptCase{"Garbage", "\x89PNG\r\n\x1a\n\0\0"s, "line 1"}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

TEST_F(FilePreferencesTest, NonUtf8TextIsKeptAsBytes) {
  // Neither \xe9 before a space nor \xff is valid UTF-8, so a store that checked or converted the
  // encoding would reject or alter this text.
  write_text_file(file, header + "text \"name\" \"caf\xe9 \xff\"\n");
  LogCapture log;
  EXPECT_EQ(open()->get_string("name", ""), "caf\xe9 \xff");
  EXPECT_EQ(log.errors(), 0);
}

TEST_F(FilePreferencesTest, TwoCorruptFilesInARowAreBothKept) {
  LogCapture log;
  write_text_file(file, "first junk\n");
  // The returned store is destroyed at once. Nothing was set in it, so it writes no file, and the
  // path is free for the second junk file.
  open();
  write_text_file(file, "second junk\n");
  open();
  fs::path second = corrupt_path_for(file);
  // += joins the text without a separator, giving a sibling file whose name ends in ".2"; /= would
  // name a file inside a folder.
  second += ".2";
  EXPECT_EQ(test::read_file(corrupt_path_for(file)), "first junk\n");
  EXPECT_EQ(test::read_file(second), "second junk\n");
  EXPECT_EQ(log.count_containing(LogLevel::Error, "moved to " + second.string()), 1);
}

// Something at the path that the store must not touch: the open fails saying what it is, and
// nothing is renamed, replaced or made.
struct RefusedPath {
  const char* name;
  // Gets the path that the store will be given and puts the obstacle there, with whatever else it
  // needs beside it.
  std::function<void(const fs::path&)> make;
  std::string problem;  // "@/" stands for the scratch folder
  // What the message tells the person to do about it.
  std::string advice =
      "give the path of a regular file that this user can read and write, or of one to be made "
      "(--prefs FILE)";
};

void PrintTo(const RefusedPath& c, std::ostream* out) {
  *out << c.name;
}

// Joins the fixture with WithParamInterface for the same reason as CorruptFile.
class RefusedPathTest : public FilePreferencesTest,
                        public testing::WithParamInterface<RefusedPath> {};

TEST_P(RefusedPathTest, IsAnErrorAndNothingIsRenamedOrMade) {
  const RefusedPath& c = GetParam();
  c.make(file);
  // symlink_status looks at the link itself. status would follow it and could not tell a link from
  // what it leads to, so a link replaced by its target's kind would go unnoticed.
  const auto kind_before = fs::symlink_status(file).type();
  const std::set<std::string> names_before = names_in(folder.path());
  LogCapture log;
  const auto opened = try_open();
  ASSERT_FALSE(opened);
  std::string problem = c.problem;
  // Replaces one character, the "@", and keeps the slash: "@/gone.prefs" becomes the scratch
  // folder's path followed by "/gone.prefs". The folder is known only at run time, so the table
  // cannot hold it.
  if (const auto at = problem.find("@/"); at != std::string::npos)
    problem.replace(at, 1, folder.path().string());
  // The full message is compared, so a change of wording in the store has to be made in this table
  // too.
  EXPECT_EQ(opened.message(), "cannot use " + file.string() + " as the preferences file (" +
                                  problem + "); " + c.advice);
  EXPECT_EQ(log.errors(), 0) << "the caller says it, once";
  EXPECT_EQ(fs::symlink_status(file).type(), kind_before);
  EXPECT_EQ(names_in(folder.path()), names_before) << "nothing was renamed or made";
}

// Cases without a fourth value use the default advice. The links that lead nowhere or loop give
// their own, since remedies such as mounting the drive apply to them alone.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPathTest,
    testing::Values(
        RefusedPath{"Folder", [](const fs::path& p) { fs::create_directory(p); },
                    "it is a folder, not a file"},
        RefusedPath{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                    "it is a named pipe (FIFO), not a regular file"},
        // As /dev/null itself would be, without a test that could harm the system if it failed.
        RefusedPath{"LinkToADevice", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
                    "it is a device, not a regular file"},
        RefusedPath{"LinkToAFolder",
                    [](const fs::path& p) {
                      fs::create_directory(p.parent_path() / "settings");
                      // A relative target is resolved from the folder that holds the link, not
                      // from the working directory, so "settings" here is the folder just made.
                      fs::create_symlink("settings", p);
                    },
                    "it is a folder, not a file"},
        // The file it names may be on a drive that is not mounted: a new one is not made there.
        RefusedPath{"DanglingLink",
                    [](const fs::path& p) { fs::create_symlink("unmounted/desktop.prefs", p); },
                    "it is a symbolic link that leads to @/unmounted/desktop.prefs, which does "
                    "not exist",
                    "mount or restore the file it leads to, remove the link to start with "
                    "defaults, or give another file (--prefs FILE)"},
        RefusedPath{"LinkToALinkThatLeadsNowhere",
                    [](const fs::path& p) {
                      // The chain runs from the preferences path to middle.prefs to gone.prefs.
                      // The message has to name the end of the chain, not the first step.
                      fs::create_symlink("gone.prefs", p.parent_path() / "middle.prefs");
                      fs::create_symlink("middle.prefs", p);
                    },
                    "it is a symbolic link that leads to @/gone.prefs, which does not exist",
                    "mount or restore the file it leads to, remove the link to start with "
                    "defaults, or give another file (--prefs FILE)"},
        RefusedPath{"LinkLoop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
                    "it is a symbolic link that cannot be followed (Too many levels of symbolic "
                    "links)",
                    "mount or restore the file it leads to, remove the link to start with "
                    "defaults, or give another file (--prefs FILE)"}),
    [](const testing::TestParamInfo<RefusedPath>& info) { return std::string(info.param.name); });

// A preference file kept elsewhere (a dotfiles folder, a synced drive) behind a symbolic link:
// the store reads and saves the file the links lead to, and the links stay links.
TEST_F(FilePreferencesTest, ALinkIsFollowedToItsFileAndStaysALink) {
  // Each shape makes its links before the target exists, and returns the target's path so that the
  // test can write the file there and later check it directly.
  const struct {
    const char* what;
    std::function<fs::path(const fs::path& link)> make;  // makes the links; returns the file
  } shapes[] = {
      {"relative, into another folder",
       [](const fs::path& link) {
         fs::create_directories(link.parent_path() / "dotfiles");
         fs::create_symlink("dotfiles/desktop.prefs", link);
         return link.parent_path() / "dotfiles/desktop.prefs";
       }},
      {"absolute",
       [](const fs::path& link) {
         const fs::path target = link.parent_path() / "absolute.prefs";
         fs::create_symlink(target, link);
         return target;
       }},
      {"a link to a link",
       [](const fs::path& link) {
         fs::create_symlink("real.prefs", link.parent_path() / "middle.prefs");
         fs::create_symlink("middle.prefs", link);
         return link.parent_path() / "real.prefs";
       }},
  };
  for (const auto& shape : shapes) {
    // A fresh folder for each shape keeps its links and files from meeting those of the shape
    // before.
    ScratchFolder scratch;
    const fs::path link = scratch / "desktop.prefs";
    const fs::path target = shape.make(link);
    write_text_file(target, header + good_line);
    LogCapture log;
    {
      auto prefs = open(link);
      // open() gives null on failure, so the test must stop here before it uses the pointer.
      ASSERT_TRUE(prefs) << shape.what;
      EXPECT_EQ(prefs->get_int("good", 0), 1) << shape.what;
      prefs->set_int("after", 2);
    }
    EXPECT_EQ(log.errors(), 0) << shape.what;
    // Saving ends in a rename, and a rename onto the link's own path would replace the link with a
    // plain file. The store therefore has to replace the target instead.
    EXPECT_TRUE(fs::is_symlink(link)) << shape.what << ": the link was replaced";
    // "after" was set last but stands before "good", so the lines of a saved file do not follow
    // the order in which values were set.
    EXPECT_EQ(test::read_file(target), header + "int \"after\" 2\n" + good_line) << shape.what;
    // The temporary file could lie beside the link or beside the target, so both places are
    // checked.
    EXPECT_FALSE(fs::exists(temporary_path_for(link))) << shape.what;
    EXPECT_FALSE(fs::exists(temporary_path_for(target))) << shape.what;
    EXPECT_FALSE(fs::exists(corrupt_path_for(link))) << shape.what;
  }
}

TEST_F(FilePreferencesTest, ABadFileBehindALinkIsMovedAsideAndTheLinkStays) {
  fs::create_directories(folder / "dotfiles");
  // The target lies in another folder than the link, so a name derived from the link and one
  // derived from the target cannot be confused when the checks look for the moved file.
  const fs::path target = folder / "dotfiles/desktop.prefs";
  fs::create_symlink("dotfiles/desktop.prefs", file);
  write_text_file(target, "junk\n");
  LogCapture log;
  {
    auto prefs = open();
    EXPECT_EQ(prefs->key_count(), 0u);
    EXPECT_EQ(
        log.count_containing(LogLevel::Error, "moved to " + corrupt_path_for(target).string()), 1);
    prefs->set_int("after", 1);
  }
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_FALSE(fs::exists(corrupt_path_for(file))) << "the link itself is not moved";
  EXPECT_EQ(test::read_file(corrupt_path_for(target)), "junk\n");
  EXPECT_EQ(open()->get_int("after", 0), 1) << "saved through the link";
}

TEST_F(FilePreferencesTest, ADeviceNodeIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root (LinkToADevice covers it)";
  ASSERT_EQ(::mknod(file.c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);  // as /dev/null
  const auto opened = try_open();
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.message().find("it is a device"), std::string::npos) << opened.message();
  struct stat info {};
  // lstat describes the node at the path itself, which shows that it is still a character device
  // and was not replaced by a saved file.
  ASSERT_EQ(::lstat(file.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_FALSE(fs::exists(corrupt_path_for(file)));
}

TEST_F(FilePreferencesTest, AFileThisUserCannotOpenIsRefusedAndLeftAlone) {
  write_text_file(file, header + good_line);
  fs::permissions(file, fs::perms::none);
  // Root can read a file whatever its mode bits say, so the open is tried as an ordinary user. The
  // callback gives its verdict as a number, which the EXPECT below explains.
  const int code = test::as_unprivileged_user([&] {
    const auto opened = try_open();
    if (opened) return 1;
    if (opened.message().find("(Permission denied)") == std::string::npos) return 2;
    if (fs::exists(corrupt_path_for(file))) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0) << "1: opened, 2: another message, 3: moved aside";
  // Read permission is given back so that the test can compare the contents.
  fs::permissions(file, fs::perms::owner_read);
  EXPECT_EQ(test::read_file(file), header + good_line) << "left as it was";
}

TEST_F(FilePreferencesTest, BadFileThatCannotBeMovedAsideStillGivesDefaults) {
  // Moving a file changes the folder that holds it, so the folder's write permission decides
  // whether it can be moved, not the file's own. Reading and passing through stay allowed so that
  // the contents can still be found corrupt.
  write_text_file(file, "junk\n");
  // A folder this user cannot write: the file can be read but not moved.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  const int code = test::as_unprivileged_user([&] {
    LogCapture log;
    const auto opened = try_open();
    if (!opened) return 1;
    if ((*opened)->key_count() != 0) return 2;
    // Checked before the line is taken, because with no error logged there would be no first line
    // to read.
    if (log.errors() != 1) return 3;
    const std::string& line = log.lines()[0].text;
    if (line.find("is corrupt (line 1") == std::string::npos ||
        line.find("cannot be moved to") == std::string::npos ||
        line.find("defaults are used") == std::string::npos)
      return 4;
    return 0;
  });
  EXPECT_EQ(code, 0) << "1: refused, 2: values used, 3: not one error, 4: another message";
  EXPECT_EQ(test::read_file(file), "junk\n") << "left where it was";
}

// --- saves that fail ---

TEST_F(FilePreferencesTest, FailedSaveIsLoggedOnceKeepsValuesAndIsRetried) {
  // A plain file where the folder should be: the folder cannot be made.
  const fs::path blocker = folder / "config";
  write_text_file(blocker, "");
  const fs::path path = blocker / "desktop.prefs";
  LogCapture log;
  // Opening works although the folder cannot exist: a missing file counts as a fresh install, and
  // folders are made at the first save.
  auto prefs = open(path);
  prefs->set_int("Leaderboard0", 77);
  // The clock moves 1 s a round, well past the 0.25 s interval, so the five polls each try to
  // save. With the flush that makes six failures for one log line.
  for (int i = 0; i < 5; ++i) {
    prefs->poll();
    now_s += 1.0;
  }
  prefs->flush();
  EXPECT_EQ(log.errors(), 1) << "the same failure is reported once";
  EXPECT_EQ(log.count_containing(LogLevel::Error, "cannot create the folder " + blocker.string()),
            1);
  EXPECT_TRUE(prefs->dirty());
  EXPECT_EQ(prefs->get_int("Leaderboard0", 0), 77);

  fs::remove(blocker);
  now_s += 1.0;
  // With the blocker gone, this poll makes the folder and writes the value kept since the first
  // attempt; no new set is needed.
  prefs->poll();
  EXPECT_FALSE(prefs->dirty());
  EXPECT_EQ(open(path)->get_int("Leaderboard0", 0), 77);
  EXPECT_EQ(log.errors(), 1);
}

TEST_F(FilePreferencesTest, FailedRetriesFollowTheInterval) {
  const fs::path blocker = folder / "config";
  write_text_file(blocker, "");
  auto prefs = open(blocker / "x.prefs");
  LogCapture log;
  prefs->set_int("a", 1);
  prefs->poll();
  // The obstacle goes before the next poll, so the interval alone can hold the save back. The
  // failed attempt was at 100.0 s: at 100.1 the poll must wait, and at 100.25 it may try again.
  fs::remove(blocker);
  now_s += 0.1;
  prefs->poll();
  EXPECT_TRUE(prefs->dirty()) << "a failed attempt also waits for the interval";
  now_s += 0.15;
  prefs->poll();
  EXPECT_FALSE(prefs->dirty());
}

TEST_F(FilePreferencesTest, EachDistinctFailureIsLoggedAndASuccessResetsThem) {
  const fs::path blocker = folder / "config";
  const fs::path path = blocker / "desktop.prefs";
  write_text_file(blocker, "");
  LogCapture log;
  auto prefs = open(path);
  prefs->set_int("a", 1);
  // flush() tries at once: the clock stands still in this test, yet each call makes its own
  // attempt, and the second repeats a failure already logged.
  prefs->flush();
  prefs->flush();
  EXPECT_EQ(log.errors(), 1);

  // Now the folder exists but a non-empty folder stands at the file's name: the rename fails.
  fs::remove(blocker);
  // A file cannot be renamed over a folder. Here the temporary file can be written and the last
  // step fails, which is a different message from the one about making the folder, so it is
  // logged.
  fs::create_directories(path / "occupied");
  prefs->flush();
  prefs->flush();
  EXPECT_EQ(log.errors(), 2);
  EXPECT_EQ(log.count_containing(LogLevel::Error, "cannot replace " + path.string()), 1);
  EXPECT_FALSE(fs::exists(temporary_path_for(path))) << "a failed save leaves no temporary file";

  fs::remove_all(path);
  // This writes the value set at the start, still pending after four failed flushes, and the
  // success clears the memory of what has been reported.
  prefs->flush();
  EXPECT_FALSE(prefs->dirty());
  fs::remove(path);
  fs::create_directories(path / "occupied");
  // The good save left the store clean, so a new value is needed to give the flush something to
  // write.
  prefs->set_int("a", 2);
  prefs->flush();
  EXPECT_EQ(log.errors(), 3) << "after a good save the same failure is news again";
}

TEST_F(FilePreferencesTest, FailureAtDestructionIsLoggedNotThrown) {
  const fs::path blocker = folder / "config";
  write_text_file(blocker, "");
  LogCapture log;
  {
    auto prefs = open(blocker / "x.prefs");
    // The save happens in the destructor at the end of this block, where an exception would end
    // the program; the failure can show only in the log.
    prefs->set_int("a", 1);
  }
  EXPECT_EQ(log.errors(), 1);
}

TEST_F(FilePreferencesTest, LeftoverTemporaryFileFromACrashIsHarmless) {
  // The leftover holds a valid header and a line cut short. It stands at the temporary name, so
  // opening does not read it, and the next save writes over it and renames it into place.
  write_text_file(temporary_path_for(file), "# tiltaim preferences 1\nint \"half");
  {
    auto prefs = open();
    prefs->set_int("a", 3);
  }
  EXPECT_EQ(open()->get_int("a", 0), 3);
  EXPECT_FALSE(fs::exists(temporary_path_for(file)));
}

// Does not use the fixture, whose try_open() would replace an empty path with the scratch file.
TEST(FilePreferencesWithoutPath, KeepsValuesInMemoryAndSaysSoOnce) {
  LogCapture log;
  {
    auto opened = FilePreferences::open({});
    ASSERT_TRUE(opened) << opened.message();
    FilePreferences& prefs = **opened;
    prefs.set_int("a", 1);
    EXPECT_EQ(prefs.get_int("a", 0), 1);
    prefs.poll();
    // The poll, this flush and the destruction each have a changed value but nowhere to save it,
    // and together they must not add to the one error.
    prefs.flush();
  }
  EXPECT_EQ(log.errors(), 1);
  EXPECT_EQ(log.count_containing(LogLevel::Error, "no preferences file"), 1);
}

}  // namespace
}  // namespace tiltaim
