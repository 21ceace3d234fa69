#pragma once
// Reading the whole of a file that a person named on the command line (a script, an orientation
// replay): a regular file or a pipe. `what` names it in messages ("the script file") and
// `option` is how it is given ("--script FILE"), so that a mistake says what to give instead:
//   "/home/me/scripts: is a directory; give the script file itself (--script FILE)"
//   "/home/me/s.txt: cannot read the script file (No such file or directory)"

#include <string>
#include <string_view>

#include "core/result.h"

namespace tiltaim {

Result<std::string> read_named_file(const std::string& path, std::string_view what,
                                    std::string_view option);

}  // namespace tiltaim
