/*
 * Opens a shared library when the first function is requested and keeps it open once at least one
 * lookup has succeeded.
 */
#include "platform/inject/library_binding.h"

#include <utility>

namespace tiltaim {

LazyLibrary::LazyLibrary(std::unique_ptr<LibraryLoader> loader, std::string library)
    : loader_(std::move(loader)), library_(std::move(library)) {}

LazyLibrary::~LazyLibrary() {
  if (handle_) loader_->close(handle_);
}

Result<RawEntry> LazyLibrary::bind(const char* function) {
  if (!handle_) {
    Result<void*> opened = loader_->open(library_);
    if (!opened) return Error{library_ + " cannot be loaded (" + opened.error().message + ")"};
    handle_ = *opened;
  }
  if (RawEntry entry = loader_->find(handle_, function)) {
    ++bound_;
    return entry;
  }
  // Nothing bound yet means no entry point depends on the handle, so it can be closed; the next
  // bind() opens the library again.
  if (bound_ == 0) {
    loader_->close(handle_);
    handle_ = nullptr;
  }
  return Error{library_ + " has no function " + function};
}

}  // namespace tiltaim
