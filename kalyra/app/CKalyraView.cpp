#include "kalyra/app/CKalyraView.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

CKalyraView::~CKalyraView() {
  delete workPhoto;
  delete originalPhoto;
  delete lensBasePhoto;
  delete faceRegion;
  delete pearlLayer;
  delete pearlLayerCopy;
  for (int i = 0; i < 2; ++i) {
    delete eyelidLayer[i];
    delete eyelidLayerCopy[i];
  }
  delete makeupOverlay;
}
