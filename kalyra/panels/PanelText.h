// Texts the panels draw from the language file. A language text is data, never a printf format:
// a text meant to show a number is checked to hold exactly one integer conversion before it is
// used as one.
#pragma once
#include "platform/core/CString.h"

// The text with its one "%d" (flags, width and precision allowed; "%%" stays a percent sign)
// filled with the value. A text with no conversion, more than one, or any other conversion
// ("%s", "%n", "%*d" ...) is not used as a format: the value alone is shown.
CString FormatOneInteger(const CString& text, int value);
// The first `count` characters; a shorter text as it is.
CString FirstCharacters(const CString& text, int count);
