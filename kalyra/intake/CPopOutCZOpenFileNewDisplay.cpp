// The wizard's painting and pointer handling: the step panel, the photo area and the button bar
// each drawn into a buffer and copied to the window in one transfer; presses, moves, the wheel
// and the zoom slider move frames, points and the zoom; the actions run on the release.
#include <algorithm>
#include <cmath>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"

namespace {

int W(const Gdiplus::Bitmap* b) { return b ? static_cast<int>(b->GetWidth()) : 0; }
int H(const Gdiplus::Bitmap* b) { return b ? static_cast<int>(b->GetHeight()) : 0; }

void DrawPicture(Gdiplus::Graphics& g, Gdiplus::Bitmap* b, int x, int y) {
  if (b) g.DrawImage(b, x, y, W(b), H(b));
}

void DrawStretched(Gdiplus::Graphics& g, Gdiplus::Bitmap* b, const CRect& r) {
  if (b && r.Width() > 0 && r.Height() > 0) g.DrawImage(b, Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
}

void DrawText(Gdiplus::Graphics& g, const CString& text, Gdiplus::Font* font, Gdiplus::Brush* brush, int x, int y) {
  if (font && brush && !text.IsEmpty())
    g.DrawString(text, -1, font, Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)), brush);
}

// A text that wraps inside the open step, from (x, y) to a margin before the step's right edge
// (the panel reaches further, past the step's background).
void DrawPanelText(const SkinPens& pens, Gdiplus::Graphics& g, const CString& text, const CRect& step, int x, int y) {
  if (!pens.font12 || !pens.brushBlack || text.IsEmpty()) return;
  const Gdiplus::RectF box(static_cast<float>(x), static_cast<float>(y), static_cast<float>(step.right - 8 - x), 60.0f);
  g.DrawString(text, -1, pens.font12, box, pens.formatNear, pens.brushBlack);
}

// Draws one area through a white buffer of its size, then onto the window at once.
template <class Draw>
void PaintThrough(CWnd& wnd, const CRect& area, Draw draw) {
  if (!wnd.GetSafeHwnd() || area.Width() <= 0 || area.Height() <= 0) return;
  Gdiplus::Bitmap buffer(area.Width(), area.Height(), PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&buffer);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.TranslateTransform(static_cast<float>(-area.left), static_cast<float>(-area.top));
    draw(g);
  }
  CClientDC dc(&wnd);
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&buffer, area.left, area.top, area.Width(), area.Height());
}

bool Inside(const CRect& r, CPoint p) { return r.PtInRect(p) != FALSE; }

}  // namespace

// ---- Painting -----------------------------------------------------------------------------------

void CPopOutCZOpenFileNew::OnPaint() {
  CPaintDC dc(this);
  PaintStepPanel();
  PaintPhotoArea();
  PaintButtonBar();
}

void CPopOutCZOpenFileNew::PaintStepPanel() {
  PaintThrough(*this, panelRect, [this](Gdiplus::Graphics& g) { DrawStepPanel(g); });
}

void CPopOutCZOpenFileNew::PaintPhotoArea() {
  CRect area = photoAreaRect;
  // The first page has no button bar: its pictures and texts reach down over the bar's place.
  if (page == ChoosePhoto) area.bottom += 47;
  PaintThrough(*this, area, [this, area](Gdiplus::Graphics& g) { DrawPhotoArea(g, area); });
}

void CPopOutCZOpenFileNew::PaintButtonBar() {
  if (page == ChoosePhoto) return;
  PaintThrough(*this, buttonBarRect, [this](Gdiplus::Graphics& g) { DrawButtonBar(g); });
}

