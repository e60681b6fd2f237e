/*
 * Draws and drives a one-line picker by hand on a plain CWnd. Mouse and keyboard choices both end
 * in SetCurSel, which checks the index, stores it and asks for a repaint; OnPaint then fetches the
 * text through SelectedText. Entries are only ever appended, so an index keeps its meaning once
 * given out. The parent gets no message about a change and has to ask for the selection.
 */
#include "kalyra/app/FormatDropList.h"

#include "platform/gdiplus/Gdiplus.h"

BEGIN_MESSAGE_MAP(FormatDropList, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

int FormatDropList::AddString(const CString& text) {
  entries_.push_back(text);
  return static_cast<int>(entries_.size()) - 1;
}

int FormatDropList::SetCurSel(int index) {
  if (index < -1 || index >= GetCount()) return -1;
  selected_ = index;
  // Entries can be added and selected before the window exists; its first paint then shows the
  // choice.
  if (m_hWnd) Invalidate(TRUE);
  return index;
}

CString FormatDropList::SelectedText() const {
  return selected_ >= 0 && selected_ < GetCount() ? entries_[static_cast<size_t>(selected_)] : CString();
}

void FormatDropList::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  Gdiplus::Graphics g(dc.GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
  Gdiplus::SolidBrush ink(Gdiplus::Color(255, 40, 40, 40));
  Gdiplus::Pen border(Gdiplus::Color(255, 160, 160, 160), 1.0f);
  g.FillRectangle(&white, 0, 0, r.Width(), r.Height());
  g.DrawRectangle(&border, 0, 0, r.Width() - 1, r.Height() - 1);
  // The arrow cell is as wide as the box is high. In a 100 by 20 box the divider stands at x = 80,
  // the arrow centres on x = 90 and the text gets 100 - 20 - 4 = 76 pixels.
  const int arrow = r.Height();
  g.DrawLine(&border, r.Width() - arrow, 1, r.Width() - arrow, r.Height() - 2);
  const float cx = static_cast<float>(r.Width()) - static_cast<float>(arrow) / 2.0f;
  const float cy = static_cast<float>(r.Height()) / 2.0f;
  const Gdiplus::PointF tip[3] = {{cx - 4.0f, cy - 2.0f}, {cx + 4.0f, cy - 2.0f}, {cx, cy + 3.0f}};
  g.FillPolygon(&ink, tip, 3);
  Gdiplus::Font font(L"微软雅黑", 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);  // the dialog's face
  const CString text = SelectedText();
  const Gdiplus::RectF box(3.0f, 0.0f, static_cast<float>(r.Width() - arrow - 4), static_cast<float>(r.Height()));
  Gdiplus::StringFormat middle;
  middle.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  if (!text.IsEmpty()) g.DrawString(text, -1, &font, box, &middle, &ink);
}

void FormatDropList::OnLButtonDown(UINT flags, CPoint p) {
  // Taking the focus lets Up and Down reach this window after a click.
  SetFocus();
  CMenu menu;
  if (entries_.empty() || !menu.CreatePopupMenu()) return;
  // Command ids are the index plus one, because TrackPopupMenu answers 0 when the menu is
  // dismissed: the third entry returns 3 and selects index 2.
  for (size_t i = 0; i < entries_.size(); ++i)
    menu.AppendMenu(MF_STRING | (static_cast<int>(i) == selected_ ? MF_CHECKED : 0), i + 1, entries_[i]);
  CRect r;
  GetWindowRect(&r);
  const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this);
  if (chosen > 0) SetCurSel(chosen - 1);
}

void FormatDropList::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  // With nothing selected, Down moves from -1 to the first entry.
  if (ch == VK_DOWN && selected_ + 1 < GetCount()) SetCurSel(selected_ + 1);
  else if (ch == VK_UP && selected_ > 0) SetCurSel(selected_ - 1);
  else CWnd::OnKeyDown(ch, repeat, flags);
}
