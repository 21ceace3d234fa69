#include "core/net/phone_label.h"

#include "core/utf8.h"

namespace tiltaim {

std::string shortened_name(const std::string& name, std::size_t max_code_points) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < name.size(); ++count) {
    const std::size_t next = at + code_point_at(name, at).length;
    // The last code point that fits gives way to the ellipsis when more follow it.
    if (count + 1 == max_code_points && next < name.size()) return name.substr(0, at) + "\u2026";
    at = next;
  }
  return name;
}

std::string phone_label(const NamedPhone& phone, const std::vector<NamedPhone>& in_view,
                        std::size_t max_code_points) {
  const auto shown = [&](const NamedPhone& p) {
    return p.name.empty() ? std::string("a phone without a name")
                          : shortened_name(p.name, max_code_points);
  };
  std::string label = shown(phone);
  // Names that read alike once shortened collide as much as equal ones.
  for (const NamedPhone& other : in_view)
    if (other.fingerprint != phone.fingerprint && shown(other) == label) {
      // Two groups of four digits tell phones apart at a glance; the whole short fingerprint
      // ("3f2a 91bc 0d4e 7a10") is for comparing keys.
      const std::string digits = phone.fingerprint.substr(0, 8);
      label += " (" + digits.substr(0, 4) + " " + digits.substr(4) + ")";
      break;
    }
  return label;
}

}  // namespace tiltaim
