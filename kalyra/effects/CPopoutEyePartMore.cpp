/*
 * Refines eye shadow, eyeliner, lashes and brows on copies of the photo and of the document's eye
 * layers. OnInitDialog makes the copies and derives a box and part curves for each eye. The mouse
 * handlers then work as a state machine on eyePartMode, partMode and selectedPart, either
 * painting, dragging curve points or passing clicks to the rectangles set by Layout. Layers and
 * curves are in photo pixels; photoRect and zoomPercent convert them to client coordinates. Apply
 * crops the first eye's area back into the document's layers and has the view recompose.
 */
#include "kalyra/effects/CPopoutEyePartMore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/PixelOps.h"
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"

namespace {

using BitmapPtr = CPopoutEyePartMore::BitmapPtr;

void RegisterEyePartTemplate() {
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_EYE_PART_MORE, platform::win::CentredModalTemplate(530, 420));
}

bool HasPixels(Gdiplus::Bitmap* b) { return b && b->GetWidth() > 0 && b->GetHeight() > 0; }

// Gives the caller an independent copy, or null for a missing or unloaded picture, so optional
// layers can be passed through without a check.
BitmapPtr CloneArgb(Gdiplus::Bitmap* b) {
  if (!HasPixels(b)) return nullptr;
  return BitmapPtr(b->Clone(Gdiplus::Rect(0, 0, static_cast<INT>(b->GetWidth()), static_cast<INT>(b->GetHeight())),
                            PixelFormat32bppARGB));
}

BitmapPtr Transparent(int w, int h) {
  // GDI+ cannot make a bitmap with a zero side, so each side is at least 1: 0 by 20 becomes 1 by
  // 20.
  auto b = std::make_unique<Gdiplus::Bitmap>(std::max(w, 1), std::max(h, 1), PixelFormat32bppARGB);
  Gdiplus::Graphics(b.get()).Clear(Gdiplus::Color(0, 0, 0, 0));
  return b;
}

// Makes the second eye's picture from the first eye's; a missing source gives null.
BitmapPtr Mirrored(Gdiplus::Bitmap* b) {
  if (!HasPixels(b)) return nullptr;
  BitmapPtr m = Transparent(static_cast<int>(b->GetWidth()), static_cast<int>(b->GetHeight()));
  MirrorHorizontal(m.get(), b);
  return m;
}

eyepart::Pt P(const POINT& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// The corners, lid middles and the brow point above the eye: eye points k1, k2, l, u of the
// control points and, of the 16 brow points, the one above the upper lid nearest its middle.
eyepart::EyeRefs EyeRefsOf(const ControlPointSet& c, int k1, int k2, int l, int u) {
  eyepart::EyeRefs r{P(c[k1]), P(c[l]), P(c[k2]), P(c[u]), P(c[u])};
  int best = -1;
  // Both brows are searched, and the horizontal distance picks the right one. Image y grows
  // downwards, so a point with y at or below the lid's is skipped. With the lid middle at x = 200,
  // a brow point at 205 beats one at 190. Equal distances keep the lower index.
  for (int i = 25; i <= 40; ++i) {
    if (c[i].y >= c[u].y) continue;
    if (best < 0 || std::abs(c[i].x - c[u].x) < std::abs(c[best].x - c[u].x)) best = i;
  }
  // If no brow point lies above the lid, r.b keeps the upper lid point from the initialiser.
  if (best >= 0) r.b = P(c[best]);
  return r;
}

Gdiplus::Color ArgbColor(std::uint32_t c) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(c)); }

}  // namespace

IMPLEMENT_DYNAMIC(CPopoutEyePartMore, COwnDrawDialog)

