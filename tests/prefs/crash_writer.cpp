// Test helper: prefs_crash_writer FILE WRITER_ID
// Continues from the generation stored in FILE, writes one byte to stdout once loaded, then
// saves generation after generation until it is killed (or 30 s have passed, so a helper
// orphaned by a crashed test does not run forever).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "crash_generation.h"
#include "platform/prefs/file_preferences.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: prefs_crash_writer FILE WRITER_ID\n");
    return 2;
  }
  const int writer = std::atoi(argv[2]);
  auto opened = tiltaim::FilePreferences::open({.path = argv[1]});
  if (!opened) {
    std::fprintf(stderr, "prefs_crash_writer: %s\n", opened.error().message.c_str());
    return 2;
  }
  tiltaim::FilePreferences& prefs = **opened;
  int generation = prefs.get_int("generation", 0);
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 1;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    tiltaim::crash_test::write_generation(prefs, writer, ++generation);
    prefs.flush();
  }
  return 0;
}
