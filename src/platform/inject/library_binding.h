#pragma once
// Binding of functions in a shared library by name, on first use, as the Windows injector binds
// SetCursorPos and mouse_event in user32.dll. Platform-neutral: the system's loader is behind
// LibraryLoader, so the binding rules are the same (and testable) everywhere:
//   - a function is looked up the first time it is needed, and the entry point found is kept
//     for the life of the binding, so every later call is a single direct call;
//   - a failed lookup keeps nothing (the library is released again unless another function of
//     it is bound), so the next call looks it up again;
//   - a failure is an error naming the library and, for a missing function, the function.

#include <memory>
#include <string>

#include "core/result.h"

namespace tiltaim {

// The generic function pointer type that entry points travel as; cast to the real type.
using RawEntry = void (*)();

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // An opaque handle of the loaded library (never nullptr), or the system's reason.
  virtual Result<void*> open(const std::string& library) = 0;
  // The entry point of `function`, or nullptr.
  virtual RawEntry find(void* library, const char* function) = 0;
  virtual void close(void* library) = 0;
};

class LazyLibrary {
 public:
  LazyLibrary(std::unique_ptr<LibraryLoader> loader, std::string library);
  // Releases the library if it is held; entry points bound from it must not be called after.
  ~LazyLibrary();
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Looks `function` up now. Each success counts as one binding that holds the library.
  Result<RawEntry> bind(const char* function);
  bool holds_library() const { return handle_ != nullptr; }

 private:
  std::unique_ptr<LibraryLoader> loader_;
  std::string library_;
  void* handle_ = nullptr;
  int bound_ = 0;
};

// One function of a LazyLibrary with its real type `Fn`, bound on first get().
template <class Fn>
class LazyFunction {
 public:
  // NOTE: `library` must outlive this object.
  LazyFunction(LazyLibrary& library, const char* name) : library_(library), name_(name) {}

  Result<Fn> get() {
    if (!entry_) {
      Result<RawEntry> bound = library_.bind(name_);
      if (!bound) return bound.error();
      entry_ = reinterpret_cast<Fn>(*bound);
    }
    return entry_;
  }
  bool bound() const { return entry_ != nullptr; }

 private:
  LazyLibrary& library_;
  const char* name_;
  Fn entry_ = nullptr;
};

}  // namespace tiltaim
