// Every panel photographed with a full grid: the pictures of the folder decoded and drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "PanelDemo.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// How many pixels of the shot's grid area are neither white nor the frame greys.
int ColouredPixels(const std::wstring& path) {
  std::unique_ptr<Gdiplus::Bitmap> b(Gdiplus::Bitmap::FromFile(path.c_str()));
  if (!b || b->GetWidth() == 0) return 0;
  int n = 0;
  for (UINT y = 20; y < std::min<UINT>(b->GetHeight(), 400); ++y)
    for (UINT x = 0; x < b->GetWidth(); ++x) {
      Gdiplus::Color c;
      b->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
      const int spread = std::max({c.GetR(), c.GetG(), c.GetB()}) - std::min({c.GetR(), c.GetG(), c.GetB()});
      n += spread > 30;
    }
  return n;
}

TEST(PanelDemo, EveryPanelShowsItsGridWithThumbnails) {
  const std::filesystem::path shots = PANEL_DEMO_SHOTS;
  std::filesystem::create_directories(shots);
  const std::filesystem::path runtime = PANEL_DEMO_RUNTIME;
  if (!std::filesystem::exists(runtime / "Shangzhuang" / "Yanxian")) GTEST_SKIP() << "no material library";
  const auto result = paneldemo::RunPanelShots(runtime, platform::Utf8ToWide((shots / "panel").string()));
  ASSERT_EQ(result.size(), 5u);
  for (const paneldemo::PanelShot& s : result) {
    SCOPED_TRACE(platform::WideToUtf8(s.name));
    EXPECT_FALSE(s.shot.empty());
    EXPECT_GT(s.items, 0);
    EXPECT_EQ(s.pictures, s.items);
    EXPECT_EQ(s.decoded, s.items);
    EXPECT_GT(ColouredPixels(s.shot), 500) << "the thumbnails are drawn";
  }
}

}  // namespace
