#include "kalyra/effects/CPopOutJiaoSe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace {

using imaging_test::At;
using imaging_test::Pixels;
using imaging_test::PixelsOf;

struct Colour {
  int b, g, r;
};
constexpr Colour kTop{255, 0, 0}, kBottom{0, 0, 255}, kLeft{0, 160, 0}, kRight{0, 0, 0};

bool Near(const std::uint8_t* px, Colour c, int tolerance = 24) {
  return std::abs(px[0] - c.b) <= tolerance && std::abs(px[1] - c.g) <= tolerance &&
         std::abs(px[2] - c.r) <= tolerance;
}

// A white photo with a band of its own colour along each edge, thick enough to outlast the
// preview's shrinking.
Pixels BandedPhoto(int w, int h) {
  Pixels p = imaging_test::Flat(w, h, 255, 255, 255, 255);
  const int band = std::max(4, std::max(w, h) / 40);
  auto paint = [&](int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        std::uint8_t* px = At(p, w, x, y);
        px[0] = static_cast<std::uint8_t>(c.b);
        px[1] = static_cast<std::uint8_t>(c.g);
        px[2] = static_cast<std::uint8_t>(c.r);
      }
  };
  paint(0, 0, w, band, kTop);
  paint(0, h - band, w, h, kBottom);
  paint(0, 0, band, h, kLeft);
  paint(w - band, 0, w, h, kRight);
  return p;
}

