#pragma once
// The page's files served compressed where a browser takes gzip: a request for `name` is answered
// from `name.gz` beside it, when that exists, with Content-Encoding: gzip (the page's wasm, script
// and font shrink from about 3.2 MB to 1.1 MB, a second or more of a phone's first load over a
// busy Wi-Fi). The .gz files are made when the page is built, never at run time.
// Works as libwebsockets' file operations: open looks for the .gz first, every other operation is
// the platform's own on the file opened. Requests without gzip, and files without a .gz, get the
// file as it is.

#include <libwebsockets.h>

namespace tiltaim {

struct PrecompressedFiles {
  // Makes the context open files through these operations from now on.
  // NOTE: this struct must outlive the context and stay where it is (the context points at it).
  void install(lws_context* context);

  // First, so that libwebsockets' pointer to the operations is a pointer to this struct.
  lws_plat_file_ops ops{};
  const lws_plat_file_ops* platform = nullptr;
};

}  // namespace tiltaim
