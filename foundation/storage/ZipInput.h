// The byte source under minizip: an open file (read relative to where it stood), a file the
// input opened itself, or a memory block. Handed to minizip, which owns and closes it.
#pragma once
#include <cstdint>
#include <cstdio>

#include <minizip/unzip.h>

struct ZipInput {
  bool fromFile = false;
  bool canSeek = false;
  std::FILE* file = nullptr;
  bool error = false;
  long initialOffset = 0;
  bool mustClose = false;
  const std::uint8_t* block = nullptr;
  std::uint32_t length = 0;
  std::uint32_t position = 0;

  std::uint32_t Read(void* buffer, std::uint32_t size);
  // 0 on success; for a file 19 for an unknown origin and 29 when it cannot seek.
  long Seek(long offset, int origin);
  long Tell();
  bool Failed() const { return error; }
  void Close();
};

// The minizip functions that route to a ZipInput passed as the archive's "path".
void ZipFillInputFunctions(zlib_filefunc_def* def);
