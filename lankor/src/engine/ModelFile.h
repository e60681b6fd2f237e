// Bounds-checked reading of the model file's little-endian fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace lankor {

// The whole model file in memory; every block is read from it at a running offset.
struct ModelBytes {
  const std::uint8_t* data = nullptr;
  size_t size = 0;
};

// Largest magnitude of a threshold, weight or shape-model value the reader accepts. Trained
// values stay far below it; NaN, infinities and flipped exponent bits do not.
constexpr double kMaxModelMagnitude = 1e9;

// Reads the file whole; none when it cannot be opened or is implausibly large.
std::optional<std::vector<std::uint8_t>> ReadModelFile(const char* path);

// A cursor that refuses to read past the end instead of reading garbage.
class ByteCursor {
 public:
  ByteCursor(ModelBytes bytes, std::int64_t at) : bytes_(bytes), at_(at) {}
  bool Has(std::int64_t count) const {
    return at_ >= 0 && count >= 0 && static_cast<std::uint64_t>(at_) <= bytes_.size &&
           static_cast<std::uint64_t>(count) <= bytes_.size - static_cast<size_t>(at_);
  }
  bool Int32(std::int32_t& v) { return Raw(&v, 4); }
  bool Float(float& v) { return Raw(&v, 4); }
  bool Double(double& v) { return Raw(&v, 8); }
  bool Skip(std::int64_t count) {
    if (!Has(count)) return false;
    at_ += count;
    return true;
  }
  bool Floats(float* out, size_t count) { return Raw(out, count * 4); }
  std::int64_t Position() const { return at_; }

 private:
  // The file is little-endian like every machine this builds for.
  bool Raw(void* out, size_t count) {
    if (!Has(static_cast<std::int64_t>(count))) return false;
    std::memcpy(out, bytes_.data + at_, count);
    at_ += static_cast<std::int64_t>(count);
    return true;
  }
  ModelBytes bytes_;
  std::int64_t at_;
};

}  // namespace lankor
