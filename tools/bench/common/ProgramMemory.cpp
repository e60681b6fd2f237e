// Every benchmark program treats its heap as the program does, so that it times what a user waits for.
#include "platform/core/PictureMemory.h"

namespace {
[[maybe_unused]] const bool kept = platform::KeepPictureMemory();
}  // namespace
