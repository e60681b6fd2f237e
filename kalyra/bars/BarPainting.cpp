/*
 * Paints the history list, the bottom bar and the right bar's tabs from skin images, pens and
 * rectangles that the caller has worked out. The painters only read the models and draw back to
 * front, so the order of the calls decides what stays visible. A slider comes as a ready bitmap if
 * the input has one and is otherwise drawn by DrawSkinSlider().
 */
#include "kalyra/bars/BarPainting.h"

#include <algorithm>

#include "kalyra/ui/SkinButton.h"
#include "platform/gdiplus/Gdiplus.h"

// The height leaves one pixel above and below the thumb, matching the top + 1 at which
// DrawSkinSlider() puts it.
SliderSetup BarSliderSetup(const SkinImages& skin, int id, int labelMode) {
  SliderSetup slider;
  slider.track = skin.non2;
  slider.filled = skin.non1;
  slider.thumb = skin.non3;
  slider.width = SkinWidth(skin.non2) + 50;
  slider.height = SkinHeight(skin.non3) + 2;
  slider.id = id;
  slider.labelMode = labelMode;
  return slider;
}

namespace {

void DrawButton(Gdiplus::Graphics& g, const SkinPens& pens, const PanelButton* b, int textDx) {
  if (!b) return;
  DrawSkin(g, b->currentImage, b->rect);
  DrawCaption(g, b->text, pens.font12, pens.brushBlack, b->rect.left + textDx, b->rect.top + 3);
}

// The visibility frame with its eye at (x, y), the eye only when the layer shows.
void DrawEye(Gdiplus::Graphics& g, const SkinImages& skin, const CRect& icon, int dy, const MakeupLayer* layer) {
  // dy moves frame and eye together; an expanded pair uses 20 to put the second record's eye below
  // the first in the same row. A null layer gives the frame without an eye.
  CRect frame = icon;
  frame.OffsetRect(0, dy);
  DrawSkin(g, skin.select_01, frame);
  if (layer && layer->visible == 1)
    DrawSkin(g, skin.yanjing, CRect(icon.left + 2, icon.top + 2 + dy, icon.left + 16, icon.top + 16 + dy));
}

void DrawName(Gdiplus::Graphics& g, const SkinPens& pens, const HistoryModel& h, int index, const CRect& nameRect,
              int dy) {
  const Gdiplus::Brush* brush = index == h.highlightedRecord ? pens.brushRed : pens.brushBlack;
  DrawCaption(g, h.visibleRecords[index]->name, pens.font12, brush, nameRect.left + 2, nameRect.top + dy);
}

void DrawPanel(Gdiplus::Graphics& g, const ProgramContext& context, const HistoryModel& h, int index,
               const HistoryPaintInput& in) {
  const RecordRow& r = h.rows[index];
  const CRect& p = r.panelRect;
  const SkinImages& s = context.images;
  DrawSkin(g, s.r_top, CRect(p.left, p.top, p.right, p.top + SkinHeight(s.r_top)));
  // The middle piece ends at bottom - 7 and the foot starts at bottom - 8, so they overlap by one
  // pixel and leave no gap; the foot is drawn later and lies on top.
  DrawSkin(g, s.r_center, CRect(p.left, p.top + 8, p.right, p.top + 8 + p.Height() - 15));
  DrawSkin(g, s.r_down, CRect(p.left, p.bottom - 8, p.right, p.bottom - 8 + SkinHeight(s.r_down)));
  DrawSkin(g, in.deleteImage, r.deleteRect);
  if (in.sliderBitmap) DrawSkin(g, in.sliderBitmap, r.sliderRect);
  else DrawSkinSlider(g, s, r.sliderRect, 0, 100, h.visibleRecords[index]->strength);
  DrawCaption(g, in.strengthTip, context.pens.font12, context.pens.brushTeal, 40, r.sliderRect.top + 1);
}

}  // namespace

// The thumb travels the width less its own, so it stays inside r. With r.left 10, width 160, thumb
// 20 and position 50 of 0 to 100, x is 10 + 140 * 50 / 100 = 80 and the filled part ends at 90,
// the thumb's middle. A position out of range is clamped; minimum must not exceed maximum, and
// equal limits give a span of 1 instead of a division by zero.
void DrawSkinSlider(Gdiplus::Graphics& g, const SkinImages& s, const CRect& r, int minimum, int maximum,
                    int position) {
  const int thumbW = SkinWidth(s.non3);
  const int span = std::max(1, maximum - minimum);
  const int travel = std::max(0, r.Width() - thumbW);
  const int x = r.left + travel * (std::clamp(position, minimum, maximum) - minimum) / span;
  const int trackH = std::max(1, SkinHeight(s.non2));
  const int trackTop = r.top + (r.Height() - trackH) / 2;
  DrawSkin(g, s.non2, CRect(r.left, trackTop, r.right, trackTop + trackH));
  DrawSkin(g, s.non1, CRect(r.left, trackTop, x + thumbW / 2, trackTop + trackH));
  DrawSkinAt(g, s.non3, x, r.top + 1);
}

