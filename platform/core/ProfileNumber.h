// The number a profile value gives when read as one: leading blanks, an optional sign, decimal
// digits (held at 0xFFFFFFFF), anything after them ignored; no digits give 0.
#pragma once
#include "platform/core/WinTypes.h"

UINT ProfileNumber(const wchar_t* text);
