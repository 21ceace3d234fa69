#include "platform/websocket/precompressed_files.h"

#include <string>

namespace tiltaim {
namespace {

lws_fop_fd_t open_preferring_gzip(const lws_plat_file_ops* fops, const char* filename,
                                  const char* vpath, lws_fop_flags_t* flags) {
  const auto* self = reinterpret_cast<const PrecompressedFiles*>(fops);
  const lws_plat_file_ops* platform = self->platform;
  if (*flags & LWS_FOP_FLAG_COMPR_ACCEPTABLE_GZIP) {
    const std::string compressed = std::string(filename) + ".gz";
    lws_fop_flags_t compressed_flags = *flags;
    if (lws_fop_fd_t fd =
            platform->LWS_FOP_OPEN(platform, compressed.c_str(), vpath, &compressed_flags)) {
      // Both the flags the caller reads back and the file's own copy, which decides the header.
      *flags = compressed_flags | LWS_FOP_FLAG_COMPR_IS_GZIP;
      fd->flags = *flags;
      return fd;
    }
  }
  return platform->LWS_FOP_OPEN(platform, filename, vpath, flags);
}

}  // namespace

void PrecompressedFiles::install(lws_context* context) {
  platform = lws_get_fops(context);
  ops = *platform;
  ops.LWS_FOP_OPEN = open_preferring_gzip;
  // Only the head of the list is replaced; the platform's operations stay next in line.
  ops.next = platform->next;
  lws_set_fops(context, &ops);
}

}  // namespace tiltaim
