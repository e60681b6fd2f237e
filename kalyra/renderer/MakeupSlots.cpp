#include "kalyra/renderer/MakeupSlots.h"

#include "platform/gdiplus/Gdiplus.h"

MakeupSlots::~MakeupSlots() {
  delete lipHighlight;
  delete lipHighlight2;
  for (int i = 0; i < 2; ++i) {
    delete eyelidLayer[i];
    delete eyelidSource[i];
  }
}
