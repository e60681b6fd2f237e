/*
 * Lets the full-makeup code drive the bars beside it: history calls go to the right bar's record
 * list, lens and eyebrow templates to the left bar's controllers. An eyebrow template either
 * covers the brows inside regions built from the face or loads a picture and its mirror image, and
 * both ways end in the same naming and listing.
 */
#include "kalyra/bars/FullMakeupLink.h"

#include <memory>

#include "foundation/imaging/MirrorMarker.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/FrameServices.h"
#include "platform/core/Path.h"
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

void FullMakeupLink::HideColorBar() {
  if (CMainFrame* frame = left_.mainFrame) frame->services->HideColorBar();
}

void FullMakeupLink::LoadLensTemplate(const CString& path) {
  left_.lenses.LoadTemplate(path);
}

void FullMakeupLink::ApplyEyebrowTemplate(int number, const CString& text, const CString& templateName, int byNumber) {
  CKalyraView* view = left_.kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->workPhoto) return;
  right_.recordList.history.DiscardRedo();
  MakeupLayer(&brows)[2] = doc->browLayer;
  // Read before the brow layers are filled, so brows already in the list are not added again; the
  // second brow stands for both.
  const bool listed = brows[1].image != nullptr;
  if (byNumber == 1) {
    // Landmarks off the photo would cover nothing sensible.
    const LandmarkSet& lm = doc->landmarks;
    if (lm[40].x < 0 || lm[38].y < 0 || lm[28].x > static_cast<LONG>(doc->workPhoto->GetWidth())) return;
    left_.brows.BuildBrowRegionLeft();
    left_.brows.BuildBrowRegionRight();
    left_.brows.CoverBrowLeft();
    left_.brows.CoverBrowRight();
  } else {
    left_.brows.DrawBrowLeft();
    left_.brows.DrawBrowRight();
    CString file = templateName;
    file.Replace(L"jpg", L"png");
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(
        (CString((platform::ProgramFolder() + L"Shangzhuang\\Meibi\\png\\").c_str()) + file).GetString()));
    // A picture that failed to load reports a width of 0.
    if (image && image->GetWidth() > 0) {
      std::unique_ptr<Gdiplus::Bitmap> mirror(CloneWholeBitmap(image.get()));
      // The clone only supplies a bitmap of the right size; its pixels are replaced by the
      // mirrored ones, and the original stays unturned for the left brow.
      MirrorHorizontal(mirror.get(), image.get());
      left_.brows.SetBrowLayerLeft(image.get());
      left_.brows.SetBrowLayerRight(mirror.get());
    }
    for (MakeupLayer& brow : brows) brow.materialName = templateName;
  }
  for (MakeupLayer& brow : brows) {
    // Copied after either branch has finished, so the source picture matches the brow as just
    // made.
    brow.sourceImage.reset(CloneWholeBitmap(brow.image));
    brow.link = 0;
  }
  CString suffix = left_.context.Text(L"KYBarLeftTip00");
  if (byNumber == 1) {
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%d", number);
    suffix += digits;
  } else {
    suffix += text;
  }
  brows[0].name = left_.context.Text(L"KYBarLeftTip30") + L"--" + suffix;
  brows[1].name = left_.context.Text(L"KYBarLeftTip31") + L"--" + suffix;
  if (!listed) {
    AddHistoryRecord(&brows[0]);
    AddHistoryRecord(&brows[1]);
  }
  RedrawHistory();
}
