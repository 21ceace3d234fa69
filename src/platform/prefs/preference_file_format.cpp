/*
 * Turns a preference table into text and back. Writing visits each entry with a writer that puts
 * out the kind word, the quoted key and the value. Reading cuts the text into lines, checks the
 * header, and passes each entry line to a reader that consumes it from the left, field by field.
 * The first bad line ends the parse with its number, and the partly filled table is dropped. Each
 * escape the writer produces must stay known to the reader, or saved files stop loading.
 */
#include "platform/prefs/preference_file_format.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <system_error>
#include <type_traits>

#include "core/float_chars.h"

namespace tiltaim {
namespace {

// Builds a message without chains of operator+ (which also trip a false -Wrestrict in GCC 12).
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) out += p;
  return out;
}

// Escaping newlines keeps an entry on one line, which the parser relies on because it splits at
// '\n' before it looks at quotes.
void append_quoted(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
    // control characters below; as unsigned it is 195 and is copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\x";
          // High digit first: byte 0x1b becomes \x1b, from hex[1] and hex[11].
          out += hex[byte >> 4];
          out += hex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_float(std::string& out, float value) {
  // to_chars prints "inf", "-inf", "nan" and "-nan", which from_chars reads back.
  char buffer[64];
  const auto result = float_to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars adds no terminating zero, so the length comes from the returned pointer.
  out.append(buffer, result.ptr);
}

// std::visit picks the overload by the stored type. The kind word keeps that type in the file, so
// a float whose digits look like an integer still loads as a float. Holds references only, so it
// must not outlive the entry.
struct EntryWriter {
  std::string& out;
  const std::string& key;
  void operator()(int v) const {
    start("int ");
    out += std::to_string(v);
  }
  void operator()(float v) const {
    start("float ");
    append_float(out, v);
  }
  void operator()(const std::string& v) const {
    start("text ");
    append_quoted(out, v);
  }
  void start(std::string_view kind) const {
    out += kind;
    append_quoted(out, key);
    out += ' ';
  }
};

// Reads one line of the file; `error` holds what is wrong when a read fails.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  bool at_end() const { return rest_.empty(); }
  const std::string& error() const { return error_; }

  // Without a blank left, find_first_of gives npos and substr takes the whole rest. A line that
  // starts with a blank gives an empty word, so indented entries are refused as an unknown kind.
  std::string_view word() {
    const auto end = rest_.find_first_of(" \t");
    const std::string_view w = rest_.substr(0, end);
    rest_.remove_prefix(w.size());
    return w;
  }

  // The separator before the next field: one or more spaces or tabs, then something.
  bool separator(std::string_view before_what) {
    // The blanks are skipped first, so a line ending in spaces is reported as ended, not as
    // lacking a space.
    const std::size_t blanks = skip_blanks();
    if (rest_.empty()) return fail(join({"the line ends before ", before_what}));
    if (blanks == 0) return fail(join({"expected a space before ", before_what}));
    return true;
  }

  std::size_t skip_blanks() {
    // When only blanks remain, find_first_not_of gives npos; min turns that into the full length,
    // since remove_prefix must not go past the end.
    const std::size_t n = std::min(rest_.find_first_not_of(" \t"), rest_.size());
    rest_.remove_prefix(n);
    return n;
  }

  // Appends the unescaped text to `out`, so callers pass an empty string. On failure `out` may
  // hold part of the text and must not be used.
  bool quoted(std::string& out, std::string_view what) {
    if (rest_.empty() || rest_.front() != '"') return fail(join({what, " must be quoted"}));
    std::size_t i = 1;
    while (i < rest_.size()) {
      const char c = rest_[i++];
      if (c == '"') {
        rest_.remove_prefix(i);
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the loop and is reported as a missing closing
      // quote.
      if (i >= rest_.size()) break;
      const char e = rest_[i++];
      switch (e) {
        case '\\':
        case '"':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'x': {
          unsigned value = 0;
          const char* first = rest_.data() + i;
          // The view has no terminating zero, so the range is cut at its end.
          const char* last = first + std::min<std::size_t>(2, rest_.size() - i);
          const auto r = std::from_chars(first, last, value, 16);
          // The pointer check demands both digits: \x41 gives 'A', while \x4" stops after one
          // digit and fails.
          if (r.ec != std::errc{} || r.ptr != first + 2) {
            return fail(join({"bad escape in ", what, ": \\x needs two hex digits"}));
          }
          out += static_cast<char>(value);
          i += 2;
          break;
        }
        default:
          return fail(join({"bad escape \\", std::string_view(&e, 1), " in ", what}));
      }
    }
    return fail(join({what, " has no closing quote"}));
  }

  template <class Number>
  bool number(Number& out, std::string_view kind) {
    const std::string_view w = word();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<Number>) {
      r = float_from_chars(w.data(), w.data() + w.size(), out);
    } else {
      r = std::from_chars(w.data(), w.data() + w.size(), out);
    }
    // Tested before the general check so that a number too big for its type gets its own message.
    if (r.ec == std::errc::result_out_of_range) {
      return fail(join({"the ", kind, " \"", w, "\" is out of range"}));
    }
    // The whole word must be used: "12x" parses as 12 but stops at the x and is refused.
    if (r.ec != std::errc{} || r.ptr != w.data() + w.size()) {
      return fail(join({"\"", w, "\" is not a valid ", kind}));
    }
    return true;
  }

 private:
  // Returns false so that callers can store the message and leave in one statement.
  bool fail(std::string what) {
    error_ = std::move(what);
    return false;
  }

  // The part of the line not yet consumed; it points into the caller's text, which must outlive
  // the reader.
  std::string_view rest_;
  std::string error_;
};

