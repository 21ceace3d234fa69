/*
 * Reads a gyroscope and an accelerometer through the Linux IIO attribute files. Opening finds a
 * device for each sensor separately, loads its scale, offset and mount matrix once, and keeps a
 * descriptor open on each raw axis file. A read then fetches the raw values again through those
 * descriptors, converts them with the stored factors and turns them into phone axes. Failures come
 * back as errors that name the file or device concerned.
 */
#include "platform/sensors/iio_motion_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace tiltaim {
namespace {

namespace fs = std::filesystem;
constexpr const char* kAxes[3] = {"x", "y", "z"};
constexpr std::string_view kDevicePrefix = "iio:device";

// The devices under root, in the order of their numbers (iio:device2 before iio:device10).
std::vector<fs::path> device_dirs(const fs::path& root) {
  std::vector<std::pair<long, fs::path>> found;
  // With an error code, a root that cannot be opened yields an empty list instead of an exception,
  // and the caller then reports that no device was found.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kDevicePrefix, 0) != 0) continue;
    found.emplace_back(std::strtol(name.c_str() + kDevicePrefix.size(), nullptr, 10), entry.path());
  }
  // Pairs compare by number first, which puts 2 before 10 where sorting by name would not.
  std::sort(found.begin(), found.end());
  std::vector<fs::path> dirs;
  for (auto& [number, path] : found) dirs.push_back(std::move(path));
  return dirs;
}

// A finite number from a small attribute file; nullopt when the file is absent or not a number.
std::optional<double> read_number(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Only a missing number is refused; text after the number is ignored.
  if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The per-axis attribute, else the shared one.
std::optional<double> read_attribute(const fs::path& dir, const std::string& kind, const char* axis,
                                     const char* attribute) {
  // For accel, x and scale this tries in_accel_x_scale, then in_accel_scale. A per-axis file
  // without a usable number also falls through to the shared one.
  if (auto v = read_number(dir / ("in_" + kind + "_" + axis + "_" + attribute))) return v;
  return read_number(dir / ("in_" + kind + "_" + attribute));
}

// The driver's mount matrix, "x1, y1, z1; x2, y2, z2; x3, y3, z3" (one row per phone axis), from
// the channel's own attribute or the device's shared one. False when present but malformed.
bool read_mount_matrix(const fs::path& dir, const std::string& kind, double (&m)[3][3],
                       std::string& text) {
  // The first file that opens decides, even if it is malformed. When neither opens, the result is
  // true and m keeps the values the caller gave it.
  for (const fs::path& path : {dir / ("in_" + kind + "_mount_matrix"), dir / "mount_matrix"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::getline(in, text);
    const char* p = text.c_str();
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        m[row][col] = v;
        p = end;
        while (*p == ' ') ++p;
        // A comma follows the first two numbers of a row, a semicolon ends the first two rows, and
        // the text must end after the ninth number, so a tenth is refused.
        const char expected = col < 2 ? ',' : (row < 2 ? ';' : '\0');
        if (*p != expected) return false;
        // The terminator is not stepped over, so p stays inside the string.
        if (*p) ++p;
      }
    }
    return true;
  }
  return true;
}

}  // namespace

Result<std::unique_ptr<IioMotionReader>> IioMotionReader::open(const fs::path& root) {
  std::unique_ptr<IioMotionReader> reader(new IioMotionReader());
  // If either search fails, the reader is destroyed on return and its destructor closes the
  // descriptors opened so far.
  if (VoidResult found = find_triad(root, "anglvel", reader->gyro_); !found) return found.error();
  if (VoidResult found = find_triad(root, "accel", reader->accel_); !found) return found.error();
  return reader;
}

IioMotionReader::~IioMotionReader() {
  for (Triad* triad : {&gyro_, &accel_})
    for (Channel& channel : triad->axis)
      if (channel.fd >= 0) ::close(channel.fd);
}

