/*
 * Holds separate start-up decisions: first-run settings, the start date, the default picture, and
 * small calculations on face points and language. The first two keep their state in the
 * configuration store, so their answers depend on earlier starts. The calculations depend on their
 * arguments alone.
 */
#include "kalyra/app/StartupRules.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "foundation/imaging/Resample.h"
#include "foundation/storage/ConfigStore.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

bool EnsureFirstRunDefaults(const CString& version) {
  CString initialised;
  // A missing value or anything other than "1" counts as a first run.
  if (ReadConfigValue(L"ShopInfo", L"bInit", initialised, L"") && initialised == CString(L"1")) return false;
  InitConfigTable();
  // Written after InitConfigTable so that the table's set-up cannot replace it.
  WriteConfigValue(L"ShopInfo", L"Version", version);
  return true;
}

int RecordStartDate(int month, int day) {
  CString monthText, dayText;
  monthText.Format(L"%d", month);
  dayText.Format(L"%d", day);
  CString storedMonth, storedDay;
  ReadConfigValue(L"TimeInfo", L"CurMonth", storedMonth, L"");
  ReadConfigValue(L"TimeInfo", L"CurDay", storedDay, L"");
  // Both sides are unpadded text, "3" and "5" for 5 March. Empty stored values match no date, so a
  // first start records it and returns 0.
  if (storedMonth == monthText && storedDay == dayText) return 1;
  WriteConfigValue(L"TimeInfo", L"CurMonth", monthText);
  WriteConfigValue(L"TimeInfo", L"CurDay", dayText);
  return 0;
}

CString DefaultModelPicturePath(const CString& appFolder) { return appFolder + L"\\Default Pic\\model-default.jpg"; }

Gdiplus::Bitmap* LoadDefaultModelPicture(const CString& appFolder, CString* problem) {
  const CString path = DefaultModelPicturePath(appFolder);
  Gdiplus::Bitmap loaded(path);
  const int w = static_cast<int>(loaded.GetWidth()), h = static_cast<int>(loaded.GetHeight());
  CString why;
  // A bitmap that failed to load reports size 0, which covers missing and unreadable files alike.
  if (w == 0 || h == 0) {
    why = L"默认模特图片缺失或无法读取：";
  } else if (w - 1 < 10 || h - 1 < 10) {
    // The resampler makes nothing below 10 pixels a side; a picture this small is no portrait.
    why = L"默认模特图片太小：";
  } else if (Gdiplus::Bitmap* model = ResampleBitmap(w - 1, h - 1, &loaded)) {
    return model;
  } else {
    why = L"默认模特图片无法缩放：";
  }
  if (problem) *problem = why + CString(platform::Utf8ToWide(platform::NativePath(path.str())).c_str());
  return nullptr;
}

// Reads p[0] to p[8] and writes x, y, width, height. In a 1000 x 1000 photo, an outline of x 400
// to 600 and y 300 to 600 first gets height 900, capped at twice its own to 600; the width 1000 is
// capped at 0.9 of that, 540. Centred on the outline, the result is 230, 150, 540, 600.
void ComputeFaceRect(const POINT* p, int width, int height, int faceRect[4]) {
  // 64-bit sums: outline points come from files and may lie anywhere.
  std::int64_t minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < 9; ++i) {
    minX = std::min<std::int64_t>(minX, p[i].x);
    maxX = std::max<std::int64_t>(maxX, p[i].x);
    minY = std::min<std::int64_t>(minY, p[i].y);
    maxY = std::max<std::int64_t>(maxY, p[i].y);
  }
  const std::int64_t w = maxX - minX, h = maxY - minY;
  // The smaller margin, with a margin beyond the edge taken as larger than any other.
  const auto smallerMargin = [](std::int64_t a, std::int64_t b) {
    const bool aBeyond = a < 0, bBeyond = b < 0;
    // Margins of -20 and 50 give 50; with both negative the lower one is taken and the box
    // shrinks.
    if (aBeyond != bBeyond) return aBeyond ? b : a;
    return std::min(a, b);
  };
  std::int64_t boxH = h + 2 * smallerMargin(minY, height - maxY);
  if (2 * h < boxH) boxH = 2 * h;
  std::int64_t boxW = w + 2 * smallerMargin(minX, width - maxX);
  if (0.9 * static_cast<double>(boxH) < static_cast<double>(boxW)) boxW = static_cast<std::int64_t>(0.9 * static_cast<double>(boxH));
  const std::int64_t x = static_cast<std::int64_t>(static_cast<double>(minX) - static_cast<double>(boxW - w) * 0.5);
  const std::int64_t y = static_cast<std::int64_t>(static_cast<double>(minY) - static_cast<double>(boxH - h) * 0.5);
  // A flat outline or one mostly beyond the photo would give an empty box that later divides the
  // view's zoom by zero: the whole photo stands in.
  const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // Tested before the casts to int below, which would otherwise change values out of range.
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0 || !fits(x) || !fits(y) || !fits(boxW) || !fits(boxH)) {
    faceRect[0] = 0;
    faceRect[1] = 0;
    faceRect[2] = width;
    faceRect[3] = height;
    return;
  }
  faceRect[0] = static_cast<int>(x);
  faceRect[1] = static_cast<int>(y);
  faceRect[2] = static_cast<int>(boxW);
  faceRect[3] = static_cast<int>(boxH);
}

int BlushGradientAngle(const ControlPointSet& cp) {
  const std::int64_t span = static_cast<std::int64_t>(cp[5].x) - cp[0].x;
  if (span == 0) return 0;
  // Ten times the slope, truncated towards zero: a rise of 30 over a span of 200 gives 1, a rise
  // of 15 gives 0.
  return static_cast<int>((static_cast<std::int64_t>(cp[2].y) - cp[0].y) * 10 / span);
}

LANGID UiLanguageOf(int languageType) {
  switch (languageType) {
    case 1:
      return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);
    case 2:
      return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    // Every value other than 1 and 2 ends here, including 0 and unknown ones.
    default:
      return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  }
}
