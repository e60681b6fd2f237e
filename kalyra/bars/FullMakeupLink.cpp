#include "kalyra/bars/FullMakeupLink.h"

#include "platform/gdiplus/Gdiplus.h"

void FullMakeupLink::ShowHistoryPane() {
  if (right_.m_hWnd) right_.ShowHistoryPane();
}

void FullMakeupLink::ClearHistory() { right_.recordList.ClearAllRecords(); }

void FullMakeupLink::AddHistoryRecord(MakeupLayer* layer) { right_.recordList.AddRecord(layer); }

void FullMakeupLink::InvalidateHistory() {
  if (right_.recordList.m_hWnd) right_.recordList.Invalidate(TRUE);
}

void FullMakeupLink::RedrawHistory() { right_.recordList.OnPaint(); }

void FullMakeupLink::LoadLensTemplate(const CString& path) {
  delete left_.lensTemplate;
  left_.lensTemplate = Gdiplus::Bitmap::FromFile(path.GetString());
}
