// The save dialog's format list: a box showing the selected entry with a drop arrow; a click
// drops the entries below it as a menu, Up and Down step through them. Only a chosen entry
// counts, so the box never holds a typed format.
#pragma once
#include <vector>

#include "platform/mfc/Afx.h"

class FormatDropList : public CWnd {
 public:
  int AddString(const CString& text);
  int GetCount() const { return static_cast<int>(entries_.size()); }
  // -1 selects nothing; an index outside the list changes nothing and answers -1.
  int SetCurSel(int index);
  int GetCurSel() const { return selected_; }
  // The selected entry's text, empty without a selection.
  CString SelectedText() const;

 protected:
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CString> entries_;
  int selected_ = -1;
};
