#include "kalyra/effects/CPopOutJiaoSe.h"
#include "kalyra/ui/SkinImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/imaging/BrushStroke.h"
#include "foundation/imaging/tests/ImagingFixtures.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"

namespace {

using imaging_test::At;
using imaging_test::Pixels;
using imaging_test::PixelsOf;

struct Colour {
  int b, g, r;
};
// The photo's ground is not white, so the preview shows where the picture ends; the face box
// has a colour of its own.
constexpr Colour kGround{210, 220, 230}, kFace{120, 170, 220}, kWhite{255, 255, 255};

bool Near(const std::uint8_t* px, Colour c, int tolerance = 24) {
  return std::abs(px[0] - c.b) <= tolerance && std::abs(px[1] - c.g) <= tolerance &&
         std::abs(px[2] - c.r) <= tolerance;
}

Pixels FacePhoto(int w, int h, const CRect& face) {
  Pixels p = imaging_test::Flat(w, h, kGround.b, kGround.g, kGround.r, 255);
  for (int y = face.top; y < face.bottom; ++y)
    for (int x = face.left; x < face.right; ++x) {
      std::uint8_t* px = At(p, w, x, y);
      px[0] = static_cast<std::uint8_t>(kFace.b);
      px[1] = static_cast<std::uint8_t>(kFace.g);
      px[2] = static_cast<std::uint8_t>(kFace.r);
    }
  return p;
}

// The box of the preview's pixels that pass a test, the preview's bottom line left out.
CRect BoxOf(const Pixels& p, int w, int h, const std::function<bool(const std::uint8_t*)>& keep) {
  CRect box(w, h, 0, 0);
  for (int y = 0; y < h - 1; ++y)
    for (int x = 0; x < w; ++x)
      if (keep(At(p, w, x, y))) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

// The catalogue opened modally on the in-memory desktop over a view with the photo, driven by
// real presses.
class CatalogueWindow : public ::testing::Test {
 protected:
  void Open(int w, int h, const CRect& face) {
    width = w;
    height = h;
    photo = imaging_test::ToBitmap(FacePhoto(w, h, face), w, h);
    view.SetPhoto(photo.get());
    view.faceRect[0] = face.left;
    view.faceRect[1] = face.top;
    view.faceRect[2] = face.Width();
    view.faceRect[3] = face.Height();
    frame.view = &view;
    catalogue = std::make_unique<CPopOutJiaoSe>(own.context);
    catalogue->mainFrame = &frame;
  }
  void TearDown() override {
    photofx::PenHistory(frame.bitmapHistory, frame.editBitmap).Clear();
  }
  CPoint OnScreen(CPoint inPreview) {
    CPoint p(inPreview.x + catalogue->layout.previewRect.left, inPreview.y + catalogue->layout.previewRect.top);
    catalogue->ClientToScreen(&p);
    return p;
  }
  // The preview as drawn, without the brush circle, which follows the pointer.
  Pixels Preview() {
    const int tool = catalogue->selectedTool;
    catalogue->selectedTool = -1;
    std::unique_ptr<Gdiplus::Bitmap> drawn = catalogue->RenderPreview();
    catalogue->selectedTool = tool;
    return PixelsOf(drawn.get());
  }
  // A pen stroke between two points (preview coordinates): the photo pixels the pen was given
  // at the press and at the last move (null when it did not paint), and the pictures before and
  // after. A press alone paints nothing, so the pen has to move.
  struct StrokeResult {
    std::optional<CPoint> pressed, moved;
    Pixels shownBefore, shownAfter, before, after;
  };
  StrokeResult Stroke(CPoint from, CPoint to) {
    StrokeResult r;
    r.shownBefore = Preview();
    r.before = PixelsOf(catalogue->resultBitmap.get());
    auto penPoint = [this]() -> std::optional<CPoint> {
      if (!catalogue->painting || !PaintCoreStroke()) return std::nullopt;
      const PointerCoords& c = PaintCoreStroke()->current;
      return CPoint(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)));
    };
    const CPoint a = OnScreen(from), b = OnScreen(to);
    desk.MoveTo(a.x, a.y);
    desk.Press(a.x, a.y);
    r.pressed = penPoint();
    for (int i = 1; i <= 4; ++i) desk.MoveTo(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4);
    r.moved = penPoint();
    desk.Release(b.x, b.y);
    r.shownAfter = Preview();
    r.after = PixelsOf(catalogue->resultBitmap.get());
    return r;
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
  OwnProgramContext own;
  // A fresh dialog for each photo, so no pointer circle is left over from the last one.
  std::unique_ptr<CPopOutJiaoSe> catalogue;
};

struct Shape {
  const char* name;
  int w, h;
  CRect face;
};
// Photos the preview enlarges (portrait, landscape, a small one about seven times) and one it
// shrinks (a large camera photo); faces at an edge leave part of the preview without picture.
const Shape kShapes[] = {
    {"portrait", 900, 1200, CRect(300, 300, 600, 660)},
    {"landscape", 1600, 600, CRect(700, 150, 950, 400)},
    {"camera", 2400, 1800, CRect(900, 500, 1600, 1300)},
    {"small", 200, 150, CRect(70, 40, 130, 110)},
    {"face at the left edge", 900, 1200, CRect(0, 400, 200, 800)},
    {"face at the top edge", 900, 1200, CRect(300, 0, 700, 200)},
};

// The buttons under the preview keep apart, however wide the skin's faces are.
TEST_F(CatalogueWindow, TheButtonsUnderThePreviewDoNotTouch) {
  // Faces as wide as the program's skin draws them: the first reaches past where the second starts.
  SkinImages& s = own.images;
  for (SkinImage* face : {&s.pz_btnyt_normal, &s.pz_btnyt_hover, &s.pz_btnyt_down})
    *face = new Gdiplus::Bitmap(96, 30, PixelFormat32bppARGB);
  for (SkinImage* face : {&s.wc_btn_normal1, &s.wc_btn_over1, &s.wc_btn_down1, &s.qx_btn_normal1, &s.qx_btn_over1,
                          &s.qx_btn_down1})
    *face = new Gdiplus::Bitmap(94, 26, PixelFormat32bppARGB);
  Open(900, 1200, CRect(300, 300, 600, 660));
  std::vector<CRect> buttons;
  Run([&] {
    for (CWnd* b : {static_cast<CWnd*>(&catalogue->originalButton), static_cast<CWnd*>(&catalogue->okButton),
                    static_cast<CWnd*>(&catalogue->cancelButton)}) {
      CRect r;
      b->GetWindowRect(&r);
      buttons.push_back(r);
    }
  });
  ASSERT_EQ(buttons.size(), 3u);
  for (std::size_t i = 1; i < buttons.size(); ++i) {
    EXPECT_FALSE(buttons[i].IsRectEmpty());
    EXPECT_GE(buttons[i].left - buttons[i - 1].right, 8) << "button " << i;
  }
  s.FreeAll();
}

// Each tool's name is drawn whole inside its row of the narrow tool column, the three-character
// ones too: as much ink as the name drawn on its own, none on the column's last pixel column (where
// a cut name runs out) and none outside its row.
TEST_F(CatalogueWindow, EachToolNameIsDrawnWholeInItsRow) {
  const std::filesystem::path runtime = KALYRA_RUNTIME_DIR;
  if (!std::filesystem::exists(runtime / "Language/Language.ini")) GTEST_SKIP() << "no program folder with texts";
  struct Folder {
    CString saved = AppFolderPath;
    ~Folder() { AppFolderPath = saved; }
  } folder;
  AppFolderPath = CString((platform::ProgramPath(runtime.string()) + L"\\").c_str());
  own.context.programFolder = AppFolderPath;
  CreateSkinPens(own.pens);
  Open(900, 1200, CRect(300, 300, 600, 660));
  Pixels named, bare;
  int w = 0, h = 0;
  Run([&] {
    std::unique_ptr<Gdiplus::Bitmap> drawn = catalogue->RenderToolColumn();
    CString names[photofx::kToolRows];
    for (int i = 0; i < photofx::kToolRows; ++i) std::swap(names[i], catalogue->toolNames[i]);
    std::unique_ptr<Gdiplus::Bitmap> empty = catalogue->RenderToolColumn();
    for (int i = 0; i < photofx::kToolRows; ++i) std::swap(names[i], catalogue->toolNames[i]);
    ASSERT_TRUE(drawn && empty);
    w = static_cast<int>(drawn->GetWidth());
    h = static_cast<int>(drawn->GetHeight());
    named = PixelsOf(drawn.get());
    bare = PixelsOf(empty.get());
  });
  ASSERT_GT(w, 0);
  ASSERT_TRUE(own.pens.font12);
  auto ink = [](const Pixels& a, const Pixels& b, int w, int x, int y) {
    const std::uint8_t *p = At(a, w, x, y), *q = At(b, w, x, y);
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
  };
  // The name alone, in the same font on a wide white picture.
  auto inkAlone = [this](const CString& name) {
    Gdiplus::Bitmap wide(200, 60, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&wide);
      Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255)), black(Gdiplus::Color(255, 0, 0, 0));
      g.FillRectangle(&white, 0, 0, 200, 60);
      g.DrawString(name, -1, own.pens.font12, Gdiplus::PointF(20, 20), &black);
    }
    const Pixels p = PixelsOf(&wide);
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) n += At(p, 200, x, y)[0] < 195 ? 1 : 0;
    return n;
  };
  int inRows = 0, total = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) total += ink(named, bare, w, x, y) ? 1 : 0;
  for (int i = 0; i < photofx::kToolRows; ++i) {
    const CRect& r = catalogue->layout.toolRects[i];
    const CString& name = catalogue->toolNames[i];
    ASSERT_FALSE(name.IsEmpty()) << "row " << i;
    int n = 0, atEdge = 0;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(h, static_cast<int>(r.bottom)); ++y)
      for (int x = 0; x < w; ++x)
        if (ink(named, bare, w, x, y)) {
          ++n;
          atEdge += x == w - 1 ? 1 : 0;
        }
    inRows += n;
    EXPECT_EQ(atEdge, 0) << "row " << i;
    EXPECT_GE(n, inkAlone(name) * 8 / 10) << "row " << i;
  }
  EXPECT_EQ(inRows, total);
}

