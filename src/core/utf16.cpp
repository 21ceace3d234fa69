#include "core/utf16.h"

#include "core/utf8.h"

namespace tiltaim {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_unit(std::vector<std::uint8_t>& out, std::uint16_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

void append_utf16(std::vector<std::uint8_t>& out, char32_t cp) {
  if (cp < 0x10000) {
    append_unit(out, static_cast<std::uint16_t>(cp));
    return;
  }
  const char32_t v = cp - 0x10000;
  append_unit(out, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
  append_unit(out, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
}

// The well-formed UTF-8 table: for each lead byte, the sequence length and the allowed range
// of the second byte (narrower than 80..BF where overlongs, surrogates or values past U+10FFFF
// would otherwise slip through). Length 0 marks a byte that never starts a sequence.
struct LeadRule {
  int length;
  std::uint8_t second_min;
  std::uint8_t second_max;
};

LeadRule lead_rule(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::vector<std::uint8_t> encode_utf16le(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size() * 2);
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<std::uint8_t>(utf8[i]);
    if (b0 < 0x80) {
      append_utf16(out, b0);
      ++i;
      continue;
    }
    const LeadRule rule = lead_rule(b0);
    if (rule.length == 0) {
      append_utf16(out, kReplacement);
      ++i;
      continue;
    }
    char32_t cp = b0 & (0xFF >> (rule.length + 1));
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 1; k < rule.length; ++k, ++j) {
      const std::uint8_t lo = k == 1 ? rule.second_min : 0x80;
      const std::uint8_t hi = k == 1 ? rule.second_max : 0xBF;
      if (j >= utf8.size()) {
        complete = false;
        break;
      }
      const auto b = static_cast<std::uint8_t>(utf8[j]);
      if (b < lo || b > hi) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    // A broken sequence is replaced as a whole up to the first byte that does not fit, which
    // then starts afresh (it may be a valid lead or plain ASCII).
    append_utf16(out, complete ? cp : kReplacement);
    i = j;
  }
  return out;
}

std::string decode_utf16le(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unit_at = [&](std::size_t u) {
    return static_cast<char16_t>(bytes[2 * u] | (bytes[2 * u + 1] << 8));
  };
  for (std::size_t u = 0; u < units; ++u) {
    const char16_t c = unit_at(u);
    if (c >= 0xD800 && c <= 0xDBFF && u + 1 < units) {
      const char16_t low = unit_at(u + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        ++u;
        continue;
      }
    }
    append_utf8(out, (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : char32_t(c));
  }
  if (bytes.size() % 2 != 0) append_utf8(out, kReplacement);
  return out;
}

}  // namespace tiltaim
