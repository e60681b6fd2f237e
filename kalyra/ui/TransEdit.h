// An edit that shows its parent's picture behind red text: it paints no background of its own,
// copies the parent's pixels under it when erased, and has the parent redraw that area whenever
// old text strokes could remain (a change, losing the focus, a click).
#pragma once
#include "platform/mfc/Afx.h"

class TransEdit : public CEdit {
 public:
  TransEdit();
  ~TransEdit() override;

  HBRUSH CtlColor(CDC* dc, UINT ctlColor);

 protected:
  void OnChange();
  void OnKillFocus();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  // The edit's client rectangle in the parent's client coordinates.
  CRect RectInParent() const;
  void RedrawParentUnder();
  CBrush nullBrush_;
};