TEST_F(CatalogueWindow, TheFaceFillsThePreviewAndThePenPaintsThePhotoPixelUnderThePointer) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    Open(s.w, s.h, s.face);
    Run([&] {
      // The floating pen panel would take the presses on the preview's lower left.
      catalogue->penPanel.ShowWindow(SW_HIDE);
      const CRect area = catalogue->layout.previewRect;
      const int pw = area.Width(), ph = area.Height();
      const Pixels shown = Preview();
      // The face reaches two opposite edges of the preview, in its own shape, centred.
      const CRect face = BoxOf(shown, pw, ph, [](const std::uint8_t* px) { return Near(px, kFace); });
      ASSERT_FALSE(face.IsRectEmpty());
      // An enlarged photo pixel blurs over about the zoom, so its edge may show that far in.
      const double zoom = static_cast<double>(face.Width()) / s.face.Width();  // preview pixels per photo pixel
      const double edge = 1 + zoom / 2;
      const bool across = face.left <= edge && face.right >= pw - edge,
                 down = face.top <= edge && face.bottom >= ph - 1 - edge;
      EXPECT_TRUE(across || down) << face.left << "," << face.top << "," << face.right << "," << face.bottom;
      EXPECT_NEAR(face.Height(), s.face.Height() * zoom, 2 + zoom);
      EXPECT_LE(std::abs(face.left - (pw - face.right)), 2);
      EXPECT_LE(std::abs(face.top - (ph - face.bottom)), 2);

      // The picture is where the dialog draws it: the face box lands where displayRect puts it.
      const CRect d = catalogue->displayRect;
      const double zx = static_cast<double>(d.Width()) / s.w, zy = static_cast<double>(d.Height()) / s.h;
      EXPECT_NEAR(face.left, std::max(0.0, d.left + s.face.left * zx), 1 + zx / 2);
      EXPECT_NEAR(face.right, std::min(static_cast<double>(pw), d.left + s.face.right * zx), 1 + zx / 2);
      EXPECT_NEAR(face.top, std::max(0.0, d.top + s.face.top * zy), 1 + zy / 2);
      EXPECT_NEAR(face.bottom, std::min(ph - 1.0, d.top + s.face.bottom * zy), 1 + zy / 2);

      // The pen gets the photo pixel drawn under the pointer, within a preview pixel, at the
      // press and as it moves; and the stroke shows under the pointer, in the photo and the
      // preview.
      auto drawnUnder = [&](const CPoint& pen, const CPoint& pointer) {
        EXPECT_NEAR(d.left + (pen.x + 0.5) * zx, pointer.x + 0.5, zx / 2 + 1) << pointer.x << "," << pointer.y;
        EXPECT_NEAR(d.top + (pen.y + 0.5) * zy, pointer.y + 0.5, zy / 2 + 1) << pointer.x << "," << pointer.y;
      };
      const CRect picture = BoxOf(shown, pw, ph, [](const std::uint8_t* px) { return !Near(px, kWhite, 8); });
      // The pen lays its first dab after some 20 photo pixels of straight movement.
      const int half = std::max(12, static_cast<int>(std::ceil(24 * zx)));
      for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.2, 0.3}, std::pair{0.8, 0.75}}) {
        const CPoint q(picture.left + half + 2 + static_cast<int>(fx * (picture.Width() - 2 * half - 4)),
                       picture.top + half + 2 + static_cast<int>(fy * (picture.Height() - 2 * half - 4)));
        const StrokeResult r = Stroke(q - CPoint(half, 0), q + CPoint(half, 0));
        ASSERT_TRUE(r.pressed && r.moved) << q.x << "," << q.y;
        drawnUnder(*r.pressed, q - CPoint(half, 0));
        drawnUnder(*r.moved, q + CPoint(half, 0));
        const CPoint under((r.pressed->x + r.moved->x) / 2, r.pressed->y);
        EXPECT_NE(std::memcmp(At(r.before, width, under.x, under.y), At(r.after, width, under.x, under.y), 4), 0);
        EXPECT_NE(std::memcmp(At(r.shownBefore, pw, q.x, q.y), At(r.shownAfter, pw, q.x, q.y), 4), 0);
      }

      // Presses beside the picture start no stroke: on the preview where the picture does not
      // reach, and around the preview where the enlarged picture is not drawn, even when the
      // pointer then goes on over the picture.
      const CPoint mid = picture.CenterPoint();
      const CRect preview(0, 0, pw, ph);
      const int reach = 2 * half + 20;
      const struct {
        CPoint from, to;
        bool onPreview;  // pressed on the preview beside the picture
      } beside[] = {
          {CPoint(picture.left - 14, mid.y), CPoint(picture.left + reach, mid.y), true},
          {CPoint(mid.x, picture.top - 14), CPoint(mid.x, picture.top + reach), true},
          {CPoint(picture.right + 13, mid.y), CPoint(picture.right - reach, mid.y), true},
          {CPoint(-33, mid.y), CPoint(picture.left + reach, mid.y), false},      // left of the tool column
          {CPoint(pw + 1, mid.y), CPoint(picture.right - reach, mid.y), false},  // before the catalogue
          {CPoint(-20, ph + 30), CPoint(-20 + reach, ph + 30 - reach), false},   // the button strip
      };
      for (const auto& b : beside) {
        if (b.onPreview && !preview.PtInRect(b.from)) continue;  // the picture reaches that edge
        const StrokeResult r = Stroke(b.from, b.to);
        EXPECT_FALSE(r.pressed || r.before != r.after) << b.from.x << "," << b.from.y;
      }
    });
  }
}