BEGIN_MESSAGE_MAP(CPopoutEyePartMore, COwnDrawDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  AFX_ENTRY(WM_NOTIFY, SliderFinal, IDC_EYEPART_PAINT_OPACITY, IDC_EYEPART_LINER_STRENGTH,
            self->OnSliderFinal(reinterpret_cast<NMHDR*>(lParam), result); return true;)
  ON_BN_CLICKED(IDC_EYEPART_OK, OnOkButton)
  ON_BN_CLICKED(IDC_EYEPART_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CPopoutEyePartMore::CPopoutEyePartMore(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, IDD_POPOUT_EYE_PART_MORE, parent) {
  RegisterEyePartTemplate();
}

CPopoutEyePartMore::~CPopoutEyePartMore() = default;

void CPopoutEyePartMore::DoDataExchange(CDataExchange* dx) { COwnDrawDialog::DoDataExchange(dx); }

BOOL CPopoutEyePartMore::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  caption = context.Text(L"KYPopOutEyePartMoreTitleText");
  const SkinImages& s = context.images;
  // Range and start of the sliders by index: 0 stroke opacity, 1 stroke width, 2 lash strength, 3
  // brow thickness, 4 liner strength. SelectCategory repeats the start values of the first two, so
  // change them in both places.
  struct SliderSpec {
    int low, high, start;
  } const specs[5] = {{0, 255, 128}, {1, 8, 2}, {0, 100, 50}, {-5, 5, 0}, {0, 100, 50}};
  for (int k = 0; k < 5; ++k) {
    sliders[k].SetImages(s.non2, s.non1, s.non3, nullptr, nullptr);
    // The ids count up from the opacity slider. The message map's range and OnSliderFinal depend
    // on the ids matching these indices.
    sliders[k].CreateSlider(this, SIZE{178, SkinHeight(s.non3) + 2}, IDC_EYEPART_PAINT_OPACITY + k, 1, 1, 0);
    sliders[k].SetBkColor(bkColor, FALSE);
    sliders[k].SetRange(specs[k].low, specs[k].high, FALSE);
    sliders[k].SetPos(specs[k].start);
    sliders[k].ShowWindow(k < 2 ? SW_SHOW : SW_HIDE);
  }
  const DWORD drawn = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  okButton.Create(L"", drawn, CRect(0, 0, 96, 24), this, IDC_EYEPART_OK);
  cancelButton.Create(L"", drawn, CRect(0, 0, 96, 24), this, IDC_EYEPART_CANCEL);
  okButton.caption = context.Text(L"KYPopOutEyePartMoreBtn11");
  cancelButton.caption = context.Text(L"KYPopOutEyePartMoreBtn12");
  for (COwnDrawButton* b : {&okButton, &cancelButton}) {
    b->SetImages(s.btn_Selected_normal, s.btn_Selected_on, s.btn_Selected_on);
    b->bkColor = bkColor;
  }
  for (int n = 1; n <= 4; ++n) {
    CString lash, liner;
    lash.Format(L"\\Shangzhuang\\Jiemaogao\\LayerJieMao\\jiemao1-%d-l.png", n);
    liner.Format(L"\\Shangzhuang\\Yanxian\\LayerYanXian\\yanxian1-%d-l.png", n);
    for (auto [layer, path] : {std::pair{&lashLayers[n - 1], lash}, std::pair{&linerLayers[n - 1], liner}}) {
      Gdiplus::Bitmap loaded((AppFolderPath + path).GetString(), FALSE);
      // SetStyleStrength rebuilds the working pictures from the pristine ones, which therefore
      // must stay unaltered. If the file did not load, all four pointers become null, and the
      // drawing and scaling code skips them.
      layer->pristine = CloneArgb(&loaded);
      layer->working = CloneArgb(layer->pristine.get());
      layer->mirroredPristine = Mirrored(layer->pristine.get());
      layer->mirrored = CloneArgb(layer->mirroredPristine.get());
    }
  }
  // The part colours start as the first three swatches of the shadow table. The OR sets alpha to
  // 255, turning 0x00CC6633 into 0xFFCC6633.
  for (int i = 0; i < 3; ++i) partColours[i] = eyepart::SwatchTable(0)[i] | 0xFF000000u;
  // OnSize runs from here and sets photoArea, but its call of PlacePhoto does nothing because
  // there is no photo yet. That is why PlacePhoto is called again after the photo is copied.
  SetWindowPos(nullptr, 0, 0, 800, 640, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();

  view_ = mainFrame ? mainFrame->view : nullptr;
  document_ = DocumentOf(view_);
  // Without a photo there is nothing to refine.
  if (!view_ || !HasPixels(document_->workPhoto.get())) {
    // EndDialog does not leave the function, and the code below needs the photo, so the return
    // must follow.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Two copies are needed: brow warping replaces shownPhoto, while pristinePhoto stays the source
  // for each new warp and for the restoring tool button.
  shownPhoto = CloneArgb(document_->workPhoto.get());
  pristinePhoto = CloneArgb(document_->workPhoto.get());
  const int w = static_cast<int>(shownPhoto->GetWidth()), h = static_cast<int>(shownPhoto->GetHeight());
  // The three layers have the photo's size, so photo coordinates apply to them directly and they
  // can be drawn into the same rectangle as the photo.
  previewLayer = Transparent(w, h);
  partOverlay = Transparent(w, h);
  paintLayer = Transparent(w, h);
  PlacePhoto();
  const ControlPointSet& c = document_->controlPoints;
  // Index 0 is the eye of control points 9 to 15 and index 1 that of points 17 to 23. The eye
  // arrays and loops below keep this order.
  const eyepart::EyeRefs refs[2] = {EyeRefsOf(c, 9, 13, 11, 15), EyeRefsOf(c, 17, 21, 19, 23)};
  for (int e = 0; e < 2; ++e) {
    eyeBox[e] = eyepart::ComputeEyeBox(refs[e], e == 1);
    partCurves[e] = eyepart::BuildPartCurves(refs[e], e == 1);
    partFrames[e] = eyepart::PartImageFrame(partCurves[e]);
  }
  // A null copy means that the document has no such layer, and SelectCategory then refuses the
  // category. Apply also takes its crop sizes from the shadow, liner and lash copies.
  shadowTemplate = CloneArgb(document_->eyeShadowLayer[0].image.get());
  shadowMirror = Mirrored(shadowTemplate.get());
  linerCopy = CloneArgb(document_->eyelinerLayer[0].image.get());
  lashCopy = CloneArgb(document_->eyelashLayer[0].image.get());
  browCopy = CloneArgb(document_->browLayer[0].image.get());
  // SelectCategory returns early with a message when there is no shadow picture, so the preview is
  // composed separately first.
  ComposeEyePreview();
  SelectCategory(EyePartCategory::EyeShadow);
  return TRUE;
}

void CPopoutEyePartMore::PlacePhoto() {
  if (!shownPhoto) return;
  // Centres the zoomed photo in photoArea. A 400 by 300 photo at 150 percent is 600 by 450; around
  // the centre (500, 300) it spans 200 to 800 and 75 to 525. Right and bottom are derived from
  // left and top, so odd sizes keep their full width and height.
  const int w = static_cast<int>(shownPhoto->GetWidth()) * zoomPercent / 100;
  const int h = static_cast<int>(shownPhoto->GetHeight()) * zoomPercent / 100;
  const CPoint c = photoArea.CenterPoint();
  photoRect = CRect(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h);
}

void CPopoutEyePartMore::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  // The areas come first because Layout reads bottomArea and PlacePhoto reads photoArea.
  leftArea = CRect(0, 0, 240, cy - 2);
  topArea = CRect(240, 0, cx - 4, 60);
  photoArea = CRect(240, 60, cx - 4, cy - 36);
  bottomArea = CRect(240, cy - 36, cx - 4, cy - 2);
  Layout();
  PlacePhoto();
}

void CPopoutEyePartMore::Layout() {
  const int selected = static_cast<int>(category);
  const int panelHeight = category == EyePartCategory::EyeShadow ? 400 : 320;
  for (int i = 0; i < 4; ++i) {
    // Headers below the selected one move down by the height of the open panel. With the second
    // category selected the tops are 5, 36, 387 and 418. OnPaint repeats the heights 400 and 320
    // and must agree with them.
    const int top = 5 + 31 * i + (i > selected ? panelHeight : 0);
    categoryRects[i] = CRect(5, top, 235, top + 28);
  }
  const int offset = 30 * selected;
  const int panelTop = categoryRects[selected].bottom;
  // Sliders 3009 and 3010, then the category's own slider.
  auto place = [&](int k, int y, int width) {
    if (sliders[k].GetSafeHwnd()) sliders[k].MoveWindow(50, panelTop + y, width, SkinHeight(context.images.non3) + 2);
  };
  place(0, 170, 180);
  place(1, 200, 180);
  // The three category sliders share one place, because SelectCategory shows at most one of them.
  for (int k = 2; k < 5; ++k) place(k, 240, 150);
  for (int k = 0; k < 12; ++k) {
    // Two rows of six: swatch 8 is column 2 of row 1, so x = 20 + 66 = 86 and y = panelTop + 53.
    const int x = 20 + 33 * (k % 6), y = panelTop + 20 + 33 * (k / 6);
    swatchRects[k] = CRect(x, y, x + 25, y + 25);
  }
  customColourRect = CRect(90, panelTop + 86, 200, panelTop + 104);
  paintOnRect = CRect(20, panelTop + 110, 110, panelTop + 134);
  paintOffRect = CRect(120, panelTop + 110, 210, panelTop + 134);
  for (int j = 0; j < 3; ++j) partButtonRects[j] = CRect(20 + 70 * j, panelTop + 280, 80 + 70 * j, panelTop + 300);
  for (int j = 0; j < 3; ++j) partSwatchRects[j] = CRect(20 + 70 * j, panelTop + 310, 80 + 70 * j, panelTop + 330);
  (void)offset;
  zoomTrack = eyepart::ZoomTrack{384, 176};
  // The first button sits left of the track and the others right of it. 560 is the track's end,
  // 384 + 176, so these numbers have to move together with zoomTrack.
  toolRects[0] = CRect(384 - 34, 13, 384 - 4, 47);
  for (int k = 1; k < 5; ++k) toolRects[k] = CRect(560 + 4 + 34 * (k - 1), 13, 560 + 34 + 34 * (k - 1), 47);
  if (okButton.GetSafeHwnd()) okButton.MoveWindow(bottomArea.right - 210, bottomArea.top + 5, 96, 24);
  if (cancelButton.GetSafeHwnd()) cancelButton.MoveWindow(bottomArea.right - 105, bottomArea.top + 5, 96, 24);
}

// Draws a template at the eye box's origin, scaled by its factors. With u = 2 and v = 1.5 a 71 by
// 47 picture covers 142 by 70.5 pixels. The target must use photo coordinates; a missing picture
// is skipped, so callers need no check.
void CPopoutEyePartMore::DrawTemplate(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, int eye) const {
  if (!HasPixels(image)) return;
  const eyepart::EyeBox& b = eyeBox[eye];
  g.DrawImage(image, Gdiplus::RectF(static_cast<float>(b.origin.x), static_cast<float>(b.origin.y),
                                    static_cast<float>(image->GetWidth() * b.u), static_cast<float>(image->GetHeight() * b.v)));
}

void CPopoutEyePartMore::ComposeEyePreview() {
  if (!shownPhoto) return;
  // Composed from an empty layer each time, so nothing of an earlier category or strength remains.
  // The eye shadow lies beneath in all categories; only liner and lashes add layers above it. The
  // caller has to invalidate.
  previewLayer = Transparent(static_cast<int>(shownPhoto->GetWidth()), static_cast<int>(shownPhoto->GetHeight()));
  Gdiplus::Graphics g(previewLayer.get());
  DrawTemplate(g, shadowTemplate.get(), 0);
  DrawTemplate(g, shadowMirror.get(), 1);
  const bool lashes = category == EyePartCategory::Eyelashes;
  if (!lashes && category != EyePartCategory::Eyeliner) return;
  StyleLayer* layers = lashes ? lashLayers : linerLayers;
  const int count = lashes ? lashLayerCount : linerLayerCount;
  for (int n = 0; n < count; ++n) {
    DrawTemplate(g, layers[n].working.get(), 0);
    DrawTemplate(g, layers[n].mirrored.get(), 1);
  }
}

// Uses the first layerCount style layers, the last of them with reduced alpha and those below at
// full strength. Both eyes change alike.
void CPopoutEyePartMore::SetStyleStrength(bool lashes, int position) {
  StyleLayer* layers = lashes ? lashLayers : linerLayers;
  for (int n = 0; n < 4; ++n) {
    // Restarting from the pristine pictures keeps repeated slider moves from fading a layer
    // further and further.
    layers[n].working = CloneArgb(layers[n].pristine.get());
    layers[n].mirrored = CloneArgb(layers[n].mirroredPristine.get());
  }
  const eyepart::StyleStrength s = eyepart::StrengthFromSlider(position);
  // The index requires a layerCount from 1 to 4, the size of the layer arrays.
  StyleLayer& last = layers[s.layerCount - 1];
  if (last.working) CopyAlphaScaled(last.working.get(), last.pristine.get(), s.lastAlphaPercent);
  if (last.mirrored) CopyAlphaScaled(last.mirrored.get(), last.mirroredPristine.get(), s.lastAlphaPercent);
  (lashes ? lashLayerCount : linerLayerCount) = s.layerCount;
  ComposeEyePreview();
  Invalidate(FALSE);
}

void CPopoutEyePartMore::SelectCategory(EyePartCategory c) {
  // The order must match the values of EyePartCategory, which serve as the index here and for the
  // headers.
  Gdiplus::Bitmap* const copies[4] = {shadowTemplate.get(), linerCopy.get(), lashCopy.get(), browCopy.get()};
  const int i = static_cast<int>(c);
  // When the document has no such layer, the user gets a message and the old category stays
  // entirely in force. Index 2, for example, reads KYPopOutEyePartMoreTip03.
  if (!copies[i]) {
    CString key;
    key.Format(L"KYPopOutEyePartMoreTip%.2d", i + 1);
    AfxMessageBox(context.Text(key), MB_OK);
    return;
  }
  sliders[0].SetPos(128);
  sliders[1].SetPos(2);
  for (int k = 2; k < 5; ++k) sliders[k].ShowWindow(SW_HIDE);
  // Clears painting, part editing and the chosen part, so no mode of the old category carries
  // over.
  eyePartMode = 0;
  partMode = false;
  selectedPart = -1;
  // Must be set before Layout and ComposeEyePreview, since both read it.
  category = c;
  Layout();
  if (c == EyePartCategory::Eyeliner) sliders[4].ShowWindow(SW_SHOW);
  if (c == EyePartCategory::Eyelashes) sliders[2].ShowWindow(SW_SHOW);
  if (c == EyePartCategory::Brows) sliders[3].ShowWindow(SW_SHOW);
  // Part editing or switching painting off may have hidden these two, so they are shown again
  // here.
  for (int k = 0; k < 2; ++k) sliders[k].ShowWindow(SW_SHOW);
  ComposeEyePreview();
  Invalidate(FALSE);
}

void CPopoutEyePartMore::BuildPartImages() {
  // Mode 10 means three parts; otherwise two are painted.
  const bool three = eyePartMode == 10;
  // The fresh overlay also removes the outlines and dots that DrawPartOverlay left.
  partOverlay = Transparent(static_cast<int>(shownPhoto->GetWidth()), static_cast<int>(shownPhoto->GetHeight()));
  Gdiplus::Graphics g(partOverlay.get());
  for (int e = 0; e < 2; ++e) {
    const eyepart::PartFrame& f = partFrames[e];
    if (f.width <= 0 || f.height <= 0) continue;
    const auto pixels = eyepart::PaintPartImage(partCurves[e], f, three, partColours);
    BitmapPtr image = Transparent(f.width, f.height);
    {
      // The inner scope releases the lock before the blur reads the bitmap. Rows are copied singly
      // because the bitmap's stride may differ from the packed width * 4 of the pixel array.
      imaging::BitmapLock lock(image.get());
      if (!lock.ok()) continue;
      for (int y = 0; y < f.height; ++y)
        std::memcpy(lock.bits() + static_cast<size_t>(lock.stride()) * y, &pixels[static_cast<size_t>(y) * f.width],
                    static_cast<size_t>(f.width) * 4);
    }
    // GaussianBlur returns a new bitmap, and partImages takes ownership of it. Apply later uses
    // the picture of the first eye.
    partImages[e].reset(GaussianBlur(image.get(), 3.0));
    if (partImages[e]) g.DrawImage(partImages[e].get(), f.origin.x, f.origin.y);
  }
  Invalidate(FALSE);
}

// Warps both brows for slider value c. Each call starts from pristinePhoto, so c is an absolute
// setting and does not add to the previous warp.
void CPopoutEyePartMore::SetBrowThickness(int c) {
  if (!view_ || !pristinePhoto) return;
  shownPhoto = CloneArgb(pristinePhoto.get());
  const int w = static_cast<int>(shownPhoto->GetWidth()), h = static_cast<int>(shownPhoto->GetHeight());
  const size_t bytes = static_cast<size_t>(w) * h * 4;
  // Both buffers are tightly packed at 4 bytes per pixel, 480,000 bytes for a 400 by 300 photo.
  // The unique pointers free them if the lock fails; ownership passes to the engine only with
  // release().
  auto source = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
  auto destination = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
  {
    imaging::BitmapLock in(pristinePhoto.get());
    if (!in.ok()) return;
    for (int y = 0; y < h; ++y)
      std::memcpy(source.get() + static_cast<size_t>(y) * w * 4, in.bits() + static_cast<size_t>(in.stride()) * y,
                  static_cast<size_t>(w) * 4);
  }
  // The destination starts as a copy of the source, so areas that no stroke touches still show the
  // photo.
  std::memcpy(destination.get(), source.get(), bytes);
  // The engine frees the two buffers.
  warpEngine.Init(w, h, 4, source.release(), destination.release());
  LiquifyBrush brush;
  brush.radius = 20;
  brush.strength = 0.3;
  brush.mode = kLiquifyMove;
  brush.bilinear = 1;
  brush.supersample = 0;
  brush.supersampleThreshold = 2.0;
  brush.supersampleDepth = 2;
  warpEngine.SetBrush(brush);
  // The two brow groups of the landmarks, the one on the image's left first.
  int groups[2] = {landmark::kRightBrow, landmark::kLeftBrow};
  // Returns a sum, not a mean. Both groups have eight points, so comparing the sums gives the same
  // order.
  auto meanX = [&](int g) {
    long sum = 0;
    for (int i = 0; i < 8; ++i) sum += document_->landmarks[g + i].x;
    return sum;
  };
  if (meanX(groups[1]) < meanX(groups[0])) std::swap(groups[0], groups[1]);
  for (int g : groups)
    for (auto [first, second] : {std::pair{1, 7}, std::pair{3, 5}}) {
      // Points 1 and 7, then 3 and 5, are taken as pairs. The stroke centre has the first point's
      // x and the middle of both heights: y values 100 and 120 give 110.
      const POINT& p1 = document_->landmarks[g + first];
      const POINT& p2 = document_->landmarks[g + second];
      const eyepart::Pt m{static_cast<int>(p1.x), static_cast<int>((p1.y + p2.y) / 2)};
      for (const eyepart::BrowStroke& s : eyepart::BrowStrokes(m, c)) {
        warpEngine.Stroke(s.to.x, s.to.y, s.from.x, s.from.y);
        // The shown photo follows every stroke.
        imaging::BitmapLock out(shownPhoto.get());
        if (!out.ok()) continue;
        // The whole picture is copied after each stroke, so a stroke skipped by a failed lock
        // still appears with the next successful copy.
        for (int y = 0; y < h; ++y)
          std::memcpy(out.bits() + static_cast<size_t>(out.stride()) * y, warpEngine.Destination() + static_cast<size_t>(y) * w * 4,
                      static_cast<size_t>(w) * 4);
      }
    }
  Invalidate(FALSE);
}

namespace {
// Points into the caller's curves, so writing through the result moves the real curve point. Part
// 2 has five points, parts 0 and 1 have eight; count tells the caller where to stop.
eyepart::Pt* CurveOf(eyepart::PartCurves& k, int part, int& count) {
  count = part == 2 ? 5 : 8;
  return part == 0 ? k.a.data() : part == 1 ? k.b.data() : k.c.data();
}
}  // namespace

void CPopoutEyePartMore::ChooseCustomColour() {
  CColorDialog dialog(0, 0, this);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF c = dialog.GetColor();
  // COLORREF stores blue highest and red lowest, while the colour record wants 0xRRGGBB. Red 255,
  // green 128, blue 0 arrives as 0x0080FF and is passed on as 0xFF8000.
  colours.ChooseCustom(static_cast<int>(category),
                       static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c));
  // Part editing exists only under eye shadow, category 0, so record 0 holds the colour just
  // chosen.
  if (partMode && selectedPart >= 0) partColours[selectedPart] = colours.Record(0);
  Invalidate(FALSE);
}

void CPopoutEyePartMore::SelectPart(int part) {
  selectedPart = part;
  // The mouse position lies far outside the picture, so no curve point is drawn as hovered.
  DrawPartOverlay(CPoint(-1000, -1000));
}

// Redraws the selected part's outline and points for both eyes. Drawing happens in photo pixels,
// while the mouse position is in client coordinates.
void CPopoutEyePartMore::DrawPartOverlay(CPoint mouse) {
  if (!shownPhoto || selectedPart < 0) return;
  partOverlay = Transparent(static_cast<int>(shownPhoto->GetWidth()), static_cast<int>(shownPhoto->GetHeight()));
  Gdiplus::Graphics g(partOverlay.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::Pen pen(Gdiplus::Color(185, 255, 102, 0), 1.0f);
  Gdiplus::SolidBrush dot(Gdiplus::Color(185, 255, 102, 0));
  for (eyepart::PartCurves& k : partCurves) {
    int count = 0;
    const eyepart::Pt* pts = CurveOf(k, selectedPart, count);
    const auto poly = eyepart::ClosedSplinePolygon(pts, count);
    std::vector<Gdiplus::PointF> line;
    for (const auto& q : poly) line.emplace_back(static_cast<float>(q[0]), static_cast<float>(q[1]));
    if (!line.empty()) g.DrawPolygon(&pen, line.data(), static_cast<INT>(line.size()));
    for (int i = 0; i < count; ++i) {
      g.FillEllipse(&dot, pts[i].x - 2, pts[i].y - 2, 4, 4);
      // Comparing in client coordinates keeps the catching distance at 5 screen pixels whatever
      // the zoom. OnLButtonDown uses the same test, so a ringed point is one that can be grabbed.
      const CPoint v = ImageToViewPoint(pts[i].x, pts[i].y, photoRect.left, photoRect.top, zoomPercent);
      if (IsPointNear(mouse.x, mouse.y, 5, v.x, v.y)) g.DrawEllipse(&pen, pts[i].x - 6, pts[i].y - 6, 12, 12);
    }
  }
  Invalidate(FALSE);
}

void CPopoutEyePartMore::OnToolButton(int k) {
  if (k == 0) zoomPercent = eyepart::ZoomOut(zoomPercent);
  if (k == 1) zoomPercent = eyepart::ZoomIn(zoomPercent);
  if (k == 4 && pristinePhoto) shownPhoto = CloneArgb(pristinePhoto.get());
  // photoRect depends on zoomPercent, and the coordinate conversions use both, so they have to
  // change together.
  PlacePhoto();
  Invalidate(FALSE);
}

void CPopoutEyePartMore::SetPainting(bool on) {
  // Mode -1 means armed: the next press on the photo starts a stroke. Mode 0 means idle.
  eyePartMode = on ? -1 : 0;
  if (category == EyePartCategory::EyeShadow) {
    // OnPaint hides the paint layer in part mode, so part mode ends when painting starts.
    if (on) partMode = false;
    for (int k = 0; k < 2; ++k) sliders[k].ShowWindow(on ? SW_SHOW : SW_HIDE);
  }
  Invalidate(FALSE);
}

void CPopoutEyePartMore::OnLButtonDown(UINT flags, CPoint p) {
  const int t = eyepart::ThumbCentreForZoom(zoomTrack, zoomPercent);
  if (CRect(t - 7, 22, t + 7, 39).PtInRect(p)) {
    thumbDrag = true;
    // Set on the press already, so a release without any move still finds a valid thumb centre.
    thumbRect = CRect(t - 7, 22, t + 7, 39);
    SetCapture();  // releasing the button anywhere ends the drag
  }
  if (partMode && selectedPart >= 0 && (eyePartMode == 9 || eyePartMode == 10) && photoArea.PtInRect(p)) {
    // The loop condition ends the search once an eye has a hit, so only one point is dragged at a
    // time; -1 means none.
    for (int e = 0; e < 2 && dragPoint[0] < 0 && dragPoint[1] < 0; ++e) {
      int count = 0;
      const eyepart::Pt* pts = CurveOf(partCurves[e], selectedPart, count);
      for (int i = 0; i < count; ++i) {
        const CPoint v = ImageToViewPoint(pts[i].x, pts[i].y, photoRect.left, photoRect.top, zoomPercent);
        if (!IsPointNear(p.x, p.y, 5, v.x, v.y)) continue;
        dragPoint[e] = i;
        // Modes 11 and 12 are drags in the first and second eye. OnMouseMove gets the eye index by
        // subtracting 11.
        eyePartMode = e == 0 ? 11 : 12;
        break;
      }
    }
  }
  // An even mode from 2 to 8 is a finished stroke, so another stroke can start without arming
  // again.
  const bool armed = eyePartMode == -1 || (eyePartMode >= 2 && eyePartMode <= 8 && eyePartMode % 2 == 0);
  if (armed && photoArea.PtInRect(p) && paintLayer) {
    // Gives the stroke modes 1 for shadow, 3 for eyeliner, 5 for lashes and 7 for brows.
    eyePartMode = 1 + 2 * static_cast<int>(category);
    lastStrokePoint_ = p;
  }
  COwnDrawDialog::OnLButtonDown(flags, p);
}

void CPopoutEyePartMore::OnMouseMove(UINT flags, CPoint p) {
  if (thumbDrag) {
    // Only the thumb follows the mouse; the zoom itself changes on release.
    const int c = eyepart::ClampThumbCentre(zoomTrack, p.x);
    thumbRect = CRect(c - 7, 22, c + 7, 39);
    Invalidate(FALSE);
  }
  if ((eyePartMode == 11 || eyePartMode == 12) && photoArea.PtInRect(p)) {
    const int e = eyePartMode - 11;
    int count = 0;
    eyepart::Pt* pts = CurveOf(partCurves[e], selectedPart, count);
    // The selected part decides how many points there are, so the index is checked before writing.
    if (dragPoint[e] >= 0 && dragPoint[e] < count) {
      // The curves are stored in photo pixels, so the mouse position is converted before it is
      // stored.
      const CPoint q = ViewToImagePoint(p.x, p.y, photoRect.left, photoRect.top, zoomPercent);
      pts[dragPoint[e]] = {static_cast<int>(q.x), static_cast<int>(q.y)};
    }
    DrawPartOverlay(p);
  } else if (partMode && selectedPart >= 0 && photoArea.PtInRect(p)) {
    DrawPartOverlay(p);
  }
  const bool stroke = eyePartMode >= 1 && eyePartMode <= 7 && eyePartMode % 2 == 1;
  if (stroke && photoArea.PtInRect(p) && paintLayer) {
    const int cat = static_cast<int>(category);
    // The colour comes from the record and the alpha from the opacity slider: 0xFFCC6633 with the
    // slider at 128 gives 0x80CC6633. Clamping keeps the value within the eight alpha bits.
    const std::uint32_t colour = (colours.Record(cat) & 0x00FFFFFFu) |
                                 (static_cast<std::uint32_t>(std::clamp(sliders[0].GetPos(), 0, 255)) << 24);
    // Both ends are converted, so strokes are kept in photo pixels and later zooming scales them
    // with the photo. The pen width is in photo pixels too.
    const CPoint a = ViewToImagePoint(lastStrokePoint_.x, lastStrokePoint_.y, photoRect.left, photoRect.top, zoomPercent);
    const CPoint b = ViewToImagePoint(p.x, p.y, photoRect.left, photoRect.top, zoomPercent);
    Gdiplus::Graphics g(paintLayer.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(ArgbColor(colour), static_cast<float>(sliders[1].GetPos()));
    g.DrawLine(&pen, a.x, a.y, b.x, b.y);
    // Each segment starts where the last one ended. Moves outside photoArea draw nothing and leave
    // this point as it was.
    lastStrokePoint_ = p;
    Invalidate(FALSE);
  }
  if (std::any_of(std::begin(swatchRects), std::end(swatchRects), [&](const CRect& r) { return r.PtInRect(p); }))
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  COwnDrawDialog::OnMouseMove(flags, p);
}

// Ends a running gesture first: thumb drag, point drag and stroke each return before the click
// tests. Releasing one of them over a button or swatch therefore does not press it.
void CPopoutEyePartMore::OnLButtonUp(UINT flags, CPoint p) {
  if (thumbDrag) {
    thumbDrag = false;
    ReleaseCapture();
    // The new zoom is read from the thumb's last clamped position; the photo must then be placed
    // again.
    zoomPercent = eyepart::ZoomFromThumb(zoomTrack, thumbRect.CenterPoint().x, zoomPercent);
    PlacePhoto();
    Invalidate(FALSE);
    COwnDrawDialog::OnLButtonUp(flags, p);
    return;
  }
  if (eyePartMode == 11 || eyePartMode == 12) {
    if (photoRect.PtInRect(p)) {
      eyePartMode = eyePartMode == 11 ? 9 : 10;
      dragPoint[0] = dragPoint[1] = -1;
    }
    COwnDrawDialog::OnLButtonUp(flags, p);
    return;
  }
  if (partMode)
    for (int j = 0; j < (eyePartMode == 10 ? 3 : 2); ++j)
      if (partSwatchRects[j].PtInRect(p)) SelectPart(j);
  const bool stroke = eyePartMode >= 1 && eyePartMode <= 7 && eyePartMode % 2 == 1;
  if (stroke) {
    // The step from odd to even, such as 3 to 4, marks the stroke as finished and leaves painting
    // armed.
    if (photoRect.PtInRect(p)) ++eyePartMode;
    COwnDrawDialog::OnLButtonUp(flags, p);
    return;
  }
  const int cat = static_cast<int>(category);
  for (int k = 0; k < 12; ++k)
    if (swatchRects[k].PtInRect(p)) {
      colours.ChooseSwatch(cat, k);
      // While a part is selected, a swatch click recolours that part as well as the category's
      // record. The picture of the parts is not repainted until BuildPartImages runs.
      if (partMode && selectedPart >= 0) partColours[selectedPart] = colours.Record(0);
      Invalidate(FALSE);
    }
  if (customColourRect.PtInRect(p)) ChooseCustomColour();
  if (paintOnRect.PtInRect(p)) SetPainting(true);
  if (paintOffRect.PtInRect(p)) SetPainting(false);
  for (int i = 0; i < 4; ++i)
    if (categoryRects[i].PtInRect(p)) SelectCategory(static_cast<EyePartCategory>(i));
  for (int k = 0; k < 5; ++k)
    if (toolRects[k].PtInRect(p)) OnToolButton(k);
  if (category == EyePartCategory::EyeShadow && shownPhoto) {
    if (partButtonRects[0].PtInRect(p) || partButtonRects[1].PtInRect(p)) {
      // Mode 9 edits two parts and mode 10 three. The selection is cleared so that the user first
      // picks a part by its swatch.
      eyePartMode = partButtonRects[0].PtInRect(p) ? 9 : 10;
      partMode = true;
      selectedPart = -1;
      sliders[0].ShowWindow(SW_HIDE);
      sliders[1].ShowWindow(SW_HIDE);
      partOverlay = Transparent(static_cast<int>(shownPhoto->GetWidth()), static_cast<int>(shownPhoto->GetHeight()));
      Invalidate(FALSE);
    } else if (partButtonRects[2].PtInRect(p) && partMode) {
      BuildPartImages();
      // Without a selected part, OnMouseMove no longer redraws the outlines over the finished
      // picture.
      selectedPart = -1;
    }
  }
  COwnDrawDialog::OnLButtonUp(flags, p);
}

void CPopoutEyePartMore::OnSliderFinal(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  if (!header) return;
  // The flag says which style is meant: true for lashes, false for eyeliner.
  if (header->idFrom == IDC_EYEPART_LASH_STRENGTH) SetStyleStrength(true, sliders[2].GetPos());
  if (header->idFrom == IDC_EYEPART_BROW_THICKNESS) SetBrowThickness(sliders[3].GetPos());
  if (header->idFrom == IDC_EYEPART_LINER_STRENGTH) SetStyleStrength(false, sliders[4].GetPos());
}

// Writes the results into the document from the first eye's box only, then closes with IDOK.
// Without a view it just closes.
void CPopoutEyePartMore::Apply() {
  if (view_ && previewLayer) {
    const eyepart::EyeBox& b = eyeBox[0];
    // Cuts w by h photo pixels at the eye box's origin and scales them to a 71 by 47 layer
    // picture, undoing the enlargement made by DrawTemplate.
    auto crop = [&](Gdiplus::Bitmap* source, int w, int h) {
      BitmapPtr out = Transparent(71, 47);
      Gdiplus::Graphics g(out.get());
      g.DrawImage(source, Gdiplus::Rect(0, 0, 71, 47), b.origin.x, b.origin.y, std::max(w, 1), std::max(h, 1),
                  Gdiplus::UnitPixel);
      return out;
    };
    auto replace = [](MakeupLayer& layer, BitmapPtr image) {
      layer.image = std::move(image);
    };
    // The photo area that a 71 by 47 template covers. With u = 2 and v = 1.5 this is 142 by 70, as
    // the fraction is cut off.
    const int w71 = static_cast<int>(71 * b.u), h47 = static_cast<int>(47 * b.v);
    if (shadowTemplate) {
      BitmapPtr canvas = Transparent(static_cast<int>(previewLayer->GetWidth()), static_cast<int>(previewLayer->GetHeight()));
      Gdiplus::Graphics g(canvas.get());
      g.DrawImage(previewLayer.get(), 0, 0);
      // In part mode the blurred part picture goes on top of the preview, once BuildPartImages has
      // made one; otherwise the painted strokes do.
      if (partMode && partImages[0]) {
        g.DrawImage(partImages[0].get(), partFrames[0].origin.x, partFrames[0].origin.y);
        replace(document_->eyeShadowLayer[0], crop(canvas.get(), w71, h47));
      } else {
        g.DrawImage(paintLayer.get(), 0, 0);
        replace(document_->eyeShadowLayer[0],
                crop(canvas.get(), static_cast<int>(shadowTemplate->GetWidth() * b.u),
                     static_cast<int>(shadowTemplate->GetHeight() * b.v)));
      }
    }
    for (bool lashes : {false, true}) {
      Gdiplus::Bitmap* copy = lashes ? lashCopy.get() : linerCopy.get();
      // A style that the document did not have at the start is left alone.
      if (!copy) continue;
      BitmapPtr canvas = Transparent(static_cast<int>(previewLayer->GetWidth()), static_cast<int>(previewLayer->GetHeight()));
      Gdiplus::Graphics g(canvas.get());
      StyleLayer* layers = lashes ? lashLayers : linerLayers;
      // Only the layers in use are drawn, and only for eye 0, the one that is cropped.
      for (int n = 0; n < (lashes ? lashLayerCount : linerLayerCount); ++n) DrawTemplate(g, layers[n].working.get(), 0);
      g.DrawImage(paintLayer.get(), 0, 0);
      replace(lashes ? document_->eyelashLayer[0] : document_->eyelinerLayer[0],
              crop(canvas.get(), static_cast<int>(copy->GetWidth() * b.u), static_cast<int>(copy->GetHeight() * b.v)));
    }
    // Recomposing comes after the replacements, so the view builds its picture from the new
    // layers.
    view_->ComposeMakeupLayers();
  }
  EndDialog(IDOK);
}

void CPopoutEyePartMore::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  if (w <= 0 || h <= 0) return;
  // Everything is drawn into an off-screen bitmap and copied once, which avoids flicker.
  Gdiplus::Bitmap buffer(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&buffer);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.Clear(Gdiplus::Color(255, GetRValue(bkColor), GetGValue(bkColor), GetBValue(bkColor)));
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    g.FillRectangle(&white, photoArea.left, photoArea.top, photoArea.Width(), photoArea.Height());
    const Gdiplus::Rect shown(photoRect.left, photoRect.top, photoRect.Width(), photoRect.Height());
    // A zoomed photo can be larger than photoArea; the clip keeps it off the controls and is
    // lifted before they are drawn.
    g.SetClip(Gdiplus::Rect(photoArea.left, photoArea.top, photoArea.Width(), photoArea.Height()));
    if (shownPhoto) g.DrawImage(shownPhoto.get(), shown);
    // Part mode shows the part overlay instead of the preview and the strokes, which are kept for
    // the other modes.
    if (partMode && partOverlay) {
      g.DrawImage(partOverlay.get(), shown);
    } else {
      if (previewLayer) g.DrawImage(previewLayer.get(), shown);
      if (paintLayer) g.DrawImage(paintLayer.get(), shown);
    }
    g.ResetClip();
    // Left column: the category accordion.
    Gdiplus::SolidBrush button(Gdiplus::Color(255, 230, 230, 232)), selected(Gdiplus::Color(255, 200, 222, 240));
    Gdiplus::SolidBrush panel(Gdiplus::Color(255, 252, 252, 252));
    const int sel = static_cast<int>(category);
    // These heights must equal the panelHeight used in Layout, or the panel and the headers below
    // it no longer meet.
    g.FillRectangle(&panel, 5, categoryRects[sel].bottom, 230, category == EyePartCategory::EyeShadow ? 400 : 320);
    for (int i = 0; i < 4; ++i) {
      const CRect& r = categoryRects[i];
      g.FillRectangle(i == sel ? &selected : &button, r.left, r.top, r.Width(), r.Height());
      CString key;
      key.Format(L"KYPopOutEyePartMoreBtn%.2d", i + 1);
      if (context.pens.font12 && context.pens.brushBlack)
        g.DrawString(context.Text(key), -1, context.pens.font12,
                     Gdiplus::PointF(static_cast<float>(r.left + 76), static_cast<float>(r.top + 5)),
                     context.pens.brushBlack);
    }
    // The category's swatches.
    Gdiplus::Pen frame(Gdiplus::Color(255, 80, 80, 80), 2.0f);
    for (int k = 0; k < 12; ++k) {
      const CRect& r = swatchRects[k];
      Gdiplus::SolidBrush b(ArgbColor(eyepart::SwatchTable(sel)[k] | 0xFF000000u));
      g.FillEllipse(&b, r.left, r.top, r.Width(), r.Height());
      if (colours.SelectedSwatch() == k) g.DrawEllipse(&frame, r.left - 1, r.top - 1, r.Width() + 2, r.Height() + 2);
    }
    Gdiplus::SolidBrush custom(ArgbColor(colours.CustomSwatchColour(sel)));
    g.FillRectangle(&custom, 20, customColourRect.top + 1, 60, 16);
    g.FillRectangle(&button, customColourRect.left, customColourRect.top, customColourRect.Width(), customColourRect.Height());
    if (context.pens.font11 && context.pens.brushBlack)
      g.DrawString(
          context.Text(L"KYPopOutEyePartMoreBtn05"), -1, context.pens.font11,
          Gdiplus::PointF(static_cast<float>(customColourRect.left + 4), static_cast<float>(customColourRect.top + 2)),
          context.pens.brushBlack);
    const wchar_t* paintKeys[2] = {L"KYPopOutEyePartMoreBtn06", L"KYPopOutEyePartMoreBtn07"};
    for (int j = 0; j < 2; ++j) {
      const CRect& r = j == 0 ? paintOnRect : paintOffRect;
      g.FillRectangle(j == 0 && eyePartMode == -1 ? &selected : &button, r.left, r.top, r.Width(), r.Height());
      if (context.pens.font11 && context.pens.brushBlack)
        g.DrawString(context.Text(paintKeys[j]), -1, context.pens.font11,
                     Gdiplus::PointF(static_cast<float>(r.left + 4), static_cast<float>(r.top + 4)),
                     context.pens.brushBlack);
    }
    if (category == EyePartCategory::EyeShadow) {
      const wchar_t* keys[3] = {L"KYPopOutEyePartMoreBtn08", L"KYPopOutEyePartMoreBtn09", L"KYPopOutEyePartMoreBtn10"};
      for (int j = 0; j < 3; ++j) {
        const CRect& r = partButtonRects[j];
        const bool on = (j == 0 && eyePartMode == 9) || (j == 1 && eyePartMode == 10);
        g.FillRectangle(on ? &selected : &button, r.left, r.top, r.Width(), r.Height());
        if (context.pens.font11 && context.pens.brushBlack)
          g.DrawString(context.Text(keys[j]), -1, context.pens.font11,
                       Gdiplus::PointF(static_cast<float>(r.left + 2), static_cast<float>(r.top + 2)),
                       context.pens.brushBlack);
      }
      // Two part swatches appear in mode 9 and three in mode 10; in the other modes none is drawn.
      for (int j = 0; j < (eyePartMode == 10 ? 3 : eyePartMode == 9 ? 2 : 0); ++j) {
        Gdiplus::SolidBrush b(ArgbColor(partColours[j]));
        const CRect& r = partSwatchRects[j];
        g.FillRectangle(&b, r.left, r.top, r.Width(), r.Height());
        if (j == selectedPart) g.DrawRectangle(&frame, r.left - 2, r.top - 2, r.Width() + 3, r.Height() + 3);
        CString number;
        number.Format(L"%d", j + 1);
        if (context.pens.font11 && context.pens.brushBlack)
          g.DrawString(number, -1, context.pens.font11,
                       Gdiplus::PointF(static_cast<float>(r.left + 26), static_cast<float>(r.top + 3)),
                       context.pens.brushBlack);
      }
    }
    // Top strip: zoom track and thumb, tool buttons.
    Gdiplus::SolidBrush track(Gdiplus::Color(255, 190, 190, 195)), thumb(Gdiplus::Color(255, 80, 140, 200));
    g.FillRectangle(&track, zoomTrack.left, 27, zoomTrack.width, 7);
    // During a drag the thumb is drawn where the mouse put it, because zoomPercent still holds the
    // old value.
    const int t = thumbDrag ? thumbRect.CenterPoint().x : eyepart::ThumbCentreForZoom(zoomTrack, zoomPercent);
    g.FillEllipse(&thumb, t - 7, 22, 14, 17);
    for (const CRect& r : toolRects) g.FillRectangle(&button, r.left, r.top, r.Width(), r.Height());
    if (context.pens.font13 && context.pens.brushBlack) {
      g.DrawString(L"-", -1, context.pens.font13, Gdiplus::PointF(static_cast<float>(toolRects[0].left + 11), 20.0f),
                   context.pens.brushBlack);
      g.DrawString(L"+", -1, context.pens.font13, Gdiplus::PointF(static_cast<float>(toolRects[1].left + 9), 20.0f),
                   context.pens.brushBlack);
    }
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&buffer, 0, 0);
}
