#include "kalyra/document/MakeupDocument.h"

#include "platform/gdiplus/Gdiplus.h"

MakeupDocument::~MakeupDocument() {
  delete workPhoto;
  delete originalPhoto;
  delete workPhotoCopy;
  delete faceRegion;
  delete loadedPhoto;
  delete basePhoto;
  delete beforePhoto;
  delete presetPhoto;
  delete contourBand;
}
