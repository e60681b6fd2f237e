#include "foundation/util/PercentDecode.h"

#include <cstring>

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

// Decoding runs in place: the write position never passes the read position, so the unread
// tail stays intact. A decoded zero byte ends the text there, and the length measured then is
// returned; otherwise the input length. A '%' too close to the end is copied as it stands.
int PercentDecode(char* text) {
  if (!text) return 0;
  const size_t n = std::strlen(text);
  size_t i = 0, o = 0;
  while (i < n) {
    if (text[i] != '%') {
      text[o++] = text[i++];
    } else if (i + 1 >= n) {
      text[o++] = text[i++];
    } else if (!IsHex(text[i + 1]) || i + 2 >= n) {
      text[o++] = text[i++];
      text[o++] = text[i++];
    } else if (!IsHex(text[i + 2])) {
      text[o++] = text[i++];
      text[o++] = text[i++];
      text[o++] = text[i++];
    } else {
      const char decoded = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 3;
      text[o++] = decoded;
      if (decoded == 0) {
        text[o] = 0;
        return static_cast<int>(o - 1);
      }
    }
  }
  text[o] = 0;
  return static_cast<int>(n);
}
