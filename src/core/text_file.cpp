#include "core/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/utf8_path.h"

namespace tiltaim {

Result<std::string> read_named_file(const std::string& path, std::string_view what,
                                    std::string_view option) {
  // A folder opens and reads as empty here: said plainly instead of as an empty file.
  std::error_code ec;
  if (std::filesystem::is_directory(path_from_utf8(path), ec))
    return Error{path + ": is a directory; give " + std::string(what) + " itself (" +
                 std::string(option) + ")"};
  std::ifstream in(path_from_utf8(path), std::ios::binary);
  if (!in)
    return Error{path + ": cannot read " + std::string(what) + " (" + std::strerror(errno) + ")"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{path + ": reading " + std::string(what) + " failed"};
  return text.str();
}

}  // namespace tiltaim
