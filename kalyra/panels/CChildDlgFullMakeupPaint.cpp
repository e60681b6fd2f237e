// The preset panel's painting: tabs, the shown page's slots with thumbnails, names, tip icons,
// loading frames and slot frames, all from the browser model.
#include <algorithm>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// A missing bitmap measures 0, so one size test catches both no picture and an empty one.
int Width(const Gdiplus::Bitmap* b) { return b ? static_cast<int>(b->GetWidth()) : 0; }
int Height(const Gdiplus::Bitmap* b) { return b ? static_cast<int>(b->GetHeight()) : 0; }

void DrawRect(Gdiplus::Graphics& g, const Gdiplus::Pen* pen, const CRect& r) {
  if (pen) g.DrawRectangle(pen, static_cast<INT>(r.left), static_cast<INT>(r.top), r.Width(), r.Height());
}

}  // namespace

void CChildDlgFullMakeup::DrawLoadingFrame(Gdiplus::Graphics& g, const CRect& slot) {
  const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255)), grey(Gdiplus::Color(255, 95, 95, 95));
  g.FillRectangle(&white, static_cast<INT>(slot.left), static_cast<INT>(slot.top), slot.Width(), slot.Height());
  if (loadingFrames.empty()) return;
  // The remainder keeps the index inside the list whatever its length: with 8 frames, index 9
  // shows frame 1.
  Gdiplus::Bitmap* frame = loadingFrames[static_cast<size_t>(loadingFrameIndex) % loadingFrames.size()].get();
  const int fw = Width(frame), fh = Height(frame);
  // Centres the frame: 40 pixels in a slot of 100 start 30 in. A frame larger than the slot sticks
  // out on both sides.
  const INT x = static_cast<INT>(slot.left + (slot.Width() - fw) / 2);
  const INT y = static_cast<INT>(slot.top + (slot.Height() - fh) / 2);
  g.FillRectangle(&grey, x, y, fw, fh);
  g.DrawImage(frame, x, y, fw, fh);
}

// Later drawing covers earlier: in each slot the thumbnail comes first, then name, tip icon and
// outline, and the selection's outline goes over the finished slots.
void CChildDlgFullMakeup::Paint(OffscreenCanvas& canvas) {
  Gdiplus::Graphics& g = canvas.Graphics();
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  for (const PanelButton& tab : tabButtons) {
    DrawSkin(g, tab.currentImage, tab.rect);
    DrawCaption(g, tab.text, context.pens.font11, context.pens.brushBlack, tab.rect.left + 7, tab.rect.top + 1);
  }
  for (int j = 0; j < kPresetsPerPage; ++j) {
    const int k = browser.SlotIndex(j);
    // The page's slots fill from the front, so the first one without an entry ends the page.
    if (k < 0) break;
    const CRect& slot = layout.slots[j];
    // k is a place in the shown list, preset the number behind it. The pending state goes by
    // number, the thumbnail and name by place, so the two must not be swapped.
    const int preset = browser.ShownPreset(k);
    Gdiplus::Bitmap* thumbnail = browser.ShownThumbnail(k);
    if (browser.Pending(preset)) {
      DrawLoadingFrame(g, slot);
    } else if (thumbnail && Width(thumbnail) > 0 && Height(thumbnail) > 0) {
      const CRect f = FitImageRect(CRect(0, 0, slot.Width(), slot.Height()), Width(thumbnail), Height(thumbnail));
      const CRect in = FitImageRect(f, Width(thumbnail), Height(thumbnail));
      g.DrawImage(thumbnail, static_cast<INT>(slot.left + 3 + f.left + in.left), static_cast<INT>(slot.top + f.top + in.top),
                  in.Width(), in.Height());
    }
    const CString name = browser.ShownName(k);
    if (context.pens.font12 && context.pens.brushBlack && context.pens.formatCenter && !name.IsEmpty()) {
      const Gdiplus::RectF below(static_cast<Gdiplus::REAL>(slot.left + 3), static_cast<Gdiplus::REAL>(slot.bottom + 4),
                                 static_cast<Gdiplus::REAL>(slot.Width()), static_cast<Gdiplus::REAL>(slot.Height()));
      g.DrawString(name.GetString(), name.GetLength(), context.pens.font12, below, context.pens.formatCenter, context.pens.brushBlack);
    }
    if (context.images.tip_icon) DrawSkinAt(g, context.images.tip_icon, slot.right - 25, slot.bottom - 20);
    DrawRect(g, slot.PtInRect(browser.hoverPoint) ? context.pens.penOrange2 : context.pens.penGrey1, slot);
  }
  if (browser.selectedPreset >= 0 && browser.OnShownPage(browser.selectedPreset)) {
    const CRect& slot = layout.slots[browser.selectedPreset % kPresetsPerPage];
    // With four slots a page, selection 6 belongs to slot 2 (6 % 4) and is outlined only if that
    // slot holds entry 6 now.
    if (browser.SlotIndex(browser.selectedPreset % kPresetsPerPage) == browser.selectedPreset) DrawRect(g, context.pens.penSky2, slot);
  }
}

BOOL CChildDlgFullMakeup::OnEraseBkgnd(CDC* dc) {
  if (!dc) return TRUE;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, RGB(255, 255, 255));
  // TRUE tells Windows that the erasing is done.
  return TRUE;
}

void CChildDlgFullMakeup::OnPaint() {
  if (!m_hWnd) return;
  // Through the paint's beginning: a pending erase whitens the page buttons' strip, which the copy
  // below leaves alone (else what another panel drew there stays).
  { CPaintDC validate(this); }
  // This test comes after the validation: returning before it would leave the area invalid and
  // Windows would keep sending paint messages.
  if (clientSize.cx <= 0 || clientSize.cy <= 0) return;
  OffscreenCanvas canvas(clientSize.cx, clientSize.cy, 255);
  // Paints the full height, but the copy below stops 50 rows short: a client 600 high gets rows 0
  // to 549.
  Paint(canvas);
  // The page buttons' strip stays theirs.
  canvas.Copy(*this, CRect(0, 0, clientSize.cx, std::max(0, clientSize.cy - 50)));
}
