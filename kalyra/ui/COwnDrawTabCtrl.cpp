/*
 * Draws the tabs and frame of a tab control and switches between tabs. A click asks the layout
 * which tabs lie under the point and passes them to Select, which stores the index, repaints,
 * clears the page and then tells the parent. Paint also records the page's interior in pageRect_,
 * which Select uses for the clearing. The page content is the owner's: Paint sends only the border
 * and the strip to the screen.
 */
#include "kalyra/ui/COwnDrawTabCtrl.h"


IMPLEMENT_DYNAMIC(COwnDrawTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(COwnDrawTabCtrl, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COwnDrawTabCtrl::COwnDrawTabCtrl() = default;

COwnDrawTabCtrl::~COwnDrawTabCtrl() {
  if (m_hWnd) DestroyWindow();
}

BOOL COwnDrawTabCtrl::CreateTabs(CWnd* parent, const RECT& rect, UINT id, int side, int tabWidth, int tabHeight) {
  layout.side = side;
  layout.tabWidth = tabWidth;
  layout.tabHeight = tabHeight;
  layout.width = rect.right - rect.left;
  layout.height = rect.bottom - rect.top;
  ctrlId = static_cast<int>(id);
  return CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void COwnDrawTabCtrl::SetTabs(const std::vector<CString>& tabCaptions) {
  captions = tabCaptions;
  layout.tabCount = static_cast<int>(captions.size());
  // A selection past the new end falls back to the first tab: with index 3 selected and two
  // captions given, selected becomes 0.
  if (layout.selected >= layout.tabCount) layout.selected = 0;
  // No erase is asked for, since an erase would fill the owner's page with bkColor.
  if (m_hWnd) Invalidate(FALSE);
}

void COwnDrawTabCtrl::SetTabPictures(SkinImage selectedPicture, SkinImage normalPicture) {
  selectedPicture_ = selectedPicture;
  normalPicture_ = normalPicture;
}

void COwnDrawTabCtrl::Select(int index) {
  // Choosing the tab that is already selected goes through the same steps and notifies again. The
  // window must exist, because the drawing uses its DC.
  layout.selected = index;
  {
    CDC* dc = GetDC();
    Paint(dc);
    ReleaseDC(dc);
  }
  if (!pageRect_.IsRectEmpty()) {
    CDC* dc = GetDC();
    // Cleared before the notification, so that what the parent draws in its handler stays.
    dc->FillSolidRect(&pageRect_, bkColor);
    ReleaseDC(dc);
  }
  NMHDR nm{};
  nm.hwndFrom = m_hWnd;
  nm.idFrom = static_cast<UINT_PTR>(ctrlId);
  nm.code = 0;
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(ctrlId), reinterpret_cast<LPARAM>(&nm));
}

void COwnDrawTabCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  layout.width = cx;
  layout.height = cy;
}

void COwnDrawTabCtrl::OnPaint() {
  CPaintDC dc(this);
  Paint(&dc);
}

void COwnDrawTabCtrl::Paint(CDC* dc) {
  const int W = layout.width, H = layout.height;
  if (W <= 0 || H <= 0) return;
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(dc, W, H);
  std::vector<BYTE> white(static_cast<size_t>(W) * H * 4, 0xFF);
  canvas.SetBitmapBits(static_cast<DWORD>(white.size()), white.data());
  CBitmap* old = memory.SelectObject(&canvas);
  const bool tabs = layout.tabCount > 0 || normalPicture_;
  {
    Gdiplus::Graphics g(memory.m_hDC);
    if (!tabs) {
      // GDI+ draws a rectangle's outline one pixel beyond the given width and height, hence the
      // minus one: a W of 200 gives columns 0 to 199.
      g.DrawRectangle(&framePen_, 0, 0, W - 1, H - 1);
    } else {
      const CRect page = layout.PageRect();
      g.DrawRectangle(&framePen_, page.left, page.top, page.Width() - 1, page.Height() - 1);
      pageRect_ = CRect(page.left + 1, page.top + 1, page.right - 1, page.bottom - 1);
      const bool horizontal = layout.side == TabStripLayout::Top || layout.side == TabStripLayout::Bottom;
      Gdiplus::Font* font = captionFont;
      for (int i = 0; i < layout.tabCount; ++i) {
        const CRect tab = layout.TabRect(i);
        const bool sel = i == layout.selected;
        // The selected face reaches one pixel into the page so that the two merge.
        CRect face = tab;
        if (sel) {
          switch (layout.side) {
            case TabStripLayout::Top: face.bottom += 1; break;
            case TabStripLayout::Bottom: face.top -= 1; break;
            case TabStripLayout::Left: face.right += 1; break;
            default: face.left -= 1; break;
          }
        }
        SkinImage picture = sel ? selectedPicture_ : normalPicture_;
        // Without a normal picture the selected picture is not used either, and both kinds of tab
        // are filled.
        if (normalPicture_ && picture && picture->GetWidth() > 0)
          g.DrawImage(picture, face.left, face.top, face.Width(), face.Height());
        else
          g.FillRectangle(sel ? &selectedBrush_ : &normalBrush_, face.left, face.top, face.Width(), face.Height());
        g.DrawRectangle(&framePen_, tab.left, tab.top, tab.Width() - 1, tab.Height() - 1);
        if (sel) {
          switch (layout.side) {
            // The white line lies where the face got its extra pixel and leaves out the tab's own
            // frame: a tab from 0 to 60 has frame columns 0 and 59, and the line covers 1 to 58.
            case TabStripLayout::Top: g.DrawLine(&separatorPen_, tab.left + 1, tab.bottom, tab.right - 2, tab.bottom); break;
            case TabStripLayout::Bottom: g.DrawLine(&separatorPen_, tab.left + 1, tab.top - 1, tab.right - 2, tab.top - 1); break;
            case TabStripLayout::Left: g.DrawLine(&separatorPen_, tab.right, tab.top + 1, tab.right, tab.bottom - 2); break;
            default: g.DrawLine(&separatorPen_, tab.left - 1, tab.top + 1, tab.left - 1, tab.bottom - 2); break;
          }
        }
        // The captions and the layout are public and can differ in count, so a tab without a
        // caption keeps its face but gets no text.
        if (!font || i >= static_cast<int>(captions.size())) continue;
        const CString& text = captions[static_cast<size_t>(i)];
        Gdiplus::SolidBrush* ink = sel ? &selectedText_ : &normalText_;
        if (horizontal) {
          Gdiplus::StringFormat centred;
          centred.SetAlignment(Gdiplus::StringAlignmentCenter);
          // With a tabHeight of 30 and a font height of 12, y is tab.top + (30 - 12 - 8) / 2 + 4 =
          // tab.top + 9, and the text box is 16 high.
          const float y = static_cast<float>(tab.top + (layout.tabHeight - fontHeight_ - 8) / 2 + 4);
          g.DrawString(text, -1, font,
                       Gdiplus::RectF(static_cast<float>(tab.left), y, static_cast<float>(tab.Width()),
                                      static_cast<float>(fontHeight_ + 4)),
                       &centred, ink);
        } else {
          const int n = text.GetLength();
          // On the side strips the characters stand below one another, 16 pixels apart. Three
          // characters in a tab 80 high start (80 - 48) / 2 = 16 below its top.
          int y = tab.top + (layout.tabHeight - (fontHeight_ + 4) * n) / 2;
          for (int c = 0; c < n; ++c, y += fontHeight_ + 4) {
            const wchar_t one[2] = {text[c], 0};
            Gdiplus::StringFormat centred;
            centred.SetAlignment(Gdiplus::StringAlignmentCenter);
            g.DrawString(one, 1, font,
                         Gdiplus::RectF(static_cast<float>(tab.left), static_cast<float>(y),
                                        static_cast<float>(tab.Width()), static_cast<float>(fontHeight_ + 4)),
                         &centred, ink);
          }
        }
      }
    }
    g.DrawRectangle(&framePen_, 0, 0, W - 1, H - 1);
  }
  // Only the border and the strip go to the screen: the page belongs to the owner.
  dc->BitBlt(0, 0, W, 1, &memory, 0, 0, SRCCOPY);
  dc->BitBlt(0, H - 1, W, 1, &memory, 0, H - 1, SRCCOPY);
  dc->BitBlt(0, 0, 1, H, &memory, 0, 0, SRCCOPY);
  dc->BitBlt(W - 1, 0, 1, H, &memory, W - 1, 0, SRCCOPY);
  if (tabs) {
    const CRect strip = layout.StripRect();
    dc->BitBlt(strip.left, strip.top, strip.Width(), strip.Height(), &memory, strip.left, strip.top, SRCCOPY);
  }
  memory.SelectObject(old);
}

void COwnDrawTabCtrl::OnLButtonDown(UINT flags, CPoint p) {
  // TabsAt is evaluated once, before the first Select. Should it return several tabs, they are
  // selected and reported in turn and the last one stays.
  for (int i : layout.TabsAt(p)) Select(i);
  CWnd::OnLButtonDown(flags, p);
}

void COwnDrawTabCtrl::OnLButtonUp(UINT flags, CPoint p) { CWnd::OnLButtonUp(flags, p); }

void COwnDrawTabCtrl::OnMouseMove(UINT flags, CPoint p) { CWnd::OnMouseMove(flags, p); }

BOOL COwnDrawTabCtrl::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillSolidRect(&r, bkColor);
  return TRUE;
}