// Parses one entry line into `table`, or says what is wrong with it.
VoidResult parse_entry(std::string_view line, PreferenceTable& table) {
  LineReader reader(line);
  const std::string_view kind = reader.word();
  if (kind != "int" && kind != "float" && kind != "text") {
    return Error{join({"unknown line kind \"", kind, "\" (expected int, float or text)"})};
  }
  std::string key;
  // Short-circuiting stops at the first failing step, so error() describes that step.
  if (!reader.separator("the key") || !reader.quoted(key, "the key") ||
      !reader.separator("the value")) {
    return Error{reader.error()};
  }
  PreferenceValue value;
  bool ok = false;
  if (kind == "int") {
    int v = 0;
    ok = reader.number(v, "integer");
    value = v;
  } else if (kind == "float") {
    float v = 0.0f;
    ok = reader.number(v, "float");
    value = v;
  } else {
    std::string v;
    ok = reader.quoted(v, "the text");
    value = std::move(v);
  }
  if (!ok) return Error{reader.error()};
  reader.skip_blanks();
  if (!reader.at_end()) return Error{"unexpected characters after the value"};
  // Reached only once the whole line has proved valid, so a bad line adds nothing to the table.
  table.set(key, std::move(value));
  return {};
}

}  // namespace

std::string format_preferences(const PreferenceTable& table) {
  std::string out(preferences_header);
  out += '\n';
  for (const auto& [key, value] : table.entries()) {
    std::visit(EntryWriter{out, key}, value);
    out += '\n';
  }
  return out;
}

Result<PreferenceTable> parse_preferences(std::string_view text) {
  PreferenceTable table;
  int line_number = 0;
  const auto at_line = [](int line, const Error& error) {
    return error.with_context("line " + std::to_string(line) + ": ");
  };
  while (!text.empty()) {
    ++line_number;
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // Dropping the newline with its line means a final newline does not count as an extra empty
    // line.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    if (line_number == 1) {
      if (line != preferences_header)
        return at_line(1, Error{join({"the first line is not \"", preferences_header, "\""})});
      continue;
    }
    // Only a '#' in the first column makes a comment; after a blank it goes to parse_entry and
    // fails.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) {
      continue;
    }
    if (VoidResult entry = parse_entry(line, table); !entry)
      return at_line(line_number, entry.error());
  }
  // The loop never ran, so the header check did not either; a file holding just a newline fails
  // that check instead.
  if (line_number == 0) return at_line(1, Error{"the file is empty (no header line)"});
  return table;
}

}  // namespace tiltaim
