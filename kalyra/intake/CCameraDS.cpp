/*
 * Tears the camera down on request or on destruction; each step tolerates what was never set.
 */
#include "kalyra/intake/CCameraDS.h"

#include "platform/cv1/Cv1.h"

CCameraDS::~CCameraDS() { CloseCamera(); }

void CCameraDS::CloseCamera() {
  // Stop comes first, while mediaControl still holds the device.
  if (connected && mediaControl) mediaControl->Stop();
  filterGraph.reset();
  graphBuilder.reset();
  mediaControl.reset();
  for (std::shared_ptr<void>& other : others) other.reset();
  if (frame) cvReleaseImage(&frame);
  connected = false;
  counts[0] = counts[1] = 0;
  flags[0] = flags[1] = false;
  lastValue = 0;
}
