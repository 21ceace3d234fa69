#pragma once
// Numbers as a person writes them on the command line, in a script, in an operation's argument
// or in a clip file: the whole text is the number, with nothing before or after it. Decimals
// may carry a sign and an exponent ("0.05", "+2", "-1e-3") and must be finite; "inf", "nan"
// and hexadecimal are not numbers here. Integers are plain decimal digits with an optional '-'.
// Each call answers nullopt for anything else; the caller says what was expected.

#include <charconv>
#include <cmath>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/float_chars.h"

namespace tiltaim {

template <std::floating_point T = double>
std::optional<T> decimal_from_text(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes no '+', which people write for a positive number.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  T value{};
  const auto [end, ec] = float_from_chars(first, last, value);
  if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

template <std::integral T = int>
std::optional<T> integer_from_text(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tiltaim