void CPopOutCZOpenFileNew::DrawStepPanel(Gdiplus::Graphics& g) {
  if (context.pens.penGrey1) g.DrawLine(context.pens.penGrey1, panelRect.right - 2, panelRect.top, panelRect.right - 2, panelRect.bottom);
  for (int i = 0; i < 5; ++i) {
    const CRect& r = stepHeaderRects[i];
    DrawStretched(g, stepHeaderPictures[i].get(), r);
    if (arrowClosed) DrawPicture(g, arrowClosed.get(), r.right - 8 - W(arrowClosed.get()), r.top);
  }
  const CRect& open = stepHeaderRects[std::clamp(page, 0, 4)];
  DrawStretched(g, openStepBack.get(), CRect(open.left, open.bottom - 2, open.right, open.bottom - 2 + expandedHeight));
  if (openStepLine)
    g.DrawImage(openStepLine.get(), open.left, open.bottom + expandedHeight - 10, open.Width(), H(openStepLine.get()));
  DrawStretched(g, stepHeaderPictures[std::clamp(page, 0, 4)].get(), open);
  if (arrowOpen) DrawPicture(g, arrowOpen.get(), open.right - 8 - W(arrowOpen.get()), open.top);

  switch (page) {
    case ChoosePhoto:
      DrawPanelText(context.pens, g, context.Text(L"KYPopOutCZOpenTip01"), open, 30, open.bottom + 8);
      break;
    case CropAndRotate:
      DrawPicture(g, cropExample.get(), open.left + 7, open.bottom + 1);
      if (checkMark)
        DrawPicture(g, checkMark.get(), open.right - W(checkMark.get()) - 8,
                    open.bottom - 14 + expandedHeight - H(checkMark.get()));
      break;
    case PositionFace:
      if (manualActive) {
        // The guide: the sample face shifted so the point to place sits under the marker.
        const CRect guide(open.left + 7, open.bottom + 1, open.left + 7 + 145, open.bottom + 1 + 160);
        if (context.pens.penSilver1) g.DrawRectangle(context.pens.penSilver1, guide.left, guide.top, guide.Width(), guide.Height());
        const int step = std::clamp(manualStep, 0, 4);
        const CPoint centre = guide.CenterPoint();
        Gdiplus::Bitmap inner(guide.Width() - 2, guide.Height() - 2, PixelFormat32bppARGB);
        {
          Gdiplus::Graphics ig(&inner);
          ig.Clear(Gdiplus::Color(255, 255, 255, 255));
          ig.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
          const int ox = centre.x - guidePoints[step].x - guide.left + 1, oy = centre.y - guidePoints[step].y - guide.top + 1;
          DrawPicture(ig, guidePicture.get(), ox, oy);
          const int cx = centre.x - guide.left - 1, cy = centre.y - guide.top - 1;
          DrawCrosshairMarker(ig, cx, cy, context.pens.penOrange2);
        }
        g.DrawImage(&inner, guide.left + 1, guide.top + 1, inner.GetWidth(), inner.GetHeight());
        // The step being placed is written larger beside its marker; when it does not fit on one
        // line before the step's edge it wraps, and the other rows close up to make room for it.
        const int textLeft = guide.left + 26 - 4;
        const float room = static_cast<float>(open.right - 4 - textLeft);
        int currentHeight = 23;
        if (context.pens.font12 && manualStep >= 0 && manualStep < 6) {
          Gdiplus::RectF measured;
          g.MeasureString(stepTexts[manualStep], -1, context.pens.font12, Gdiplus::RectF(0, 0, room, 200), context.pens.formatNear, &measured);
          currentHeight = std::max(23, static_cast<int>(std::ceil(measured.Height)) + 6);
        }
        const int available = open.bottom + expandedHeight - 12 - (guide.bottom + 10);
        const int others = std::clamp((available - currentHeight) / 5, 17, 23);
        int y = guide.bottom + 10;
        for (int i = 0; i < 6; ++i) {
          if (i == manualStep) {
            if (context.images.icon_Cards[0]) DrawPicture(g, context.images.icon_Cards[0], guide.left, y);
            if (context.pens.font12 && context.pens.brushTeal && !stepTexts[i].IsEmpty())
              g.DrawString(stepTexts[i], -1, context.pens.font12,
                           Gdiplus::RectF(static_cast<float>(textLeft), static_cast<float>(y + 2), room,
                                          static_cast<float>(currentHeight)),
                           context.pens.formatNear, context.pens.brushTeal);
            y += currentHeight;
          } else {
            DrawText(g, stepTexts[i], context.pens.font11, context.pens.brushBlack, guide.left, y);
            y += others;
          }
        }
      } else {
        DrawPicture(g, detectExample.get(), open.left + 7, open.bottom + 1);
        DrawPanelText(context.pens, g, context.Text(L"KYPopOutCZOpenTip02"), open, 30,
                      open.bottom + H(detectExample.get()) + 8);
        if (checkMark)
          DrawPicture(g, checkMark.get(), open.right - W(checkMark.get()) - 8,
                      open.bottom - 64 + expandedHeight - H(checkMark.get()));
      }
      break;
    case PhotoEffects:
    case SkinSmoothing: {
      const bool effects = page == PhotoEffects;
      const int count = effects ? 6 : 4;
      for (int k = 0; k < count; ++k) {
        const CRect& t = effects ? effectTileRects[k] : smoothTileRects[k];
        DrawPicture(g, tilePictures[k].get(), t.left + 2, t.top + 5);
        CString key = L"KYPopOutCZOpenTip111";
        if (effects || k < 3) key.Format(L"KYPopOutCZOpenTip%.2d", (effects ? 3 : 9) + k);
        DrawText(g, context.Text(key), context.pens.font12, context.pens.brushBlack, t.left + 6, t.bottom - 10);
        // The effect the photo shows now is framed.
        if (effects && k == chosenEffectTile) {
          Gdiplus::Pen orange(Gdiplus::Color(255, 255, 128, 0), 2);
          g.DrawRectangle(&orange, t.left + 1, t.top + 1, t.Width() - 2, t.Height() - 2);
        }
      }
      break;
    }
    default: break;
  }
}

