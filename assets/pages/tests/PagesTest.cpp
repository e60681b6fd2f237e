/*
 * Checks local HTML pages below the runtime folder, one test run per file name. Each page is read
 * as raw bytes, then searched as plain text for required markers, banned substrings and links. No
 * HTML is parsed, so a banned string fails the test even inside visible text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
const fs::path kFolder = fs::path(KALYRA_RUNTIME_DIR) / "advertise";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the number of continuation bytes; 9 marks a byte that cannot lead, such
    // as a stray 0x80.
    const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    // The last continuation byte must lie inside the string: a lone 0xC3 gives 0 + 1 >= 1 and
    // fails. The added 1 lets ASCII bytes pass.
    if (extra == 9 || i + extra >= s.size() + (extra == 0)) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

class LocalPage : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalPage, IsSelfContainedChineseHtml) {
  const fs::path path = kFolder / GetParam();
  ASSERT_TRUE(fs::exists(path)) << path;
  const std::string html = ReadAll(path);
  EXPECT_TRUE(IsUtf8(html));
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<title>"), std::string::npos);
  EXPECT_NE(html.find("化妆"), std::string::npos);  // the content is in Chinese

  // The pane shows the page offline: nothing may be fetched or run.
  std::string lower = html;
  // The cast matters where char is signed: UTF-8 bytes would be negative there, and tolower is
  // undefined for them.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* banned : {"<script", "http:", "https:", "//", "src=", "<iframe", "<object", "@import", "url("}) {
    EXPECT_EQ(lower.find(banned), std::string::npos) << banned;
  }

  // Every link points at another local page that exists.
  const std::string href = "href=\"";
  // The whole attribute value is taken as a file name, so a link with a fragment or query fails.
  for (size_t at = html.find(href); at != std::string::npos; at = html.find(href, at + 1)) {
    const size_t begin = at + href.size();
    const std::string target = html.substr(begin, html.find('"', begin) - begin);
    EXPECT_TRUE(fs::exists(kFolder / target)) << target;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, LocalPage, ::testing::Values("makeup_consultant.html", "index.html"));

}  // namespace
