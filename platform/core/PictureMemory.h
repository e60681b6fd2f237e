// How the process's heap treats the large blocks pictures are made of.
#pragma once

namespace platform {

// Pictures of several megabytes are made and dropped at every rendering. Left to itself the C
// library maps such blocks afresh, or hands freed ones back to the system, and the next rendering
// faults every page in again (on some runs twice a preset's time). This keeps blocks up to 32 MB
// on the heap and up to 64 MB of freed memory with it. Call once, before the first pictures;
// true when the library took both settings.
bool KeepPictureMemory();

}  // namespace platform
