#include "kalyra/app/CKalyraView.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

CKalyraView::~CKalyraView() {
  delete workPhoto;
  delete originalPhoto;
  delete workPhotoCopy;
  delete faceRegion;
  delete lipHighlight;
  delete lipHighlight2;
  for (int i = 0; i < 2; ++i) {
    delete eyelidLayer[i];
    delete eyelidSource[i];
  }
  delete makeupOverlay;
  delete loadedPhoto;
  delete basePhoto;
  delete beforePhoto;
  delete presetPhoto;
  delete contourBand;
}