// Where the photo shows in a drawn preview: the box of pixels that are not white, the preview's
// bottom line left out.
CRect DrawnBox(Gdiplus::Bitmap* preview) {
  const Pixels p = PixelsOf(preview);
  const int w = static_cast<int>(preview->GetWidth()), h = static_cast<int>(preview->GetHeight());
  CRect box(w, h, 0, 0);
  for (int y = 0; y < h - 1; ++y)
    for (int x = 0; x < w; ++x)
      if (!Near(At(p, w, x, y), Colour{255, 255, 255}, 8)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// The centre of the pixels that differ between two pictures, or (-1, -1) when none does; and
// the lowest row that differs.
struct Change {
  double x = -1, y = -1;
  int lowestRow = -1;
};
Change ChangeBetween(const Pixels& before, const Pixels& after, int w, int h) {
  Change c;
  double sx = 0, sy = 0;
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (std::memcmp(At(before, w, x, y), At(after, w, x, y), 4) != 0) {
        sx += x;
        sy += y;
        ++n;
        c.lowestRow = y;
      }
  if (n) {
    c.x = sx / static_cast<double>(n);
    c.y = sy / static_cast<double>(n);
  }
  return c;
}

// The catalogue opened modally on the in-memory desktop over a view with the photo, driven by
// real presses.
class CatalogueWindow : public ::testing::Test {
 protected:
  void Open(int w, int h) {
    width = w;
    height = h;
    photo = imaging_test::ToBitmap(BandedPhoto(w, h), w, h);
    view.SetPhoto(photo.get());
    // A face in the upper part, as detection leaves it: the preview must not zoom onto it.
    view.faceRect[0] = w / 3;
    view.faceRect[1] = h / 6;
    view.faceRect[2] = w / 3;
    view.faceRect[3] = h / 4;
    frame.view = &view;
    SetMainFrame(&frame);
    catalogue = std::make_unique<CPopOutJiaoSe>();
  }
  void TearDown() override {
    SetMainFrame(nullptr);
    photofx::PenHistory(frame.bitmapHistory, frame.editBitmap).Clear();
  }
  CPoint OnScreen(CPoint inPreview) {
    CPoint p(inPreview.x + catalogue->layout.previewRect.left, inPreview.y + catalogue->layout.previewRect.top);
    catalogue->ClientToScreen(&p);
    return p;
  }
  // What a pen stroke between two points of the preview area (preview coordinates) changed in
  // the photo. A press alone paints nothing, so the pen has to move.
  Change StrokeChange(CPoint from, CPoint to) {
    const Pixels before = PixelsOf(catalogue->resultBitmap);
    const CPoint a = OnScreen(from), b = OnScreen(to);
    desk.MoveTo(a.x, a.y);
    desk.Press(a.x, a.y);
    for (int i = 1; i <= 4; ++i) desk.MoveTo(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4);
    desk.Release(b.x, b.y);
    return ChangeBetween(before, PixelsOf(catalogue->resultBitmap), width, height);
  }
  INT_PTR Run(std::function<void()> step) {
    desk.Script(std::move(step));
    desk.Script([this] {
      if (catalogue->m_hWnd) catalogue->EndDialog(IDCANCEL);
    });
    return catalogue->DoModal();
  }

  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  CMainFrame frame;
  CKalyraView view;
  std::unique_ptr<Gdiplus::Bitmap> photo;
  int width = 0, height = 0;
  // A fresh dialog for each photo, so no pointer circle is left over from the last one.
  std::unique_ptr<CPopOutJiaoSe> catalogue;
};

struct Shape {
  const char* name;
  int w, h;
};
// Shapes far apart: a strip much taller than the preview, a portrait, a landscape, a large camera
// photo that the preview shrinks about six times, and one smaller than the preview.
constexpr Shape kShapes[] = {
    {"tall strip", 300, 1200}, {"portrait", 900, 1200}, {"landscape", 1600, 600},
    {"camera", 2400, 1800},    {"small", 200, 150},
};

TEST_F(CatalogueWindow, ThePreviewShowsTheWholePhotoCentredAndThePenPaintsWhereItIsPressed) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    Open(s.w, s.h);
    Run([&] {
      const CRect area = catalogue->layout.previewRect;
      std::unique_ptr<Gdiplus::Bitmap> drawn = catalogue->RenderPreview();
      ASSERT_NE(drawn, nullptr);
      // Every edge of the photo, the bottom rows included, is in the preview.
      const Pixels shown = PixelsOf(drawn.get());
      const CRect box = DrawnBox(drawn.get());
      ASSERT_FALSE(box.IsRectEmpty());
      const CPoint mid = box.CenterPoint();
      const int pw = area.Width();
      EXPECT_TRUE(Near(At(shown, pw, mid.x, box.top + 1), kTop));
      EXPECT_TRUE(Near(At(shown, pw, mid.x, box.bottom - 2), kBottom));
      EXPECT_TRUE(Near(At(shown, pw, box.left + 1, mid.y), kLeft));
      EXPECT_TRUE(Near(At(shown, pw, box.right - 2, mid.y), kRight));
      // Centred, with the photo's aspect.
      EXPECT_LE(std::abs(box.left - (pw - box.right)), 2);
      EXPECT_LE(std::abs(box.top - (area.Height() - box.bottom)), 2);
      EXPECT_NEAR(box.Width(), static_cast<double>(box.Height()) * s.w / s.h, 2.0);

      // A stroke lands on the photo pixels shown under it, to within a preview pixel: a
      // horizontal one on the row under it, a vertical one on the column.
      const double sx = static_cast<double>(s.w) / box.Width(), sy = static_cast<double>(s.h) / box.Height();
      for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.3, 0.4}, std::pair{0.7, 0.3}}) {
        const CPoint q(box.left + static_cast<int>(fx * box.Width()), box.top + static_cast<int>(fy * box.Height()));
        EXPECT_NEAR(StrokeChange(q - CPoint(12, 0), q + CPoint(12, 0)).y, (q.y - box.top + 0.5) * sy, 1.5 * sy + 1)
            << fx << "," << fy;
        EXPECT_NEAR(StrokeChange(q - CPoint(0, 12), q + CPoint(0, 12)).x, (q.x - box.left + 0.5) * sx, 1.5 * sx + 1)
            << fx << "," << fy;
      }
      // With the floating pen panel closed the pen reaches the photo's last row; strokes beside
      // the picture paint nothing.
      catalogue->penPanel.ShowWindow(SW_HIDE);
      EXPECT_EQ(StrokeChange(CPoint(mid.x - 12, box.bottom - 1), CPoint(mid.x + 12, box.bottom - 1)).lowestRow, s.h - 1);
      const CRect preview(0, 0, pw, area.Height());
      const CPoint down(0, 12), across(12, 0);
      const struct {
        CPoint from, to;
      } beside[] = {{CPoint(mid.x, box.bottom), CPoint(mid.x, box.bottom) + down},
                    {CPoint(box.left - 1, mid.y), CPoint(box.left - 1, mid.y) - across},
                    {CPoint(box.right, mid.y), CPoint(box.right, mid.y) + across}};
      for (const auto& b : beside)
        if (preview.PtInRect(b.from) && preview.PtInRect(b.to)) {
          EXPECT_LT(StrokeChange(b.from, b.to).lowestRow, 0) << b.from.x << "," << b.from.y;
        }
    });
  }
}

}  // namespace
