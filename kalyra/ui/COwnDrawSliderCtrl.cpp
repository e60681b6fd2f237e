/*
 * Draws a slider and turns dragging and wheel turns into values and parent notifications.
 * SliderModel holds the value and the geometry; input changes it, calls PlaceThumb and then
 * PaintNow, so the picture follows the value at once. A drag move or wheel turn also restarts a
 * quiet timer, whose fourth tick reports the value as final. The images have to be set before
 * CreateSlider, because OnCreate refuses to go on without a track and a thumb.
 */
#include "kalyra/ui/COwnDrawSliderCtrl.h"

#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"

IMPLEMENT_DYNAMIC(COwnDrawSliderCtrl, CWnd)

BEGIN_MESSAGE_MAP(COwnDrawSliderCtrl, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_MOUSEWHEEL()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSEHOVER, OnMouseHoverMessage)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMessage)
  ON_WM_TIMER()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {
constexpr UINT_PTR kQuietTimer = 1;
// Four ticks of 200 ms make a rest of about 800 ms.
constexpr UINT kTickMs = 200;
constexpr int kQuietTicks = 4;

bool Drawable(const Gdiplus::Image* image) { return image && image->GetWidth() > 0; }
void Stretch(Gdiplus::Graphics& g, Gdiplus::Image* image, const CRect& r) {
  if (Drawable(image) && r.Width() > 0 && r.Height() > 0) g.DrawImage(image, r.left, r.top, r.Width(), r.Height());
}
}  // namespace

COwnDrawSliderCtrl::COwnDrawSliderCtrl()
    : labelFont_(MakeSkinFont(L"宋体", 13)), labelBrush_(new Gdiplus::SolidBrush(Gdiplus::Color(255, 0, 0, 0))) {}

COwnDrawSliderCtrl::~COwnDrawSliderCtrl() {
  // The window is destroyed here, while the members its handlers use still exist.
  if (m_hWnd) DestroyWindow();
}

void COwnDrawSliderCtrl::SetImages(SkinImage track, SkinImage filled, SkinImage thumb, SkinImage hover,
                                   SkinImage background) {
  trackImage = track;
  filledImage = filled;
  thumbImage = thumb;
  hoverImage = hover;
  backgroundImage = background;
}

void COwnDrawSliderCtrl::SyncImageSizes() {
  model.trackImageW = SkinWidth(trackImage);
  model.trackImageH = SkinHeight(trackImage);
  model.thumbW = SkinWidth(thumbImage);
  model.thumbH = SkinHeight(thumbImage);
}

BOOL COwnDrawSliderCtrl::CreateSlider(CWnd* parentWnd, SIZE size, int id, int orientation, int labelMode, int keep) {
  const int width = static_cast<int>(size.cx), height = static_cast<int>(size.cy);
  // The model is filled before CreateEx because WM_CREATE arrives inside that call and lays out
  // the track from these sizes.
  model.width = width;
  model.height = height;
  model.orientation = orientation;
  model.labelMode = labelMode;
  const BOOL created = CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD, 0, 0, width, height,
                                parentWnd ? parentWnd->m_hWnd : nullptr,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
  parent = parentWnd;
  keepBitmap = keep;
  ctrlId = id;
  // Runs even when no window was made, so an owner can still draw the picture on its own surface.
  RenderBitmap();
  return created;
}

int COwnDrawSliderCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!trackImage || !thumbImage) return -1;
  SyncImageSizes();
  model.LayoutTrack();
  model.PlaceThumb();
  return 0;
}

void COwnDrawSliderCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (!trackImage || !thumbImage) return;
  model.width = cx;
  model.height = cy;
  SyncImageSizes();
  model.LayoutTrack();
  model.PlaceThumb();
}

