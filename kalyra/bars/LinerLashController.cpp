/*
 * Loads an eyeliner or eyelash template as a stack of pictures, merges them into one bitmap and
 * lays that on both eyes as a pair of layers. Liner and lashes take the same path; a flag picks
 * the layer pair, panel, folders and texts. The panel keeps the separate pictures and the layers
 * get the merged one. The history is brought up to date before the view composes and repaints.
 */
#include "kalyra/bars/LinerLashController.h"

#include <algorithm>
#include <memory>

#include "foundation/imaging/PixelOps.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

constexpr int kLinerRecordCode = 5;
constexpr int kLashRecordCode = 6;

// The colour bar's first current colour; black without a colour bar.
COLORREF FirstColor(const ColorBarLink* colors) { return colors ? colors->CurrentColor(0) : 0; }

}  // namespace

void LinerLashController::Apply(bool liner, const CString& path, const CString& materialNumber) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  MakeupLayer* pair = liner ? doc->eyelinerLayer : doc->eyelashLayer;
  StackedPictures& stack = liner ? static_cast<StackedPictures&>(linerPanel_) : lashPanel_;
  const wchar_t* word = liner ? L"Yanxian\\" : L"Jiemaogao\\";
  const wchar_t* layerFolder = liner ? L"LayerYanXian\\" : L"LayerJieMao\\";
  // The four stack pictures first: without the first one the template has no size and changes
  // nothing; a later one that is missing draws nothing.
  BitmapPtr images[kStackedPictureCount];
  for (int n = 0; n < kStackedPictureCount; ++n)
    images[n].reset(LoadTemplatePicture(StackPicturePath(path, word, layerFolder, n + 1)));
  if (!images[0]) return;

  // Nothing has been altered up to here, so a template whose first picture fails to load costs the
  // user neither redo steps nor the current layers.
  DiscardRedoSteps(links_);
  // Only the left slot is asked; the two are listed together.
  const bool listNew = !pair[0].image;
  stack.Release();
  pair[0].materialName = pair[1].materialName = MaterialNameAfter(path, word);
  // The clone has to come before the move, which leaves images[n] null; from here on the pictures
  // are reached through stack.layerImages.
  for (int n = 0; n < kStackedPictureCount; ++n) {
    stack.layerSources[n].reset(CloneWholeBitmap(images[n].get()));
    stack.layerImages[n] = std::move(images[n]);
  }
  const INT w = static_cast<INT>(stack.layerImages[0]->GetWidth());
  const INT h = static_cast<INT>(stack.layerImages[0]->GetHeight());
  BitmapPtr picture(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  {
    Gdiplus::Graphics g(picture.get());
    // A layerCount of 0 still draws the first picture, and one that is too large cannot index past
    // the array.
    const int count = std::clamp(stack.layerCount, 1, kStackedPictureCount);
    for (int n = 0; n < count; ++n)
      if (stack.layerImages[n]) g.DrawImage(stack.layerImages[n].get(), 0, 0, w, h);
  }
  // For lashes the bar is shown before its first colour is read below; for the liner it is shown
  // only after the record is selected.
  if (!liner) host_.ShowColorBarForTemplate();
  // The flag of the left slot decides for both eyes, because both are filled from this one
  // picture.
  if (pair[0].colorChanged) {
    const COLORREF c = FirstColor(links_.colors);
    FillBitmapColor(picture.get(), GetRValue(c), GetGValue(c), GetBValue(c));
  }
  const CString left = context_.Text(liner ? "KYBarLeftTip24" : "KYBarLeftTip22") + materialNumber;
  const CString right = context_.Text(liner ? "KYBarLeftTip25" : "KYBarLeftTip23") + materialNumber;
  FillEyePair(pair, picture.get(), CurrentEyes(*view), left, right);
  GiveEyeRegions(pair, doc->controlPoints);
  CChildDlgRecord* records = links_.records;
  AddNewRecords(records, pair, listNew, listNew);
  host_.SelectFeatureRecord(liner ? kLinerRecordCode : kLashRecordCode, 0.8);
  host_.SelectRecordByName(right);
  if (records) records->OnPaint();
  if (liner) host_.ShowColorBarForTemplate();
  // Both layers note the bar's first colour even when the picture kept its own colours above.
  pair[0].colors[0] = pair[1].colors[0] = FirstColor(links_.colors);
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void LinerLashController::ApplyEyelinerTemplate(const CString& path, int index) {
  ApplyEyelinerTemplateByName(path, MaterialNumberAt(linerPanel_, index));
}

void LinerLashController::ApplyEyelashTemplate(const CString& path, int index) {
  ApplyEyelashTemplateByName(path, MaterialNumberAt(lashPanel_, index));
}
