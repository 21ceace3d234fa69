// The identity key file: made owner-only on the first run and read back unchanged after; a
// damaged, unreadable or too widely readable file is an error that names the file and what to
// do, and is left exactly as it was (never replaced by a new identity).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/prefs/identity_key_file.h"
#include "scratch_folder.h"
#include "support/test_crypto.h"

namespace tiltaim {
namespace {

using test::test_crypto;

// Keeps just the permission bits, so a regular file's 0100600 comes back as 0600. stat follows a
// symbolic link to its target, and because info starts zeroed, a path it cannot read yields mode
// 0, which fails the 0600 check below.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(IdentityKeyFile, SitsBesideThePreferenceFile) {
  EXPECT_EQ(identity_key_path_for("/home/a/.config/tiltaim/desktop.prefs"),
            "/home/a/.config/tiltaim/desktop.key");
  EXPECT_EQ(identity_key_path_for("/tmp/settings"), "/tmp/settings.key");
  // A preference file that already ends in .key gets a second .key: swapping the extension would
  // give back its own path, and the key and the preferences would then share one file.
  EXPECT_EQ(identity_key_path_for("/tmp/odd.key"), "/tmp/odd.key.key");
}

TEST(IdentityKeyFile, AFirstRunMakesAPrivateKeyThatLaterRunsReadBack) {
  ScratchFolder folder;
  // The folder "new" does not exist yet, so the load has to make it as well as the file.
  const auto path = folder / "new" / "phone.key";
  const auto made = load_or_create_identity(path, test_crypto());
  ASSERT_TRUE(made.ok()) << made.message();
  EXPECT_TRUE(made->created);
  EXPECT_EQ(mode_of(path), 0600u);
  // Deriving the public half again from the secret shows that the two returned keys belong
  // together, not merely that both were filled in.
  EXPECT_EQ(made->keys.public_key, test_crypto().public_key_of(made->keys.secret_key));
  const std::string text = test::read_file(path);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with this header line.
  EXPECT_EQ(text.rfind("# tiltaim identity key 1\n", 0), 0u);
  // The secret is stored as plain hexadecimal text, which is why the file's mode matters so much.
  EXPECT_NE(text.find(test::to_hex(made->keys.secret_key.view())), std::string::npos);

  const auto again = load_or_create_identity(path, test_crypto());
  ASSERT_TRUE(again.ok()) << again.message();
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->keys.public_key, made->keys.public_key);
  // The second run must leave the file's text alone: a rewrite that changed a byte would show here
  // even if the key stayed the same.
  EXPECT_EQ(test::read_file(path), text);
}

TEST(IdentityKeyFile, ADamagedFileIsAnErrorAndStaysAsItWas) {
  // Sixty-four hexadecimal digits are 32 bytes, a secret of the right length. The cases below use
  // it so that what they are named for is the thing wrong with them: "not hexadecimal" keeps the
  // length at 64 and spoils the last digit alone.
  const std::string good_secret = std::string(64, 'a');
  struct Case {
    const char* what;
    std::string text;
  };
  // An empty file counts as damaged, not as a first run, and a line of an unknown kind is refused
  // instead of skipped.
  const Case cases[] = {
      {"empty", ""},
      {"no header", "secret " + good_secret + "\n"},
      {"no secret", "# tiltaim identity key 1\n# nothing\n"},
      {"short secret", "# tiltaim identity key 1\nsecret abcd\n"},
      {"not hexadecimal", "# tiltaim identity key 1\nsecret " + std::string(63, 'a') + "z\n"},
      {"two secrets",
       "# tiltaim identity key 1\nsecret " + good_secret + "\nsecret " + good_secret + "\n"},
      {"another line", "# tiltaim identity key 1\nsecret " + good_secret + "\npublic x\n"},
  };
  for (const Case& c : cases) {
    // Each case gets a folder of its own, so no file from an earlier case can influence the next
    // one.
    ScratchFolder folder;
    const auto path = folder / "desktop.key";
    // The mode is set to 0600 right after writing, because a file that others can read is refused
    // for that reason and the test would then meet the wrong message.
    write_text_file(path, c.text);
    ::chmod(path.c_str(), 0600);
    const auto loaded = load_or_create_identity(path, test_crypto());
    ASSERT_FALSE(loaded.ok()) << c.what;
    EXPECT_NE(loaded.message().find(path.string() + " is damaged"), std::string::npos)
        << c.what << ": " << loaded.message();
    EXPECT_NE(loaded.message().find("delete it to give this device a new identity"),
              std::string::npos);
    // Compared byte for byte, since the damaged text may be all that is left from which someone
    // could recover the key.
    EXPECT_EQ(test::read_file(path), c.text) << c.what;
  }
  ScratchFolder folder;
  const auto path = folder / "windows.key";
  write_text_file(path, "# tiltaim identity key 1\r\nsecret " + good_secret + "\r\n");
  ::chmod(path.c_str(), 0600);
  EXPECT_TRUE(load_or_create_identity(path, test_crypto()).ok()) << "Windows line ends are fine";
}