class CountedSaves : public FrameServices {
 public:
  int saves = 0;
  bool saveSucceeds = true;
  bool RunSaveDialog() override {
    ++saves;
    return saveSucceeds;
  }
};

// Confirming an effect takes the makeup into the photo and empties the history: with makeup on
// the photo the user is asked first, as before opening another photo, and a cancel stays in the
// catalogue with the makeup as it was.
TEST_F(CatalogueWindow, ConfirmingAnEffectOverMakeupAsksFirst) {
  struct Case {
    const char* what;
    bool makeup;
    int answer;  // the prompt's button; 0: no prompt expected
    bool commits;
    int saves;
    bool saveSucceeds = true;
  } cases[] = {
      {"no makeup", false, 0, true, 0},
      {"cancel", true, IDC_BESAVE_CANCEL, false, 0},
      {"go on unsaved", true, IDC_BESAVE_NO, true, 0},
      {"save first", true, IDC_BESAVE_YES, true, 1},
      // The save dialog cancelled (or the save failed): the makeup stays.
      {"save first, the save cancelled", true, IDC_BESAVE_YES, false, 1, false},
  };
  CountedSaves services;
  FrameServices* const ownServices = frame.services;
  frame.services = &services;
  auto click = [this](HWND dialog, int id) {
    CRect r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    desk.MoveTo(r.CenterPoint().x, r.CenterPoint().y);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(300, 400, CRect(100, 100, 200, 220));
    if (c.makeup) view.makeupOverlay->SetPixel(150, 160, Gdiplus::Color(200, 180, 40, 60));
    services.saves = 0;
    services.saveSucceeds = c.saveSucceeds;
    bool asked = false;
    // The confirm button (drawn from skin pictures this test does not load, so it has no size).
    desk.Script([&] {
      HWND ok = GetDlgItem(catalogue->m_hWnd, kCatalogueOk);
      SendMessage(catalogue->m_hWnd, WM_COMMAND, MAKEWPARAM(kCatalogueOk, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    });
    if (c.answer) {
      desk.Script([&] {
        asked = GetActiveWindow() != catalogue->m_hWnd;
        click(GetActiveWindow(), c.answer);
      });
    }
    if (!c.commits) {
      desk.Script([&] {
        EXPECT_TRUE(catalogue->IsWindowVisible());
        catalogue->EndDialog(IDCANCEL);
      });
    }
    EXPECT_EQ(catalogue->DoModal(), c.commits ? IDOK : IDCANCEL);
    EXPECT_EQ(desk.PendingSteps(), 0u);
    EXPECT_EQ(asked, c.answer != 0);
    EXPECT_EQ(services.saves, c.saves);
    Gdiplus::Color kept;
    view.makeupOverlay->GetPixel(150, 160, &kept);
    EXPECT_EQ(kept.GetA() != 0, c.makeup && !c.commits);
  }
  frame.services = ownServices;
}

TEST_F(CatalogueWindow, TheCloseBoxClosesWhenTheButtonIsLetGoOverIt) {
  Gdiplus::Bitmap box(24, 20);
  own.images.pop_close_normal = own.images.pop_close_hover = &box;
  struct Case {
    const char* what;
    bool releaseOnBox;
  } cases[] = {{"let go over the box", true}, {"slid off the box", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(300, 400, CRect(100, 100, 200, 220));
    desk.Script([&] {
      CRect window;
      catalogue->GetWindowRect(&window);
      const CPoint on(window.left + catalogue->closeButton.rect.CenterPoint().x,
                      window.top + catalogue->closeButton.rect.CenterPoint().y);
      desk.MoveTo(on.x, on.y);
      desk.Press(on.x, on.y);
      const CPoint off = c.releaseOnBox ? on : CPoint(window.left + 60, window.top + 10);
      desk.MoveTo(off.x, off.y);
      desk.Release(off.x, off.y);
    });
    desk.Script([this] {
      if (catalogue->m_hWnd) catalogue->EndDialog(IDOK);
    });
    // The dialog's end says which way it went: the close box is the cancel; a press alone on it
    // (slid off before the release) leaves the dialog open for the next step.
    EXPECT_EQ(catalogue->DoModal(), c.releaseOnBox ? IDCANCEL : IDOK);
  }
  own.images.pop_close_normal = own.images.pop_close_hover = nullptr;
}

}  // namespace
