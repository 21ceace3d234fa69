/*
 * Opens a shared library on the first bind and closes it on destruction. bound_ counts successful
 * binds and decides whether a failed lookup may release the library.
 */
#include "platform/inject/library_binding.h"

#include <utility>

#include "core/mouse_injector.h"

namespace tiltaim {

LazyLibrary::LazyLibrary(std::unique_ptr<LibraryLoader> loader, std::string library)
    : loader_(std::move(loader)), library_(std::move(library)) {}

LazyLibrary::~LazyLibrary() {
  if (handle_) loader_->close(handle_);
}

RawEntry LazyLibrary::bind(const char* function) {
  if (!handle_) {
    std::string error;
    handle_ = loader_->open(library_, error);
    if (!handle_) throw NotSupportedError(function, library_ + " cannot be loaded (" + error + ")");
  }
  if (RawEntry entry = loader_->find(handle_, function)) {
    ++bound_;
    return entry;
  }
  // No entry point has been handed out yet, so closing is harmless and the next bind opens the
  // library afresh.
  if (bound_ == 0) {
    loader_->close(handle_);
    handle_ = nullptr;
  }
  throw NotSupportedError(function, library_ + " has no function " + function);
}

}  // namespace tiltaim
