#include "foundation/util/PercentDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PercentDecode, Escapes) {
  struct Case {
    std::string in, out;
    int result;
  } cases[] = {
      {"a%41b", "aAb", 5},
      {"100%", "100%", 4},       // a trailing % stays
      {"%G1", "%G1", 3},
      {"%4G", "%4G", 3},
      {"x%4", "x%4", 3},         // a hex digit and then the end
      {"a+b%2B", "a+b+", 6},     // + is not a space
      {"%e4%B8%AD", "\xe4\xb8\xad", 9},
      {"ab%00cd", "ab", 2},      // a decoded zero ends the text
      {"", "", 0},
      {"%%41", "%%41", 4},       // '%' then a non-hex byte: both passed
  };
  for (const Case& c : cases) {
    std::vector<char> buf(c.in.begin(), c.in.end());
    buf.push_back(0);
    const int n = PercentDecode(buf.data());
    EXPECT_EQ(std::string(buf.data()), c.out) << c.in;
    EXPECT_EQ(n, c.result) << c.in;
  }
  EXPECT_EQ(PercentDecode(nullptr), 0);
}

}  // namespace
