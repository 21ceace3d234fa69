// The command line's pairing options on a desktop's trusted list: --print-fingerprint,
// --list-trusted and --forget print or change it and end the program; --trust and --trust-file
// add devices for this run only; an unreadable or malformed trust file is an error naming it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/trust_commands.h"
#include "core/net/fingerprint.h"
#include "platform/prefs/memory_preferences.h"
#include "support/process.h"
#include "support/test_crypto.h"

namespace tiltaim {
namespace {

class TrustCommands : public ::testing::Test {
 protected:
  TrustCommands() { options_.role = BuildRole::Desktop; }

  // Runs the command of options_, returning its exit code (or -1: none) and its output.
  std::pair<int, std::string> run() {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    const auto code =
        run_trust_command(options_, test::test_crypto(), identity_.public_key, trusted_, out);
    std::fclose(out);
    std::string printed(text, size);
    std::free(text);
    return {code.value_or(-1), printed};
  }

  MemoryPreferences prefs_;
  TrustedDevices trusted_{prefs_, TrustedList::Phones, [] { return "2026-01-02T03:04:05Z"; }};
  KeyPair identity_ = test::test_crypto().generate_key_pair();
  Options options_;
  const std::string ann_ = std::string(64, 'a');
  const std::string bob_ = std::string(64, 'b');
};

TEST_F(TrustCommands, PrintListAndForget) {
  EXPECT_EQ(run().first, -1) << "no pairing option: the program runs";
  options_.print_fingerprint = true;
  EXPECT_EQ(run(), (std::pair<int, std::string>{
                       0, fingerprint_of(test::test_crypto(), identity_.public_key) + "\n"}));
  options_.print_fingerprint = false;

  trusted_.remember("Ann's phone", ann_);
  trusted_.remember("Bob's phone", bob_);
  options_.list_trusted = true;
  auto [code, listed] = run();
  EXPECT_EQ(code, 0);
  EXPECT_NE(listed.find("trusted phones (2)"), std::string::npos) << listed;
  EXPECT_NE(listed.find(ann_ + "  2026-01-02T03:04:05Z  Ann's phone"), std::string::npos) << listed;
  options_.list_trusted = false;

  // By name, by fingerprint, an unknown one (exit 1, saying how to list them).
  const struct {
    std::string which;
    int code;
    const char* says;
  } cases[] = {{"Ann's phone", 0, "forgot 1 phone"},
               {bob_, 0, "forgot 1 phone"},
               {"Carl's phone", 1, "--list-trusted shows them"}};
  for (const auto& c : cases) {
    options_.forget = c.which;
    auto [forget_code, said] = run();
    EXPECT_EQ(forget_code, c.code) << c.which;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  EXPECT_TRUE(trusted_.entries().empty());
  EXPECT_EQ(trusted_.check("Ann's phone", ann_), TrustVerdict::Unknown) << "asks again";
}

// Two phones of one name: --forget with the name forgets neither and lists both by fingerprint;
// the first digits of one fingerprint forget that one alone.
TEST_F(TrustCommands, ForgetAskForAFingerprintWhenSeveralMatch) {
  const std::string other = "ab" + std::string(62, 'c');
  trusted_.remember("vm", ann_);
  trusted_.remember("vm", other);
  for (const std::string& which : {std::string("vm"), std::string("a")}) {
    options_.forget = which;
    auto [code, said] = run();
    if (which == "vm") {
      EXPECT_EQ(code, 1);
      EXPECT_NE(said.find("2 trusted phones match \"vm\"; nothing was forgotten"),
                std::string::npos)
          << said;
      EXPECT_NE(said.find(short_fingerprint(ann_) + "  vm"), std::string::npos) << said;
      EXPECT_NE(said.find(short_fingerprint(other) + "  vm"), std::string::npos) << said;
    } else {
      EXPECT_EQ(code, 1) << "one digit names nothing: " << said;
    }
    EXPECT_EQ(trusted_.entries().size(), 2u);
  }
  options_.forget = "aaaa aaaa";  // as --list-trusted and the dialog group them
  EXPECT_EQ(run().first, 0);
  ASSERT_EQ(trusted_.entries().size(), 1u);
  EXPECT_EQ(trusted_.entries()[0].fingerprint, other);
}

TEST_F(TrustCommands, TrustForThisRunIsNeverStored) {
  test::TempDir dir;
  options_.trust = {ann_};
  options_.trust_files = {dir.write("phones.txt", "# lab phones\n" + bob_ + " Bob's phone\n")};
  ASSERT_TRUE(trust_from_command_line(options_, trusted_));
  EXPECT_EQ(trusted_.check("", ann_), TrustVerdict::Trusted);
  EXPECT_EQ(trusted_.check("Bob's phone", bob_), TrustVerdict::Trusted);
  EXPECT_EQ(prefs_.get_string(trusted_.key(), ""), "") << "nothing stored";

  options_.trust_files = {dir.write("bad.txt", bob_ + "\nnot-a-fingerprint\n")};
  const VoidResult bad = trust_from_command_line(options_, trusted_);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("bad.txt"), std::string::npos) << bad.error().message;
  EXPECT_NE(bad.error().message.find("line 2"), std::string::npos) << bad.error().message;
}

// A --trust-file is read only when it is a regular file or a link to one: anything else is an
// error naming it and saying what it is (a folder would otherwise read as empty and trust no
// one without a word, a FIFO would wait for a writer), and a dangling link says where it leads.
TEST_F(TrustCommands, ATrustFileThatIsNotAFileIsAnErrorThatSaysWhatItIs) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  dir.write("phones.txt", bob_ + " Bob's phone\n");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("phones.txt", dir / "link.txt");
  fs::create_symlink("gone.txt", dir / "dangling.txt");
  fs::create_symlink("/dev/null", dir / "device");
  fs::create_symlink("folder", dir / "link-to-folder");
  const struct {
    const char* name;
    const char* says;  // empty: read, and Bob is trusted
  } cases[] = {
      {"phones.txt", ""},
      {"link.txt", ""},
      {"missing.txt", "it does not exist; check the path"},
      {"folder", "it is a folder, not a file; give a file with one"},
      {"link-to-folder", "it is a folder, not a file"},
      {"pipe", "it is a named pipe (FIFO), not a file"},
      {"device", "it is a device, not a file"},
      {"dangling.txt", "it is a symbolic link to gone.txt, which does not exist; mend the link"},
  };
  for (const auto& c : cases) {
    MemoryPreferences prefs;
    TrustedDevices trusted(prefs, TrustedList::Phones);
    options_.trust_files = {(dir / c.name).string()};
    const VoidResult result = trust_from_command_line(options_, trusted);
    if (std::string(c.says).empty()) {
      ASSERT_TRUE(result) << c.name << ": " << result.error().message;
      EXPECT_EQ(trusted.check("Bob's phone", bob_), TrustVerdict::Trusted) << c.name;
      continue;
    }
    ASSERT_FALSE(result) << c.name;
    const std::string& said = result.error().message;
    EXPECT_EQ(said.rfind("cannot read --trust-file " + (dir / c.name).string() + ": ", 0), 0u)
        << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
    EXPECT_TRUE(trusted.entries().empty()) << c.name;
  }
}

}  // namespace
}  // namespace tiltaim