// Settles on the first device that has all three raw files. From then on a bad matrix, a missing
// scale or a file that will not open is an error; later devices are not tried.
VoidResult IioMotionReader::find_triad(const fs::path& root, const char* kind_name, Triad& triad) {
  const std::string kind = kind_name;
  const char* what = kind == "accel" ? "accelerometer" : "gyroscope";
  for (const fs::path& dir : device_dirs(root)) {
    std::error_code ec;
    const bool complete = std::all_of(std::begin(kAxes), std::end(kAxes), [&](const char* axis) {
      return fs::exists(dir / ("in_" + kind + "_" + axis + "_raw"), ec);
    });
    if (!complete) continue;
    triad.device = dir.filename().string();
    if (std::string text; !read_mount_matrix(dir, kind, triad.mount, text)) {
      return Error{"the " + std::string(what) + " mount matrix of " + triad.device + " (\"" + text +
                   "\") is not nine numbers in rows \"x1, y1, z1; x2, y2, z2; x3, y3, z3\""};
    }
    for (int i = 0; i < 3; ++i) {
      Channel& channel = triad.axis[i];
      const auto scale = read_attribute(dir, kind, kAxes[i], "scale");
      if (!scale) {
        return Error{"the " + std::string(what) + " " + (dir / ("in_" + kind + "_scale")).string() +
                     " is missing or unreadable, so its readings have no unit"};
      }
      channel.scale = *scale;
      // Unlike the scale, a missing offset is acceptable and counts as 0.
      channel.offset = read_attribute(dir, kind, kAxes[i], "offset").value_or(0.0);
      channel.raw_path = dir / ("in_" + kind + "_" + kAxes[i] + "_raw");
      // The descriptor stays open for later reads and is closed in the destructor; O_CLOEXEC keeps
      // it from passing to programs this process starts.
      channel.fd = ::open(channel.raw_path.c_str(), O_RDONLY | O_CLOEXEC);
      if (channel.fd < 0) {
        return Error{"cannot open " + channel.raw_path.string() + " (" + std::strerror(errno) +
                     "; reading motion sensors may need membership of the group that owns it)"};
      }
    }
    return {};
  }
  return Error{"no IIO " + std::string(what) + " under " + root.string() +
               " (no iio:device* with in_" + kind + "_x_raw, _y_raw and _z_raw)"};
}

Result<Vec3> IioMotionReader::read_triad(Triad& triad) {
  double v[3] = {};
  for (int i = 0; i < 3; ++i) {
    Channel& channel = triad.axis[i];
    // One byte is held back from the read for the terminator that strtod needs.
    char text[64];
    // sysfs attributes give a fresh value on every read from offset 0.
    const ssize_t n = ::pread(channel.fd, text, sizeof text - 1, 0);
    if (n <= 0)
      return Error{"cannot read " + channel.raw_path.string() + " (" +
                   (n < 0 ? std::strerror(errno) : "empty") + ")"};
    text[n] = '\0';
    char* end = nullptr;
    const double raw = std::strtod(text, &end);
    if (end == text || !std::isfinite(raw))
      return Error{channel.raw_path.string() + " does not hold a number"};
    // The offset is in raw units, so it is added before scaling: raw 100, offset -20 and scale
    // 0.01 give 0.8.
    v[i] = (raw + channel.offset) * channel.scale;
  }
  double phone[3] = {};
  // Each row builds one phone axis from the three sensor axes, so a first row of 0, 1, 0 makes
  // phone x the sensor's y. All three values must be read before this step.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) phone[row] += triad.mount[row][col] * v[col];
  return Vec3{static_cast<float>(phone[0]), static_cast<float>(phone[1]),
              static_cast<float>(phone[2])};
}

std::string IioMotionReader::description() const {
  return "IIO " + gyro_.device + " (gyroscope), " + accel_.device + " (accelerometer)";
}

// The two sensors are read one after the other, so their values are not from exactly the same
// instant. A failure of either gives no sample at all.
Result<MotionSample> IioMotionReader::read() {
  const Result<Vec3> gyro = read_triad(gyro_);
  if (!gyro) return gyro.error();
  const Result<Vec3> accel = read_triad(accel_);
  if (!accel) return accel.error();
  return MotionSample{*gyro, *accel};
}

}  // namespace tiltaim
