/*
 * Serves minizip's read, seek and tell requests from a stdio file or a memory block.
 * ZipFillInputFunctions installs callbacks that cast minizip's stream pointer back to the ZipInput
 * and forward to its methods. Offsets are relative to where the archive begins, so Seek and Tell
 * have to apply the same start offset in opposite directions.
 */
#include "foundation/storage/ZipInput.h"

#include <algorithm>
#include <cstring>

std::uint32_t ZipInput::Read(void* buffer, std::uint32_t size) {
  if (fromFile) {
    const size_t n = std::fread(buffer, 1, size, file);
    // A short count at the end of the file is normal; ferror tells it from a real failure, which
    // Failed then keeps reporting.
    if (n < size && std::ferror(file)) error = true;
    return static_cast<std::uint32_t>(n);
  }
  if (position >= length) return 0;
  const std::uint32_t n = std::min(size, length - position);
  std::memcpy(buffer, block + position, n);
  position += n;
  return n;
}

long ZipInput::Seek(long offset, int origin) {
  if (fromFile) {
    if (!canSeek) return 29;
    int whence;
    switch (origin) {
      // With an archive starting at byte 100, offset 0 goes to byte 100, and Tell gives 0 there.
      case 0: whence = SEEK_SET; offset += initialOffset; break;
      case 1: whence = SEEK_CUR; break;
      case 2: whence = SEEK_END; break;
      default: return 19;
    }
    return std::fseek(file, offset, whence) == 0 ? 0 : -1;
  }
  long base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position; break;
    case 2: base = length; break;
    default: return 19;
  }
  const long target = base + offset;
  // A memory block has nothing before its start or after its end.
  if (target < 0 || target > static_cast<long>(length)) return -1;
  position = static_cast<std::uint32_t>(target);
  return 0;
}

long ZipInput::Tell() {
  if (fromFile) {
    if (!canSeek) return 0;
    const long p = std::ftell(file);
    return p < 0 ? -1 : p - initialOffset;
  }
  return position;
}

// The object deletes itself, so it must come from new and must not be touched after this call.
void ZipInput::Close() {
  if (fromFile && mustClose && file) std::fclose(file);
  delete this;
}

namespace {

// The name is the ZipInput pointer itself, handed back as the stream.
voidpf ZCALLBACK OpenFn(voidpf, const char* filename, int) {
  return const_cast<char*>(filename);
}
uLong ZCALLBACK ReadFn(voidpf, voidpf stream, void* buf, uLong size) {
  return static_cast<ZipInput*>(stream)->Read(buf, static_cast<std::uint32_t>(size));
}
// Zero bytes written: archives are only read here.
uLong ZCALLBACK WriteFn(voidpf, voidpf, const void*, uLong) { return 0; }
long ZCALLBACK TellFn(voidpf, voidpf stream) { return static_cast<ZipInput*>(stream)->Tell(); }
long ZCALLBACK SeekFn(voidpf, voidpf stream, uLong offset, int origin) {
  return static_cast<ZipInput*>(stream)->Seek(static_cast<long>(offset), origin);
}
int ZCALLBACK CloseFn(voidpf, voidpf stream) {
  static_cast<ZipInput*>(stream)->Close();
  return 0;
}
int ZCALLBACK ErrorFn(voidpf, voidpf stream) { return static_cast<ZipInput*>(stream)->Failed() ? 1 : 0; }

}  // namespace

void ZipFillInputFunctions(zlib_filefunc_def* def) {
  def->zopen_file = OpenFn;
  def->zread_file = ReadFn;
  def->zwrite_file = WriteFn;
  def->ztell_file = TellFn;
  def->zseek_file = SeekFn;
  def->zclose_file = CloseFn;
  def->zerror_file = ErrorFn;
  def->opaque = nullptr;
}