void CPopOutCZOpenFileNew::DrawPhotoArea(Gdiplus::Graphics& g, const CRect& area) {
  const int ox = photoAreaRect.left, oy = photoAreaRect.top;
  const auto shown = [&](const CRect& r) { return CRect(r.left + ox, r.top + oy, r.right + ox, r.bottom + oy); };
  switch (page) {
    case ChoosePhoto: {
      DrawStretched(g, bigExample.get(), bigExampleRect);
      if (checkMark)
        DrawPicture(g, checkMark.get(), bigExampleRect.right - W(checkMark.get()) - 8,
                    bigExampleRect.bottom - 10 - H(checkMark.get()));
      DrawStretched(g, openPicture.get(), openPictureRect);
      DrawStretched(g, cameraPicture.get(), cameraPictureRect);
      DrawText(g, context.Text(L"KYPopOutCZOpenTip12"), context.pens.font12, context.pens.brushGrey, goodExampleRects[0].left,
               goodExampleRects[0].top - 20);
      {
        const CRect& b = badBoxRect;
        Gdiplus::GraphicsPath box;
        box.AddArc(b.left, b.top, 20, 20, 180.0f, 90.0f);
        box.AddArc(b.right - 20, b.top, 20, 20, 270.0f, 90.0f);
        box.AddArc(b.right - 20, b.bottom - 20, 20, 20, 0.0f, 90.0f);
        box.AddArc(b.left, b.bottom - 20, 20, 20, 90.0f, 90.0f);
        box.CloseFigure();
        Gdiplus::SolidBrush fill(Gdiplus::Color(255, 252, 252, 252));
        g.FillPath(&fill, &box);
        if (context.pens.penSilver1) g.DrawPath(context.pens.penSilver1, &box);
        Gdiplus::Font bold(L"宋体", 13.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        DrawText(g, context.Text(L"KYPopOutCZOpenTip120"), &bold, context.pens.brushGrey, b.left + 30, b.top + 10);
      }
      for (int i = 0; i < 4; ++i) {
        const CRect& r = goodExampleRects[i];
        DrawStretched(g, goodExamples[i].get(), r);
        if (i == hoveredGoodExample && context.pens.penGrey1) g.DrawRectangle(context.pens.penGrey1, r.left - 1, r.top - 1, r.Width() + 1, r.Height() + 1);
        DrawStretched(g, badExamples[i].get(), badExampleRects[i]);
        CString key;
        key.Format(L"KYPopOutCZOpenTip%d", 13 + i);
        DrawText(g, context.Text(key), context.pens.font12, context.pens.brushGrey, badExampleRects[i].left, badExampleRects[i].bottom + 5);
      }
      break;
    }
    case CropAndRotate: {
      if (!photo) break;
      const CRect d = shown(displayRect), c = shown(cropRect);
      DrawStretched(g, photo.get(), d);
      // The shade outside the frame, in four bands.
      const CRect bands[4] = {CRect(d.left, d.top, d.right, c.top), CRect(d.left, c.bottom, d.right, d.bottom),
                              CRect(d.left, c.top, c.left, c.bottom), CRect(c.right, c.top, d.right, c.bottom)};
      for (const CRect& b : bands)
        if (b.Width() > 0 && b.Height() > 0) g.FillRectangle(shadeBrush.get(), b.left, b.top, b.Width(), b.Height());
      if (context.pens.penWhite1)
        for (int k = 1; k < 3; ++k) {
          const int x = c.left + c.Width() * k / 3, y = c.top + c.Height() * k / 3;
          g.DrawLine(context.pens.penWhite1, x, c.top, x, c.bottom);
          g.DrawLine(context.pens.penWhite1, c.left, y, c.right, y);
        }
      if (context.pens.penSky1) g.DrawRectangle(context.pens.penSky1, c.left, c.top, c.Width(), c.Height());
      for (const CPoint corner : {CPoint(c.left, c.top), CPoint(c.right, c.top), CPoint(c.left, c.bottom), CPoint(c.right, c.bottom)}) {
        if (context.pens.brushTeal) g.FillEllipse(context.pens.brushTeal, corner.x - 6, corner.y - 6, 12, 12);
        if (context.pens.brushRed) g.FillEllipse(context.pens.brushRed, corner.x - 3, corner.y - 3, 6, 6);
      }
      break;
    }
    case PositionFace: {
      const CRect d = shown(displayRect);
      DrawStretched(g, croppedPhoto.get(), d);
      DrawStretched(g, outlineOverlay.get(), d);
      if (pressMode == PressKeyPointWait || pressMode == PressKeyPointHold) {
        for (int i = 0; i < kKeyPointCount; ++i) {
          if (keyPoints[i].x == kUnsetKeyPoint.x) continue;
          const CPoint s = ToScreen(keyPoints[i]);
          DrawCrosshairMarker(g, s.x, s.y, i == selectedPoint ? context.pens.penOrange2 : context.pens.penBlack2);
        }
      }
      break;
    }
    case PhotoEffects: DrawStretched(g, effectPhoto.get(), shown(displayRect)); break;
    case SkinSmoothing: DrawStretched(g, smoothing.Photo(), shown(displayRect)); break;
    default: break;
  }
  (void)area;
}

void CPopOutCZOpenFileNew::DrawButtonBar(Gdiplus::Graphics& g) {
  const auto draw = [&](const SkinButton& b) { DrawPicture(g, b.current, b.rect.left, b.rect.top); };
  switch (page) {
    case CropAndRotate:
      draw(rotateButton);
      draw(previousButton);
      draw(nextButton);
      break;
    case PositionFace:
      if (zoomSlider.GetSafeHwnd()) zoomSlider.RenderBitmap();
      draw(previousButton);
      draw(nextButton);
      break;
    case PhotoEffects:
      draw(previousButton);
      draw(nextButton);
      draw(resetButton);
      break;
    case SkinSmoothing:
      draw(previousButton);
      draw(finishButton);
      draw(resetButton);
      draw(undoButton);
      break;
    default: break;
  }
}

// ---- Pointer ------------------------------------------------------------------------------------

SkinButton* CPopOutCZOpenFileNew::ButtonAt(CPoint p) {
  SkinButton* buttons[4] = {};
  switch (page) {
    case CropAndRotate: buttons[0] = &rotateButton, buttons[1] = &nextButton, buttons[2] = &previousButton; break;
    case PositionFace: buttons[0] = &nextButton, buttons[1] = &previousButton; break;
    case PhotoEffects: buttons[0] = &resetButton, buttons[1] = &nextButton, buttons[2] = &previousButton; break;
    case SkinSmoothing:
      buttons[0] = &resetButton, buttons[1] = &finishButton, buttons[2] = &previousButton, buttons[3] = &undoButton;
      break;
    default: return nullptr;
  }
  for (SkinButton* b : buttons)
    if (b && Inside(b->rect, p)) return b;
  return nullptr;
}

void CPopOutCZOpenFileNew::OnLButtonDown(UINT, CPoint p) {
  if (page == PositionFace && manualActive) {
    // Until the fifth key point every press places or moves one.
    PressKeyPoint(p);
    return;
  }
  if (page == CropAndRotate) {
    const CPoint q(p.x - photoAreaRect.left, p.y - photoAreaRect.top);
    if (Inside(cropRect, q)) pressMode = PressCropMove;
    const CPoint corners[4] = {{cropRect.left, cropRect.top}, {cropRect.right, cropRect.top},
                               {cropRect.left, cropRect.bottom}, {cropRect.right, cropRect.bottom}};
    for (int i = 0; i < 4; ++i) {
      const int x = corners[i].x + photoAreaRect.left - 6, y = corners[i].y + photoAreaRect.top - 6;
      if (Inside(CRect(x, y, x + 12, y + 12), p)) {
        ::SetCursor(LoadCursor(nullptr, IDC_HAND));
        pressMode = i + 1;
        break;
      }
    }
  } else if (page == PositionFace && croppedPhoto) {
    selectedPoint = -1;
    for (int i = 0; i < kControlPointCount; ++i) {
      const CPoint s = ToScreen(controlPoints[i]);
      if (IsPointNear(s.x, s.y, 5, p.x, p.y)) {
        selectedPoint = i;
        controlPoints[i] = ToPhoto(p);
        pressMode = PressControlPoint;
        BuildOutlineOverlay();
        PaintPhotoArea();
        return;
      }
    }
    const int group = FaceDragGroupAt(controlPoints, ToPhoto(p));
    int first = 0, count = 0;
    if (FaceDragGroupRange(group, &first, &count)) {
      dragGroup = group;
      dragStart = p;
      for (int k = 0; k < count; ++k) dragBase[k] = controlPoints[first + k];
    }
    if (Inside(photoAreaRect, p)) pressMode = PressPan;
  }
  if (SkinButton* b = ButtonAt(p)) {
    b->current = b->down;
    PaintButtonBar();
  }
}

void CPopOutCZOpenFileNew::OnMouseMove(UINT, CPoint p) {
  mousePoint = p;
  const int dx = p.x - previousMousePoint.x, dy = p.y - previousMousePoint.y;
  if (pressMode == PressKeyPointWait || pressMode == PressKeyPointHold) {
    MoveKeyPoint(p);
  } else {
    if (page == CropAndRotate) {
      CRect reach = displayRect;
      reach.InflateRect(8, 8);
      if (!Inside(reach, CPoint(p.x - photoAreaRect.left, p.y - photoAreaRect.top))) pressMode = PressNone;
    }
    if (pressMode == PressCropMove) {
      cropRect = MoveRectInside(cropRect, previousMousePoint.x, previousMousePoint.y, p.x, p.y, displayRect);
      PaintPhotoArea();
    } else if (pressMode >= PressCropTopLeft && pressMode <= PressCropBottomRight) {
      ::SetCursor(LoadCursor(nullptr, IDC_HAND));
      cropRect = ResizeCropRect(cropRect, pressMode, dx, dy, displayRect);
      PaintPhotoArea();
    } else if (pressMode == PressControlPoint && selectedPoint >= 0 && selectedPoint < kControlPointCount) {
      controlPoints[selectedPoint] = ToPhoto(p);
      BuildOutlineOverlay();
      PaintPhotoArea();
    } else if (pressMode == PressPan && dragGroup == DragNone) {
      displayRect = CKalyraView::DragRect(displayRect, previousMousePoint, p);
      ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
      PaintPhotoArea();
    } else if (pressMode == PressNone && page == PositionFace && croppedPhoto &&
               Inside(displayRect, CPoint(p.x - photoAreaRect.left, p.y - photoAreaRect.top))) {
      const int before = selectedPoint;
      if (selectedPoint == -1) {
        for (int i = 0; i < kControlPointCount; ++i) {
          const CPoint s = ToScreen(controlPoints[i]);
          if (IsPointNear(s.x, s.y, 5, p.x, p.y)) {
            selectedPoint = i;
            break;
          }
        }
      } else if (selectedPoint < kControlPointCount) {
        const CPoint s = ToScreen(controlPoints[selectedPoint]);
        if (!IsPointNear(s.x, s.y, 5, p.x, p.y)) selectedPoint = -1;
      }
      if (before != selectedPoint) {
        BuildOutlineOverlay();
        PaintPhotoArea();
      }
    }
    int first = 0, count = 0;
    if (dragGroup != DragNone && FaceDragGroupRange(dragGroup, &first, &count)) {
      const int w = W(croppedPhoto.get());
      const int percent = w > 0 ? displayRect.Width() * 100 / w : 0;
      const int ox = photoAreaRect.left + displayRect.left, oy = photoAreaRect.top + displayRect.top;
      if (percent > 0) {
        for (int k = 0; k < count; ++k) {
          const CPoint v = ImageToViewPoint(dragBase[k].x, dragBase[k].y, ox, oy, percent);
          controlPoints[first + k] = ViewToImagePoint(v.x + p.x - dragStart.x, v.y + p.y - dragStart.y, ox, oy, percent);
        }
        BuildOutlineOverlay();
        PaintPhotoArea();
      }
    }
  }
  // Hover feedback.
  if (page == ChoosePhoto) {
    int hovered = -1;
    for (int i = 0; i < 4; ++i)
      if (Inside(goodExampleRects[i], p)) hovered = i;
    if (hovered >= 0 || Inside(bigExampleRect, p) || Inside(openPictureRect, p)) ::SetCursor(LoadCursor(nullptr, IDC_HAND));
    if (hovered != hoveredGoodExample) {
      hoveredGoodExample = hovered;
      PaintPhotoArea();
    }
  } else {
    if (page == PhotoEffects || page == SkinSmoothing) {
      const int count = page == PhotoEffects ? 6 : 4;
      for (int k = 0; k < count; ++k)
        if (Inside(page == PhotoEffects ? effectTileRects[k] : smoothTileRects[k], p)) ::SetCursor(LoadCursor(nullptr, IDC_HAND));
    }
    UpdateButtonHover(p);
  }
  previousMousePoint = p;
}

void CPopOutCZOpenFileNew::UpdateButtonHover(CPoint p) {
  bool changed = false;
  SkinButton* forward = page == SkinSmoothing ? &finishButton : &nextButton;
  for (SkinButton* b : {&rotateButton, &previousButton, forward, &resetButton, &undoButton}) {
    const bool was = Inside(b->rect, previousMousePoint), is = Inside(b->rect, p);
    if (is && !was) b->current = b->hover, changed = true;
    if (was && !is) b->current = b->normal, changed = true;
  }
  if (changed) PaintButtonBar();
}

void CPopOutCZOpenFileNew::OnLButtonUp(UINT, CPoint p) {
  if (pressMode == PressKeyPointHold) {
    ReleaseKeyPoint();
    return;
  }
  if (manualActive) return;
  pressMode = PressNone;
  dragGroup = DragNone;
  switch (page) {
    case ChoosePhoto:
      if (Inside(openPictureRect, p)) {
        OpenPhotoWithDialog();
        return;
      }
      for (int i = 0; i < 4; ++i)
        if (Inside(goodExampleRects[i], p)) {
          TakeSamplePhoto(i + 1);
          return;
        }
      if (Inside(bigExampleRect, p)) TakeSamplePhoto(0);
      return;
    case CropAndRotate:
      if (Inside(rotateButton.rect, p)) RotatePhoto();
      else if (Inside(nextButton.rect, p)) DetectFace();
      else if (Inside(previousButton.rect, p)) GoBack();
      return;
    case PositionFace:
      if (Inside(nextButton.rect, p)) ConfirmPoints();
      else if (Inside(previousButton.rect, p)) GoBack();
      return;
    case PhotoEffects:
      for (int k = 0; k < 6; ++k)
        if (Inside(effectTileRects[k], p)) {
          ChooseEffect(k);
          return;
        }
      if (Inside(resetButton.rect, p)) ResetEffect();
      else if (Inside(nextButton.rect, p)) GoToSmoothing();
      else if (Inside(previousButton.rect, p)) GoBack();
      return;
    case SkinSmoothing:
      for (int k = 0; k < 4; ++k)
        if (Inside(smoothTileRects[k], p)) {
          SmoothSkin(k);
          return;
        }
      if (Inside(undoButton.rect, p)) UndoSmoothing();
      else if (Inside(resetButton.rect, p)) ResetSmoothing();
      else if (Inside(finishButton.rect, p)) Finish();
      else if (Inside(previousButton.rect, p)) GoBack();
      return;
    default: return;
  }
}

BOOL CPopOutCZOpenFileNew::OnMouseWheel(UINT flags, short delta, CPoint p) {
  if (page == PositionFace && croppedPhoto && (delta == -120 || delta == 120)) {
    const int z = delta < 0 ? std::max(zoomPercent - 10, 30) : std::min(zoomPercent + 10, 300);
    SetZoom(z);
    if (zoomSlider.GetSafeHwnd()) {
      zoomSlider.SetPos(zoomPercent);
      zoomSlider.RenderBitmap();
    }
  }
  return COwnDrawDialog::OnMouseWheel(flags, delta, p);
}

void CPopOutCZOpenFileNew::OnZoomSlider(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  if (page != PositionFace || !croppedPhoto) return;
  SetZoom(zoomSlider.GetPos());
  zoomSlider.RenderBitmap();
}
