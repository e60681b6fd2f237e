// The main frame's share of a new photo: the preset-thumbnail worker it runs and the daily
// web-tip update that follows a complete run.
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/WinUser.h"

void CMainFrame::PostToUi(std::function<void()> call) { platform::win::PostToUiThread(std::move(call)); }

void CMainFrame::StartPresetThumbnails() {
  // Without a panel, a view or a preset photo no run starts, and the state goes straight to 2, the
  // value a finished run leaves.
  if (!presetPanel || !view || !view->presetPhoto) {
    thumbnailThreadState = 2;
    return;
  }
  presetWorker.onCrop = [this](std::unique_ptr<Gdiplus::Bitmap> crop, const PresetCropBox& box) {
    presetCrop = std::move(crop);
    presetCropScale = box.scale;
    presetCropLeft = box.left;
    presetCropTop = box.top;
  };
  presetWorker.onFinished = [this] {
    // The tip update hangs on this callback, so a run that never finishes starts none.
    thumbnailThreadState = 2;
    if (std::optional<WebTipSettings> update = services->DailyWebTipUpdate()) webTipWorker.Start(*update);
  };
  presetWorker.Start(presetPanel, *view->presetPhoto, view->controlPoints);
}

void CMainFrame::StopPresetThumbnails() {
  if (presetWorker.Stop() && presetPanel) presetPanel->DiscardThumbnailRun();
  thumbnailThreadState = 1;
}

void CMainFrame::HandOverNewPhoto(const std::function<void()>& setUp) {
  // The worker stops before setUp runs because setUp may replace the photo and control points the
  // worker was started with; the new run then begins from the replaced ones.
  StopPresetThumbnails();
  if (presetPanel) presetPanel->MarkAllPending();
  if (setUp) setUp();
  StartPresetThumbnails();
}

void CMainFrame::EndWorkers() {
  presetWorker.Stop();
  webTipWorker.Stop();
  // Released after the worker has stopped, since onCrop fills it.
  presetCrop.reset();
}
