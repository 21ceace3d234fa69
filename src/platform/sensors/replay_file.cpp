#include "platform/sensors/replay_file.h"

#include <cmath>

#include "core/number_text.h"
#include "core/text_file.h"
#include "platform/sensors/pointing_rotation.h"

namespace tiltaim {
namespace {

// The views point into the caller's text and must not outlive it. '\r' counts as a blank, so CRLF
// files parse too.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A finite decimal number filling the whole word.
template <class T>
bool parse_number(std::string_view word, T& out) {
  const std::optional<T> number = decimal_from_text<T>(word);
  if (number) out = *number;
  return number.has_value();
}

std::string quoted(std::string_view word) {
  std::string text;
  text.reserve(word.size() + 2);
  text.append(1, '"').append(word).append(1, '"');
  return text;
}

// Parses one non-empty line.
Result<ReplayKey> parse_line(const std::vector<std::string_view>& words) {
  ReplayKey key;
  if (!parse_number(words[0], key.time_s))
    return Error{"the time " + quoted(words[0]) + " is not a finite number of seconds"};
  const bool quaternion = words.size() > 1 && words[1] == "q";
  const size_t first = quaternion ? 2 : 1;
  const size_t expected = quaternion ? 6 : 4;
  if (words.size() != expected)
    return Error{quaternion ? "expected SECONDS q x y z w (four numbers after q)"
                            : "expected SECONDS yaw pitch roll (degrees) or SECONDS q x y z w"};
  float v[4] = {};
  for (size_t i = first; i < words.size(); ++i)
    if (!parse_number(words[i], v[i - first]))
      return Error{quoted(words[i]) + " is not a finite number"};
  if (!quaternion) {
    key.orientation = pointing_rotation(v[0], v[1], v[2]);
    return key;
  }
  const Quat q{v[0], v[1], v[2], v[3]};
  if (dot(q, q) < 1e-12f) return Error{"the quaternion is zero; give a rotation such as 0 0 0 1"};
  key.orientation = normalised(q);
  return key;
}

}  // namespace

Result<std::vector<ReplayKey>> parse_replay(std::string_view text, std::string_view name) {
  std::vector<ReplayKey> keys;
  int line_number = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const auto words = split_words(line);
    if (words.empty()) continue;
    Result<ReplayKey> key = parse_line(words);
    if (key && !keys.empty() && key->time_s < keys.back().time_s)
      key = Error{"the time goes back (lines must be in time order)"};
    if (!key)
      return key.error().with_context(std::string(name) + ":" + std::to_string(line_number) + ": ");
    keys.push_back(*key);
  }
  if (keys.empty())
    return Error{std::string(name) +
                 ": no orientation lines (write SECONDS yaw pitch roll or SECONDS q x y z w)"};
  return keys;
}

Result<std::vector<ReplayKey>> load_replay_file(const std::string& path) {
  const Result<std::string> text =
      read_named_file(path, "the replay file", "--orientation replay:FILE");
  if (!text) return text.error();
  return parse_replay(*text, path);
}

}  // namespace tiltaim
