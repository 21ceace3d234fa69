#pragma once
// The contents that the crash writer saves, one "generation" at a time. Each generation is
// written whole and differs from its neighbours in every value and in the number of keys (odd
// generations have more), so a file torn between two saves cannot pass check_generation.

#include <string>

#include "core/preferences.h"

namespace tiltaim::crash_test {

inline int entries_of(int generation) {
  return generation % 2 == 0 ? 48 : 80;
}
// Per entry an int, a float and a text; plus "writer" and "generation".
inline std::size_t keys_of(int generation) {
  return 3 * static_cast<std::size_t>(entries_of(generation)) + 2;
}

inline std::string text_of(int writer, int generation, int entry) {
  return "writer " + std::to_string(writer) + " generation " + std::to_string(generation) +
         " entry " + std::to_string(entry) + " \"quoted\" \\ and padding " +
         std::string(static_cast<std::size_t>(40 + entry % 7), static_cast<char>('a' + entry % 26));
}

inline int int_of(int writer, int generation, int entry) {
  return writer * 100'000'000 + generation * 1000 + entry;
}

inline float float_of(int generation, int entry) {
  return static_cast<float>(generation) + static_cast<float>(entry) / 128.0f;
}

inline void write_generation(Preferences& prefs, int writer, int generation) {
  prefs.delete_all();
  prefs.set_int("writer", writer);
  prefs.set_int("generation", generation);
  for (int e = 0; e < entries_of(generation); ++e) {
    const std::string n = std::to_string(e);
    prefs.set_string("text " + n, text_of(writer, generation, e));
    prefs.set_int("int " + n, int_of(writer, generation, e));
    prefs.set_float("float " + n, float_of(generation, e));
  }
}

// Empty when `prefs` holds exactly the given generation; otherwise the first difference.
inline std::string check_generation(const Preferences& prefs, int writer, int generation) {
  if (prefs.get_int("writer", -1) != writer) return "wrong writer";
  if (prefs.get_int("generation", -1) != generation) return "wrong generation";
  for (int e = 0; e < entries_of(generation); ++e) {
    const std::string n = std::to_string(e);
    if (prefs.get_string("text " + n, "") != text_of(writer, generation, e)) {
      return "text " + n + " differs";
    }
    if (prefs.get_int("int " + n, -1) != int_of(writer, generation, e)) return "int " + n;
    if (prefs.get_float("float " + n, -1.0f) != float_of(generation, e)) return "float " + n;
  }
  // A torn file mixing a short and a long generation would have extra keys.
  if (prefs.has_key("text " + std::to_string(entries_of(generation)))) return "extra entries";
  return {};
}

}  // namespace tiltaim::crash_test
