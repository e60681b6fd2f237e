// The left bar's eye-template controllers: eye shadow, eyeliner and eyelashes. A template is drawn
// for the eye on the image's left; the right eye gets its exact mirror image. The view places both
// from the eye control points each time it composes.
#include <memory>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/PixelOps.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/panels/MaterialPaths.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// The colour bar's first current colour; black without a colour bar.
COLORREF FirstColor(const ColorBarLink* colors) {
  return colors ? colors->CurrentColor(0) : 0;
}

void Recompose(CKalyraView& view) {
  view.ComposeMakeupLayers();
  if (view.m_hWnd) view.Invalidate(FALSE);
}

}  // namespace

void CBarLeft::DiscardRedoSteps() {
  if (bottomBar)
    bottomBar->DiscardRedo();
  else if (recordList)
    recordList->history.DiscardRedo();
}

CString CBarLeft::PanelMaterialNumber(int tab, int index) const {
  const CFeaturePanel* panel = nullptr;
  if (tab == kTabEyeliner) panel = &eyelinerPanel;
  else if (tab == kTabEyelashes) panel = &eyelashPanel;
  else if (tab == kTabPupils) panel = &stylePanel;
  else if (tab >= 0 && tab < kFeatureTabCount) panel = dynamic_cast<const CFeaturePanel*>(panelWindows[tab]);
  if (!panel || index < 0 || index >= static_cast<int>(panel->grid.materialNumbers.size())) return CString();
  return panel->grid.materialNumbers[static_cast<size_t>(index)];
}

// ---- Eye shadow --------------------------------------------------------------------------

void CBarLeft::ApplyEyeShadowTemplate(CString path, int index) {
  eyeShadow.ApplyTemplate(path, PanelMaterialNumber(kTabEyeShadow, index));
}


// ---- Eyeliner and eyelashes --------------------------------------------------------------

void CBarLeft::ApplyEyelinerTemplate(CString path, int index) {
  ApplyEyeStack(kTabEyeliner, path, PanelMaterialNumber(kTabEyeliner, index));
}

void CBarLeft::ApplyEyelinerTemplateByName(CString path, CString materialNumber) {
  ApplyEyeStack(kTabEyeliner, path, materialNumber);
}

void CBarLeft::ApplyEyelashTemplate(CString path, int index) {
  ApplyEyeStack(kTabEyelashes, path, PanelMaterialNumber(kTabEyelashes, index));
}

void CBarLeft::ApplyEyelashTemplateByName(CString path, CString materialNumber) {
  ApplyEyeStack(kTabEyelashes, path, materialNumber);
}

void CBarLeft::ApplyEyeStack(int feature, const CString& path, const CString& materialNumber) {
  CKalyraView* view = kalyraView;
  if (!view) return;
  const bool liner = feature == kTabEyeliner;
  MakeupLayer* pair = liner ? view->eyelinerLayer : view->eyelashLayer;
  StackedPictures& stack = liner ? static_cast<StackedPictures&>(eyelinerPanel) : eyelashPanel;
  const wchar_t* word = liner ? L"Yanxian\\" : L"Jiemaogao\\";
  const wchar_t* layerFolder = liner ? L"LayerYanXian\\" : L"LayerJieMao\\";
  // The four stack pictures first: without the first one the template has no size and changes
  // nothing; a later one that is missing draws nothing.
  BitmapPtr images[kStackedPictureCount];
  for (int n = 0; n < kStackedPictureCount; ++n)
    images[n].reset(LoadTemplatePicture(StackPicturePath(path, word, layerFolder, n + 1)));
  if (!images[0]) return;

  DiscardRedoSteps();
  // Only the left slot is asked; the two are listed together.
  const bool listNew = !pair[0].image;
  stack.Release();
  pair[0].materialName = pair[1].materialName = MaterialNameAfter(path, word);
  for (int n = 0; n < kStackedPictureCount; ++n) {
    stack.layerSources[n] = CloneWholeBitmap(images[n].get());
    stack.layerImages[n] = images[n].release();
  }
  const INT w = static_cast<INT>(stack.layerImages[0]->GetWidth());
  const INT h = static_cast<INT>(stack.layerImages[0]->GetHeight());
  BitmapPtr picture(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  {
    Gdiplus::Graphics g(picture.get());
    const int count = std::clamp(stack.layerCount, 1, kStackedPictureCount);
    for (int n = 0; n < count; ++n)
      if (stack.layerImages[n]) g.DrawImage(stack.layerImages[n], 0, 0, w, h);
  }
  if (!liner) ::ShowColorBarForTemplate(*this, paletteVariant);
  if (pair[0].colorChanged) {
    const COLORREF c = FirstColor(colorBar);
    FillBitmapColor(picture.get(), GetRValue(c), GetGValue(c), GetBValue(c));
  }
  const CString left =
      context.Text(liner ? "KYBarLeftTip24" : "KYBarLeftTip22") + materialNumber;
  const CString right =
      context.Text(liner ? "KYBarLeftTip25" : "KYBarLeftTip23") + materialNumber;
  FillEyePair(pair, picture.get(), CurrentEyes(*view), left, right);
  GiveEyeRegions(pair, view->controlPoints);
  AddNewRecords(recordList, pair, listNew, listNew);
  SelectFeatureRecord(liner ? 5 : 6, 0.8);
  SelectRecordByName(right);
  if (recordList) recordList->OnPaint();
  if (liner) ::ShowColorBarForTemplate(*this, paletteVariant);
  pair[0].colors[0] = pair[1].colors[0] = FirstColor(colorBar);
  Recompose(*view);
}
