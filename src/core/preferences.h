#pragma once
// The per-device persistent key/value store of integers, floats and texts. Reads never fail:
// a missing key, or a key stored with another type, gives the caller's default. Writes are
// visible to the next read at once; when they reach the disk is the backend's business.

#include <string>
#include <string_view>

namespace tiltaim {

class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual int get_int(std::string_view key, int default_value) const = 0;
  virtual float get_float(std::string_view key, float default_value) const = 0;
  virtual std::string get_string(std::string_view key, std::string_view default_value) const = 0;
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual bool has_key(std::string_view key) const = 0;
  virtual void delete_all() = 0;
  // Writes pending changes out now (at exit, and whenever the backend's coalescing allows).
  virtual void flush() = 0;
};

}  // namespace tiltaim
