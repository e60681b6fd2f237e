/*
 * Fakes a transparent edit by combining a null background brush, a copy of the parent's pixels on
 * erase, and forced redraws of the parent area underneath.
 */
#include "kalyra/ui/TransEdit.h"

// The reflected entries handle notifications that Windows sends to the parent, so the parent needs
// no code for them; a reflected EN_CHANGE handled here does not reach the parent's own handler.
BEGIN_MESSAGE_MAP(TransEdit, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
  ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
  ON_CONTROL_REFLECT(EN_KILLFOCUS, OnKillFocus)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TransEdit::TransEdit() { nullBrush_.CreateStockObject(NULL_BRUSH); }

TransEdit::~TransEdit() = default;

HBRUSH TransEdit::CtlColor(CDC* dc, UINT) {
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 0, 0));
  return static_cast<HBRUSH>(nullBrush_);
}

CRect TransEdit::RectInParent() const {
  CRect r;
  GetClientRect(&r);
  MapWindowPoints(GetParent(), &r);
  return r;
}

BOOL TransEdit::OnEraseBkgnd(CDC* dc) {
  CWnd* parent = GetParent();
  if (!parent) return TRUE;
  const CRect r = RectInParent();
  CDC* parentDc = parent->GetDC();
  // Copies what the parent shows at this moment, so the parent must have painted the area
  // beforehand.
  dc->BitBlt(0, 0, r.Width(), r.Height(), parentDc, r.left, r.top, SRCCOPY);
  parent->ReleaseDC(parentDc);
  return TRUE;
}

void TransEdit::RedrawParentUnder() {
  CWnd* parent = GetParent();
  if (!parent) return;
  const CRect r = RectInParent();
  parent->RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TransEdit::OnChange() { RedrawParentUnder(); }

void TransEdit::OnKillFocus() { RedrawParentUnder(); }

void TransEdit::OnLButtonDown(UINT flags, CPoint p) {
  // The base class goes first, so its own drawing for the click precedes the redraw.
  CEdit::OnLButtonDown(flags, p);
  RedrawParentUnder();
}

void TransEdit::OnKeyDown(UINT ch, UINT repeat, UINT flags) { CEdit::OnKeyDown(ch, repeat, flags); }
