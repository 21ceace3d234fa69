// Kills a process in the middle of saving, over and over, and checks that the file is always
// one complete save: never torn, never unreadable.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "crash_generation.h"
#include "platform/prefs/file_preferences.h"
#include "scratch_folder.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the child
// gets the same environment.
extern char** environ;

namespace tiltaim {
namespace {

namespace fs = std::filesystem;

// A running crash writer; killed with SIGKILL at the latest when this goes.
class Writer {
 public:
  // Starts the helper with its stdout on a pipe. A constructor cannot return failure, so a failed
  // pipe or spawn leaves pid_ at -1 and shows up as wait_ready() returning false.
  Writer(const fs::path& file, int id) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order added: the pipe's write end becomes its stdout,
    // then it drops the read end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string path = file.string();
    const std::string id_text = std::to_string(id);
    // posix_spawn wants non-const pointers and a closing null. They point into path and id_text,
    // which therefore have to live until the call.
    std::vector<char*> argv = {const_cast<char*>(TILTAIM_PREFS_CRASH_WRITER),
                               const_cast<char*>(path.c_str()), const_cast<char*>(id_text.c_str()),
                               nullptr};
    // The pid is unspecified after a failed spawn, so it is reset to the value the other methods
    // test for.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ready_fd_ = fds[0];
  }
  ~Writer() {
    kill();
    if (ready_fd_ >= 0) ::close(ready_fd_);
  }
  // A copy would kill the same process and close the same descriptor twice.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // True once the writer has loaded the file and is about to start saving.
  bool wait_ready() {
    if (pid_ <= 0) return false;
    pollfd p{ready_fd_, POLLIN, 0};
    char byte = 0;
    // The parent has closed its write end, so if the child dies early, poll wakes on the hang-up
    // and read returns 0. That gives false at once instead of after 10 s.
    return ::poll(&p, 1, 10'000) == 1 && ::read(ready_fd_, &byte, 1) == 1;
  }

  // True when the writer was still running, so the kill really interrupted it.
  bool kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    // Waiting reaps the child and makes sure it is gone, so the file no longer changes once this
    // returns.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Makes a second call, such as the destructor's, do nothing; the system may have given the old
    // pid to another process.
    pid_ = -1;
    // A writer that had already exited by itself gives a normal exit status here, hence false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int ready_fd_ = -1;
};

struct Loaded {
  int writer = -1;
  int generation = -1;
  std::string problem;  // empty when the file is one complete generation
};

Loaded load_and_check(const fs::path& file) {
  Loaded loaded;
  if (!fs::exists(file)) {
    loaded.generation = 0;
    return loaded;
  }
  LogCapture log;
  const auto opened = FilePreferences::open({.path = file});
  if (!opened || log.errors() != 0) {
    loaded.problem = "the file did not load: " + (opened ? log.lines()[0].text : opened.message());
    return loaded;
  }
  const FilePreferences& prefs = **opened;
  loaded.writer = prefs.get_int("writer", -1);
  loaded.generation = prefs.get_int("generation", -1);
  loaded.problem = crash_test::check_generation(prefs, loaded.writer, loaded.generation);
  if (loaded.problem.empty() && prefs.key_count() != crash_test::keys_of(loaded.generation)) {
    loaded.problem = "wrong number of keys";
  }
  return loaded;
}

// The seed of a case's kill times: $TILTAIM_TEST_SEED when set (to replay a failure), else a
// fresh one; printed either way, and named in every failure through the trace.
std::uint32_t kill_time_seed() {
  const char* given = std::getenv("TILTAIM_TEST_SEED");
  const std::uint32_t seed =
      given ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::cout << "kill times seeded with " << seed << " (replay: TILTAIM_TEST_SEED=" << seed << ")\n";
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

TEST(PreferencesCrashSafety, KilledWriterLeavesTheOldOrTheNewFileInFull) {
  ScratchFolder folder;
  const fs::path file = folder / "desktop.prefs";
  constexpr int kTrials = 200;
  const std::uint32_t seed = kill_time_seed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 20'000);

  int trials = 0;
  int killed_mid_save = 0;
  int previous_generation = 0;
  while (trials < kTrials) {
    {
      Writer writer(file, 1);
      ASSERT_TRUE(writer.wait_ready()) << "the crash writer did not start";
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
      ASSERT_TRUE(writer.kill()) << "the writer ended before it was killed";
    }
    ++trials;
    if (fs::exists(temporary_path_for(file))) ++killed_mid_save;

    const Loaded loaded = load_and_check(file);
    ASSERT_EQ(loaded.problem, "") << "trial " << trials << ", generation " << loaded.generation;
    ASSERT_GE(loaded.generation, previous_generation) << "a complete save was lost";
    ASSERT_FALSE(fs::exists(corrupt_path_for(file)));
    previous_generation = loaded.generation;
  }
  RecordProperty("trials", trials);
  RecordProperty("kills_during_a_save", killed_mid_save);
  RecordProperty("generations_saved", previous_generation);
  // How far a writer gets before its kill depends on how busy the machine is, so these only ask
  // that both kinds of kill happened at all.
  EXPECT_GT(killed_mid_save, 0) << "no kill landed inside a save; the test proved nothing";
  EXPECT_GT(previous_generation, 0) << "no save ever finished; the test proved nothing";
}

TEST(PreferencesCrashSafety, TwoWritersOnOneFileNeverTearIt) {
  ScratchFolder folder;
  const fs::path file = folder / "desktop.prefs";
  constexpr int kTrials = 60;
  const std::uint32_t seed = kill_time_seed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(2'000, 30'000);

  int trials = 0;
  while (trials < kTrials) {
    {
      Writer first(file, 1);
      Writer second(file, 2);
      ASSERT_TRUE(first.wait_ready());
      ASSERT_TRUE(second.wait_ready());
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
      first.kill();
      second.kill();
    }
    ++trials;
    const Loaded loaded = load_and_check(file);
    ASSERT_EQ(loaded.problem, "") << "trial " << trials;
    ASSERT_FALSE(fs::exists(corrupt_path_for(file)));
  }
}

}  // namespace
}  // namespace tiltaim
