// Input entering the core from a backend (or a test): pointer, wheel, keys and typed text.
// The core routes it as the platform does (hit test, capture, confinement, hover and leave
// tracking, activation, focus) and queues the resulting messages; a message loop or
// platform::win::PumpPending delivers them.
#pragma once
#include <string_view>
#include "platform/win/WinDefs.h"

namespace platform::win::input {
enum class Button { Left, Right, Middle };

void MouseMove(POINT screen);
void MouseButton(Button button, bool down, POINT screen);
void MouseWheel(int delta, POINT screen);
// A key press or release; ch is the character the key types (0: none).
void Key(int vk, bool down, wchar_t ch = 0);
// Text from an input method: one WM_CHAR per character, to the focus window.
void Text(std::wstring_view text);
// The queue still holds pointer or key messages that no loop has taken: input arriving now must
// wait for them, or it is routed before a press confines or captures the pointer.
bool Unhandled();
}  // namespace platform::win::input