// Neither the value nor the knob changes here; a SetPos after it clamps to the new range.
void COwnDrawSliderCtrl::SetRange(int minimum, int maximum, BOOL repaint) {
  model.rangeMin = minimum;
  model.rangeMax = maximum;
  rangeSet_ = true;
  if (repaint) PaintNow();
}

void COwnDrawSliderCtrl::SetPos(int value) {
  model.pos = m_hWnd || rangeSet_ ? model.Clamp(value) : value;
  model.PlaceThumb();
  // Without a window this returns at once, and the owner has to call RenderBitmap to refresh the
  // kept picture.
  PaintNow();
}

void COwnDrawSliderCtrl::SetBkColor(COLORREF colour, BOOL repaint) {
  bkColor = colour;
  if (repaint) PaintNow();
}

// The layers both pictures share; the hover image lies first in `bitmap` and over the track on
// the window.
void COwnDrawSliderCtrl::DrawLayers(Gdiplus::Graphics& g, bool hoverFirst) {
  const bool hover = mouseOut == 0 && Drawable(hoverImage);
  const CRect whole(0, 0, model.width, model.height);
  if (hoverFirst && hover) Stretch(g, hoverImage, whole);
  Stretch(g, trackImage, model.trackRect);
  if (!hoverFirst && hover) Stretch(g, hoverImage, whole);
  if (filledImage) Stretch(g, filledImage, model.FilledRect());
  Stretch(g, thumbImage, model.thumbRect);
  if (model.labelMode != 0) {
    const CString label = model.Label();
    const CPoint at = model.LabelOrigin();
    g.DrawString(label, -1, labelFont_.get(), Gdiplus::PointF(static_cast<float>(at.x), static_cast<float>(at.y)),
                 labelBrush_.get());
  }
}

void COwnDrawSliderCtrl::RenderBitmap() {
  bitmap.reset();
  if (model.width <= 0 || model.height <= 0) return;
  // A new ARGB bitmap is fully transparent, and neither bkColor nor the background image is drawn
  // into it, so the owner's surface shows through the gaps.
  bitmap = std::make_unique<Gdiplus::Bitmap>(model.width, model.height, PixelFormat32bppARGB);
  Gdiplus::Graphics g(bitmap.get());
  DrawLayers(g, true);
}

void COwnDrawSliderCtrl::OnPaint() {
  // CPaintDC marks the window as painted; without it WM_PAINT would keep coming. The drawing
  // itself uses the DC that PaintNow gets.
  CPaintDC paint(this);
  PaintNow();
}

// The paint routine, also run directly wherever the control repaints at once.
void COwnDrawSliderCtrl::PaintNow() {
  if (!m_hWnd) return;
  // With a nonzero keepBitmap a repaint leaves the kept picture as it is; CreateSlider and Notify
  // still refresh it.
  if (keepBitmap == 0) RenderBitmap();
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC* dc = GetDC();
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(dc, client.Width(), client.Height());
  std::vector<BYTE> white(static_cast<size_t>(client.Width()) * client.Height() * 4, 0xFF);
  canvas.SetBitmapBits(static_cast<DWORD>(white.size()), white.data());
  CBitmap* old = memory.SelectObject(&canvas);
  {
    Gdiplus::Graphics g(memory.m_hDC);
    if (Drawable(backgroundImage)) {
      g.DrawImage(backgroundImage, 0, 0, model.width, model.height);
    } else {
      Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(bkColor), GetGValue(bkColor), GetBValue(bkColor)));
      g.FillRectangle(&fill, 0, 0, model.width, model.height);
    }
    DrawLayers(g, false);
  }
  dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  ReleaseDC(dc);
}

void COwnDrawSliderCtrl::Notify(int code) {
  // Rendered before the message goes out, so the parent finds the new value already in the kept
  // picture.
  RenderBitmap();
  NMHDR nm{};
  nm.hwndFrom = m_hWnd;
  nm.idFrom = static_cast<UINT_PTR>(ctrlId);
  nm.code = static_cast<UINT>(code);
  if (HWND p = ::GetParent(m_hWnd)) ::SendMessage(p, WM_NOTIFY, static_cast<WPARAM>(ctrlId), reinterpret_cast<LPARAM>(&nm));
}