TEST(IdentityKeyFile, ALinkToTheKeyFileIsFollowedAndKept) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "keys");
  const auto target = folder / "keys" / "desktop.key";
  const auto made = load_or_create_identity(target, test_crypto());
  ASSERT_TRUE(made.ok()) << made.message();
  const auto link = folder / "desktop.key";
  // The link's target is relative, so it is resolved from the folder that holds the link and not
  // from the working directory.
  std::filesystem::create_symlink("keys/desktop.key", link);
  const auto loaded = load_or_create_identity(link, test_crypto());
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  EXPECT_FALSE(loaded->created);
  EXPECT_EQ(loaded->keys.public_key, made->keys.public_key);
  // is_symlink looks at the link itself. Had the load renamed a new file over this path, a regular
  // file would stand here and the check would fail.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// What stands at the key file's path and is not a regular file (nor a link to one) is an
// error that says what it is and what to do, and nothing is made, renamed or replaced: a
// link that leads nowhere may name a key on a drive that is not mounted, and a new identity in
// its place would undo every pairing.
TEST(IdentityKeyFile, WhatIsNotARegularFileIsAnErrorAndStaysAsItWas) {
  // Each make function receives the path where the key should be and puts the obstacle there; says
  // is a piece of the message expected for it. std::function gives the lambdas, which all have
  // different types, one member type.
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* says;
  } cases[] = {
      {"a link that leads nowhere",
       [](const std::filesystem::path& p) {
         // A symbolic link can be made without its target, and nothing creates the folder
         // "unmounted", so this one leads nowhere.
         std::filesystem::create_symlink("unmounted/desktop.key", p);
       },
       "unmounted/desktop.key, which does not exist; mount or restore the file it leads to"},
      {"a link to a link that leads nowhere",
       [](const std::filesystem::path& p) {
         // The message must name gone.key, the missing end of the chain, and not middle.key, which
         // does exist as a link.
         std::filesystem::create_symlink("gone.key", p.parent_path() / "middle.key");
         std::filesystem::create_symlink("middle.key", p);
       },
       "gone.key, which does not exist"},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
       "it is a folder, not a file"},
      {"a link to a folder",
       [](const std::filesystem::path& p) {
         std::filesystem::create_directory(p.parent_path() / "keys");
         std::filesystem::create_symlink("keys", p);
       },
       "it is a folder, not a file"},
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "it is a named pipe (FIFO)"},
      {"a link to a device",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/null", p); },
       "it is a device"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    const auto path = folder / "desktop.key";
    c.make(path);
    // symlink_status does not follow links, so a dangling link is reported as a link and not as
    // missing.
    const auto kind = std::filesystem::symlink_status(path).type();
    const auto before = names_in(folder.path());
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
    // opened the path would hang in that case instead of failing.
    const auto loaded = load_or_create_identity(path, test_crypto());
    ASSERT_FALSE(loaded.ok()) << c.what;
    EXPECT_EQ(loaded.message().rfind("cannot read this device's identity key " + path.string(), 0),
              0u)
        << c.what << ": " << loaded.message();
    EXPECT_NE(loaded.message().find(c.says), std::string::npos)
        << c.what << ": " << loaded.message();
    EXPECT_NE(loaded.message().find("to give this device a new identity"), std::string::npos)
        << c.what << ": " << loaded.message();
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << c.what;
    // The list of names also catches leftovers beside the path, such as a temporary file or a
    // renamed original, which the type check above cannot see.
    EXPECT_EQ(names_in(folder.path()), before) << c.what << ": something was made or moved";
  }
}

TEST(IdentityKeyFile, AFileOthersCanReadIsRefusedWithTheCommandThatFixesIt) {
  ScratchFolder folder;
  const auto path = folder / "desktop.key";
  // Starts from a key that loads, so the wider mode is the one thing that can cause the refusal
  // below.
  ASSERT_TRUE(load_or_create_identity(path, test_crypto()).ok());
  ::chmod(path.c_str(), 0644);
  const auto loaded = load_or_create_identity(path, test_crypto());
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.message().find("chmod 600 " + path.string()), std::string::npos);
}

TEST(IdentityKeyFile, AnUnreadableFileOrFolderIsAnError) {
  ScratchFolder folder;
  const auto dir = folder / "folder.key";
  std::filesystem::create_directory(dir);
  const auto loaded = load_or_create_identity(dir, test_crypto());
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.message().find("cannot read this device's identity key"), std::string::npos);
  const auto path = folder / "locked.key";
  // The key is valid and made before its mode is taken away; otherwise the load could fail for a
  // reason other than permission.
  ASSERT_TRUE(load_or_create_identity(path, test_crypto()).ok());
  ::chmod(path.c_str(), 0000);
  // The folder must let the unprivileged user reach the file for its mode to be what stops it.
  ::chmod(folder.path().c_str(), 0755);
  // Root ignores a file's mode bits and could read even a 0000 file, so the load runs as an
  // unprivileged user. The lambda reports through its return value, which the check below turns
  // into a test result.
  const int code = test::as_unprivileged_user([&] {
    const auto locked = load_or_create_identity(path, test_crypto());
    if (locked.ok()) return 1;
    if (locked.message().find("Permission denied") == std::string::npos) return 2;
    return 0;
  });
  EXPECT_EQ(code, 0) << "1: loaded, 2: another message";
}

}  // namespace
}  // namespace tiltaim
