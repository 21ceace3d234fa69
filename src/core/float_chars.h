#pragma once
// Floating-point std::from_chars and std::to_chars where the standard library has them, and a
// stand-in with the same contract where it does not: the libc++ that the WebAssembly toolchain
// ships (version 13) declares neither for float or double. The stand-in reads exactly what
// from_chars reads in its general format (an optional '-', digits with an optional point, an
// optional exponent, or "inf", "infinity", "nan" in any case; no leading space, no '+', no hex)
// and writes a text that reads back to the same value.

#include <cctype>
#include <charconv>
#include <concepts>
#include <system_error>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tiltaim {

namespace float_chars_fallback {

inline bool starts_with_word(const char* first, const char* last, const char* word) {
  for (; *word; ++word, ++first) {
    if (first == last || std::tolower(static_cast<unsigned char>(*first)) != *word) return false;
  }
  return true;
}

// The length of the longest prefix of [first, last) that from_chars would read, or 0.
inline std::size_t readable_length(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (starts_with_word(p, last, "infinity")) return p + 8 - first;
  if (starts_with_word(p, last, "inf")) return p + 3 - first;
  if (starts_with_word(p, last, "nan")) {
    p += 3;
    // "nan(chars)" as strtod reads it; without the closing parenthesis only "nan" counts.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    return p - first;
  }
  const char* digits = p;
  while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
  bool any_digit = p != digits;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    any_digit = any_digit || p != fraction;
  }
  if (!any_digit) return 0;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* exponent = q;
    while (q != last && std::isdigit(static_cast<unsigned char>(*q))) ++q;
    if (q != exponent) p = q;
  }
  return p - first;
}

template <std::floating_point T>
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
  const std::size_t length = readable_length(first, last);
  if (length == 0) return {first, std::errc::invalid_argument};
  // strtod wants a terminated text; a number longer than this is no number a person wrote.
  char buffer[512];
  if (length >= sizeof buffer) return {first, std::errc::invalid_argument};
  std::memcpy(buffer, first, length);
  buffer[length] = '\0';
  errno = 0;
  char* end = nullptr;
  T parsed;
  if constexpr (std::same_as<T, float>) {
    parsed = std::strtof(buffer, &end);
  } else if constexpr (std::same_as<T, double>) {
    parsed = std::strtod(buffer, &end);
  } else {
    parsed = std::strtold(buffer, &end);
  }
  if (errno == ERANGE && (std::isinf(parsed) || parsed == T(0))) {
    return {first + length, std::errc::result_out_of_range};
  }
  value = parsed;
  return {first + length, std::errc()};
}

template <std::floating_point T>
std::to_chars_result to_chars(char* first, char* last, T value) {
  if (std::isnan(value)) {
    const char* text = std::signbit(value) ? "-nan" : "nan";
    const std::size_t n = std::strlen(text);
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc()};
  }
  // The fewest significant digits that read back to the same value, as to_chars gives.
  constexpr int max_digits = std::same_as<T, float> ? 9 : 17;
  char buffer[64];
  int written = 0;
  for (int digits = 1; digits <= max_digits; ++digits) {
    written = std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (std::same_as<T, float> ? std::strtof(buffer, nullptr) == value
                               : std::strtod(buffer, nullptr) == value) {
      break;
    }
  }
  if (written < 0 || static_cast<std::size_t>(last - first) < static_cast<std::size_t>(written)) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, buffer, static_cast<std::size_t>(written));
  return {first + written, std::errc()};
}

}  // namespace float_chars_fallback

#if defined(__cpp_lib_to_chars)

template <std::floating_point T>
std::from_chars_result float_from_chars(const char* first, const char* last, T& value) {
  return std::from_chars(first, last, value);
}

template <std::floating_point T>
std::to_chars_result float_to_chars(char* first, char* last, T value) {
  return std::to_chars(first, last, value);
}

#else

template <std::floating_point T>
std::from_chars_result float_from_chars(const char* first, const char* last, T& value) {
  return float_chars_fallback::from_chars(first, last, value);
}

template <std::floating_point T>
std::to_chars_result float_to_chars(char* first, char* last, T value) {
  return float_chars_fallback::to_chars(first, last, value);
}

#endif

}  // namespace tiltaim