void PaintHistoryList(Gdiplus::Graphics& g, const ProgramContext& context, const HistoryModel& h,
                      const HistoryPaintInput& in) {
  const SkinPens& pens = context.pens;
  const SkinImages& skin = context.images;
  if (pens.penGrey1) g.DrawLine(pens.penGrey1, 1, 0, 1, in.height);
  if (pens.penWhite1) g.DrawLine(pens.penWhite1, 2, 0, 2, in.height);
  DrawButton(g, pens, in.clearButton, 20);
  DrawButton(g, pens, in.upButton, 10);
  DrawButton(g, pens, in.downButton, 10);
  if (in.upButton && in.downButton) {
    CString page;
    page.Format(L"%d/%d", h.currentPage, h.pageCount);
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(in.upButton->rect.right),
                             static_cast<Gdiplus::REAL>(in.downButton->rect.top + 3), 30, 20);
    if (pens.font12 && pens.brushBlack && pens.formatCenter)
      g.DrawString(page, -1, pens.font12, box, pens.formatCenter, pens.brushBlack);
  }
  const int n = static_cast<int>(h.rows.size());
  auto [first, last] = h.PageRange();
  int drawn = 0;
  for (int f = first; f < last; ++f) {
    const RecordRow& r = h.rows[f];
    const MakeupLayer* layer = h.visibleRecords[f];
    // A pair is a record of side 2 directly followed by one of side 1; the reverse order makes no
    // pair. f + 1 < n keeps the look-ahead inside the list.
    const bool paired = GetRecordSide(layer) == 2 && f + 1 < n && GetRecordSide(h.visibleRecords[f + 1]) == 1;
    if (paired && r.expanded) {
      DrawEye(g, skin, r.iconRect, 0, layer);
      DrawPanel(g, context, h, f, in);
      DrawEye(g, skin, r.iconRect, 20, h.visibleRecords[f + 1]);
      DrawName(g, pens, h, f, r.nameRect, 0);
      DrawName(g, pens, h, f + 1, r.nameRect, 20);
      ++f;
      drawn += 2;
    } else if (paired) {
      DrawEye(g, skin, r.iconRect, 0, layer);
      DrawName(g, pens, h, f, r.nameRect, 0);
      // With room for only one more row, the page ends with the first half of the pair: at 10 rows
      // per page and 9 drawn, 11 is too many.
      if (drawn + 2 <= h.rowsPerPage) {
        DrawEye(g, skin, h.rows[f + 1].iconRect, 0, h.visibleRecords[f + 1]);
        DrawName(g, pens, h, f + 1, h.rows[f + 1].nameRect, 0);
      }
      ++f;
      drawn += 2;
    } else {
      DrawEye(g, skin, r.iconRect, 0, layer);
      if (r.expanded) DrawPanel(g, context, h, f, in);
      DrawName(g, pens, h, f, r.nameRect, 0);
      ++drawn;
    }
    // f is now the last record dealt with. A line goes above the next row unless the page is full,
    // the list has ended or f is still record 0.
    if (f > 0 && f < n - 1 && drawn < h.rowsPerPage) {
      const int y = h.rows[f + 1].iconRect.top - 10;
      DrawSkin(g, skin.left_vertical_list, CRect(0, y, in.width, y + 2));
    }
  }
}

void PaintBottomBar(Gdiplus::Graphics& g, const ProgramContext& context, SIZE client, const BottomBarLayout& layout,
                    const PanelButton (&buttons)[kBottomButtonCount], const BottomBarPaintInput& in) {
  DrawSkin(g, context.images.gzq_bg4, CRect(0, 0, client.cx, client.cy));
  if (in.sliderBitmap) DrawSkin(g, in.sliderBitmap, layout.slider);
  else DrawSkinSlider(g, context.images, layout.slider, kZoomMin, kZoomMax, in.zoom);
  // Goes from last to first, so where rectangles overlap the lower index ends on top.
  for (int i = kBottomButtonCount - 1; i >= 0; --i) {
    const PanelButton& b = buttons[i];
    if (b.Contains(in.mouse)) DrawSkin(g, b.highlightImage, b.rect);
    DrawSkinAt(g, b.iconImage, b.rect.left + 4, b.rect.top + 2);
    DrawCaption(g, b.text, context.pens.font11, context.pens.brushBlack, b.rect.left + SkinWidth(b.iconImage) + 3, b.rect.top + 3);
  }
}

// No captions are drawn here; what a tab shows depends on its currentImage alone.
void PaintRightBarTabs(Gdiplus::Graphics& g, const PanelButton (&tabs)[2]) {
  for (const PanelButton& t : tabs) DrawSkin(g, t.currentImage, t.rect);
}
