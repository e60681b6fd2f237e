// The left bar's feature panels: the tab's panel prepared and shown.
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"

// The tab's panel prepared and shown (the tab switch's panel step).
void CBarLeft::PreparePanel(int t) {
  // Without a view, symmetric is 0, so the liner and lash panels still get a defined look.
  CKalyraView* view = kalyraView;
  const int symmetric = view ? view->Mirrored(CKalyraView::MirrorPair::Eyes) : 0;
  // The eyelid animation and the hair curve editing stop before the switch, so they also end for a
  // tab that has no case below.
  panelSet.eyelidPanel.StopAnimation();
  hair.StopCurveEditing();
  switch (t) {
    case kTabFoundation:
      // Foundation and pupils share stylePanel. Both cases set the folder and showMaterialNumbers;
      // a case that left the flag alone would keep the other tab's value.
      panelSet.stylePanel.LoadThumbnails(MaterialFolderOf(foundation.foundationMode == FoundationMode::Liquid ? L"Fendiye" : L"Fenbing"), 0);
      panelSet.stylePanel.showMaterialNumbers = 0;
      break;
    case kTabPupils:
      panelSet.stylePanel.LoadThumbnails(MaterialFolderOf(L"Tongkong"), 0);
      panelSet.stylePanel.showMaterialNumbers = 1;
      break;
    case kTabEyeliner:
      panelSet.eyelinerPanel.LoadThumbnails(MaterialFolderOf(L"Yanxian"), 0);
      panelSet.eyelinerPanel.ShowSymmetricLook(symmetric);
      break;
    case kTabEyeShadow:
      eyeShadow.PreparePanel(eyeShadowColors);
      break;
    case kTabEyelashes:
      panelSet.eyelashPanel.LoadThumbnails(MaterialFolderOf(L"Jiemaogao"), 0);
      panelSet.eyelashPanel.ShowSymmetricLook(symmetric);
      break;
    case kTabEyebrows:
      panelSet.eyebrowPanel.SelectTab(0);
      break;
    case kTabLips:
      lips.PreparePanel(*this);
      break;
    case kTabHairDye:
      hair.Prepare();
      break;
    case kTabDoubleEyelid:
      panelSet.eyelidPanel.SelectTab(0);
      break;
    case kTabBlush:
      blush.PreparePanel(panelSet, window.paletteVariant, *this);
      break;
    default:
      break;
  }
  // The panel is shown last, with its thumbnails and sub-tab already in place. A tab without a
  // case goes straight to this step.
  panelSet.Show(t);
}
