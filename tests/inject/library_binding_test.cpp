// Binding by name on first use, as the Windows injector binds user32.dll, over a fake loader.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/inject/library_binding.h"

namespace tiltaim {
namespace {

// Exercises LazyLibrary and LazyFunction over a loader that touches no real library. A
// LoaderLedger says which functions each library holds and counts the loader's calls, and
// FakeLoader answers from it. Whatever name is found, the entry is fake_set_cursor_pos, which
// leaves its arguments in these two globals, so a test can see that a call got through. Each test
// declares its ledger before the library, because the loader holds a reference to it until the
// library is gone.
int g_last_x = 0, g_last_y = 0;
int fake_set_cursor_pos(int x, int y) {
  g_last_x = x;
  g_last_y = y;
  return 1;
}
using SetCursorPosFn = int (*)(int, int);

// Counts every open, find and close; a library holds the functions listed for it.
struct LoaderLedger {
  // A name without an entry cannot be opened; a name with an empty set opens but has no functions.
  std::map<std::string, std::set<std::string>> libraries;
  // opens also counts failed attempts, while open_now counts only successful opens not yet closed.
  int opens = 0, finds = 0, closes = 0, open_now = 0;
};

class FakeLoader final : public LibraryLoader {
 public:
  explicit FakeLoader(LoaderLedger& ledger) : ledger_(ledger) {}
  Result<void*> open(const std::string& library) override {
    ++ledger_.opens;
    auto it = ledger_.libraries.find(library);
    if (it == ledger_.libraries.end()) return Error{"not found"};
    ++ledger_.open_now;
    // The handle is the address of the function set itself. Map nodes do not move, so it stays
    // valid when other libraries are added.
    return static_cast<void*>(&it->second);
  }
  RawEntry find(void* library, const char* function) override {
    ++ledger_.finds;
    const auto& functions = *static_cast<std::set<std::string>*>(library);
    if (!functions.count(function)) return nullptr;
    // RawEntry only carries the pointer; it must be cast back to its real signature before it is
    // called.
    return reinterpret_cast<RawEntry>(&fake_set_cursor_pos);
  }
  void close(void*) override {
    ++ledger_.closes;
    --ledger_.open_now;
  }

 private:
  LoaderLedger& ledger_;
};

std::string failure_of(LazyFunction<SetCursorPosFn>& fn) {
  const Result<SetCursorPosFn> bound = fn.get();
  return bound ? "no error" : bound.message();
}

// The bound function; fails the test when it cannot be bound.
SetCursorPosFn bound(LazyFunction<SetCursorPosFn>& fn) {
  const Result<SetCursorPosFn> entry = fn.get();
  EXPECT_TRUE(entry) << entry.message();
  return entry ? *entry : [](int, int) { return 0; };
}

TEST(LazyLibrary, LooksUpOnFirstUseAndKeepsTheEntry) {
  LoaderLedger ledger;
  ledger.libraries["user32.dll"] = {"SetCursorPos", "mouse_event"};
  {
    LazyLibrary library(std::make_unique<FakeLoader>(ledger), "user32.dll");
    LazyFunction<SetCursorPosFn> set_cursor_pos(library, "SetCursorPos");
    EXPECT_EQ(ledger.opens, 0);  // nothing happens before the first call

    // The calls pass x = 10, 11 and 12, so 12 is left at the end, while one open and one find
    // serve all three.
    for (int i = 0; i < 3; ++i) bound(set_cursor_pos)(10 + i, 20);
    EXPECT_EQ(g_last_x, 12);
    EXPECT_EQ(g_last_y, 20);
    EXPECT_EQ(ledger.opens, 1);
    EXPECT_EQ(ledger.finds, 1);
    EXPECT_EQ(ledger.open_now, 1);
  }
  // Leaving the block destroyed the library object, which must have closed what it held.
  EXPECT_EQ(ledger.open_now, 0);
}

TEST(LazyLibrary, MissingFunctionRetainsNothingAndIsLookedUpAgain) {
  LoaderLedger ledger;
  ledger.libraries["user32.dll"] = {};
  LazyLibrary library(std::make_unique<FakeLoader>(ledger), "user32.dll");
  LazyFunction<SetCursorPosFn> set_cursor_pos(library, "SetCursorPos");

  // Each round opens, searches and closes again, so opens and finds equal the round number and
  // nothing stays open in between.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(failure_of(set_cursor_pos), "user32.dll has no function SetCursorPos");
    EXPECT_EQ(ledger.opens, attempt);
    EXPECT_EQ(ledger.finds, attempt);
    EXPECT_EQ(ledger.open_now, 0);
    EXPECT_FALSE(set_cursor_pos.bound());
    EXPECT_FALSE(library.holds_library());
  }
  // Once the function appears (a later lookup succeeds), it is bound.
  ledger.libraries["user32.dll"].insert("SetCursorPos");
  bound(set_cursor_pos)(7, 8);
  EXPECT_EQ(g_last_x, 7);
  EXPECT_TRUE(set_cursor_pos.bound());
}

TEST(LazyLibrary, MissingLibraryFailsNamingTheFunctionEveryTime) {
  LoaderLedger ledger;
  LazyLibrary library(std::make_unique<FakeLoader>(ledger), "user32.dll");
  LazyFunction<SetCursorPosFn> mouse_event(library, "mouse_event");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(failure_of(mouse_event), "user32.dll cannot be loaded (not found)");
    EXPECT_EQ(ledger.opens, attempt);
  }
  // A failed open must end the attempt before any search, as there is no handle to search in.
  EXPECT_EQ(ledger.finds, 0);
}

TEST(LazyLibrary, ABoundFunctionKeepsTheLibraryWhenAnotherIsMissing) {
  LoaderLedger ledger;
  ledger.libraries["user32.dll"] = {"SetCursorPos"};
  LazyLibrary library(std::make_unique<FakeLoader>(ledger), "user32.dll");
  LazyFunction<SetCursorPosFn> present(library, "SetCursorPos");
  LazyFunction<SetCursorPosFn> absent(library, "mouse_event");
  bound(present);
  // This failure must not close the library, because the entry bound through present still points
  // into it.
  EXPECT_EQ(failure_of(absent), "user32.dll has no function mouse_event");
  EXPECT_TRUE(library.holds_library());
  bound(present)(3, 4);
  EXPECT_EQ(g_last_x, 3);
  EXPECT_EQ(ledger.opens, 1);
  EXPECT_EQ(ledger.closes, 0);
}

}  // namespace
}  // namespace tiltaim
