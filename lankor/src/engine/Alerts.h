// The two alerts the window scan may raise during a location. The program can route them;
// by default each is a line on standard error and the location goes on.
#pragma once

namespace lankor {

using AlertHook = void (*)(const char* utf8Text);

void SetAlertHook(AlertHook hook);  // null restores the default
void RaiseAlert(const char* utf8Text);

constexpr const char* kIntegralOverflowAlert = "积分图溢出！";
constexpr const char* kAllocMemoryAlert = "Alloc Memory Error!";

}  // namespace lankor
