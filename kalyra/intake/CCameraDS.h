// A second camera class of which only closing exists: nothing opens one; closing stops its
// stream when connected and lets go of everything it holds.
#pragma once
#include <memory>

#include "platform/camera/Camera.h"

struct _IplImage;
typedef struct _IplImage IplImage;

class CCameraDS {
 public:
  CCameraDS() = default;
  virtual ~CCameraDS();
  CCameraDS(const CCameraDS&) = delete;
  CCameraDS& operator=(const CCameraDS&) = delete;

  // Stops the stream when connected, releases the stream's objects in member order and the last
  // frame, and clears the state; closing twice does nothing more.
  void CloseCamera();

  IplImage* frame = nullptr;  // owned
  bool connected = false;
  int counts[2] = {0, 0};
  bool flags[2] = {false, false};
  int lastValue = 0;
  // The stream's objects in member order; the third is the one that runs and stops it.
  std::shared_ptr<void> filterGraph, graphBuilder;
  std::shared_ptr<platform::camera::CaptureDevice> mediaControl;
  std::shared_ptr<void> others[8];
};
