// %XX decoding of the URL-encoded texts in server replies.
#pragma once

// Decodes %XX escapes in place and returns the length measured last (see the .cpp).
int PercentDecode(char* text);
