#pragma once
// What the desktop calls a phone wherever a person reads it (the pairing dialog, the list of
// connected phones, the terminal): its own name, and where another phone in view has the same
// name, the first digits of its fingerprint too, so the two can be told apart. A name that is
// empty reads "a phone without a name"; a long one is shortened with an ellipsis so that it fits
// its row.

#include <cstddef>
#include <string>
#include <vector>

namespace tiltaim {

struct NamedPhone {
  std::string name;         // as it called itself, safe to show
  std::string fingerprint;  // 64 hexadecimal digits
};

// The name shortened to `max_code_points`, the last of them then an ellipsis.
std::string shortened_name(const std::string& name, std::size_t max_code_points);

// "vm", or "vm (3f2a 91bc)" when one of `in_view` reads "vm" too (shortened alike) and has
// another fingerprint.
// NOTE: `phone` may be one of `in_view`.
std::string phone_label(const NamedPhone& phone, const std::vector<NamedPhone>& in_view,
                        std::size_t max_code_points = 24);

}  // namespace tiltaim