void COwnDrawSliderCtrl::NotifyChanging() { Notify(SliderChanging); }

void COwnDrawSliderCtrl::NotifyFinal() {
  KillTimer(kQuietTimer);
  Notify(SliderFinal);
}

void COwnDrawSliderCtrl::OnMouseMove(UINT flags, CPoint p) {
  if (mouseOut == 1) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 1;
    TrackMouseEvent(&tme);
  }
  if (dragging == 1) {
    // A drag move starts the rest period again: after three ticks, a move puts tickCount back to 0
    // and four more ticks are needed.
    KillTimer(kQuietTimer);
    tickCount = 0;
    model.pos = model.PosFromPoint(p);
    model.PlaceThumb();
    PaintNow();
    SetTimer(kQuietTimer, kTickMs);
    NotifyChanging();
  }
  CWnd::OnMouseMove(flags, p);
}

LRESULT COwnDrawSliderCtrl::OnMouseHoverMessage(WPARAM, LPARAM) {
  if (mouseOut == 1) {
    mouseOut = 0;
    // Wheel messages go to the focus.
    SetFocus();
    PaintNow();
  }
  return 0;
}

LRESULT COwnDrawSliderCtrl::OnMouseLeaveMessage(WPARAM, LPARAM) {
  if (mouseOut == 0) {
    mouseOut = 1;
    // Leaving ends a drag without a notification of its own; a quiet timer already running still
    // delivers the final one.
    dragging = 0;
    ClipCursor(nullptr);
    if (parent && parent->m_hWnd) parent->SetFocus();
    PaintNow();
  }
  return 0;
}

void COwnDrawSliderCtrl::OnLButtonDown(UINT flags, CPoint p) {
  if (model.InKnobBand(p)) {
    dragging = 1;
    CRect window;
    GetWindowRect(&window);
    // The pointer is confined to the window, in screen coordinates, so that a drag does not run
    // off the control. OnLButtonUp or the leave message frees it.
    ClipCursor(&window);
    model.pos = model.PosFromPoint(p);
    model.PlaceThumb();
    PaintNow();
  }
  CWnd::OnLButtonDown(flags, p);
}

void COwnDrawSliderCtrl::OnLButtonUp(UINT flags, CPoint p) {
  if (dragging == 1) {
    dragging = 0;
    ClipCursor(nullptr);
    // A release sends the final code first and the changing code after it, so the last code the
    // parent gets from it is not the final one.
    NotifyFinal();
    NotifyChanging();
  }
  CWnd::OnLButtonUp(flags, p);
}

void COwnDrawSliderCtrl::OnTimer(UINT_PTR id) {
  if (id != kQuietTimer) {
    CWnd::OnTimer(id);
    return;
  }
  if (++tickCount == kQuietTicks) {
    NotifyFinal();
    KillTimer(kQuietTimer);
    tickCount = 0;
  }
}

BOOL COwnDrawSliderCtrl::OnMouseWheel(UINT flags, short delta, CPoint p) {
  if (mouseOut == 1) return FALSE;
  KillTimer(kQuietTimer);
  tickCount = 0;
  // A turn towards the user lowers the value. With pos 3, step 5 and rangeMin 0, the result is
  // max(-2, 0) = 0.
  if (delta == -WHEEL_DELTA) model.pos = std::max(model.pos - model.step, model.rangeMin);
  else if (delta == WHEEL_DELTA) model.pos = std::min(model.pos + model.step, model.rangeMax);
  model.PlaceThumb();
  PaintNow();
  SetTimer(kQuietTimer, kTickMs);
  NotifyChanging();
  return CWnd::OnMouseWheel(flags, delta, p);
}
