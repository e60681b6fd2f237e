/*
 * Takes a save from the button to the finished preset in a fixed order: refusals, name prompt,
 * files, renderings, hand-over. CBarLeft::SaveFullMakeup collects the bar's state and callbacks
 * into a request, and SaveFullMakeupPreset works from that request. The files come before the
 * renderings because the renderer needs the new preset's number. A rendering that comes back null
 * therefore does not undo the save.
 */
#include "kalyra/bars/FullMakeupSave.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/PresetThumbnailWorker.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// Silent without a message callback; without a text lookup the message is empty.
void Tell(const PresetSaveRequest& r, const char* key) {
  if (r.showMessage) r.showMessage(r.text ? r.text(key) : CString());
}

// The face crop the worker made for the thumbnails, or one made the same way when it made none.
struct ThumbnailCrop {
  BitmapPtr image;
  double scale = 1.0;
  int left = 0, top = 0;
};
// Scale, left and top always describe the returned image, so they must be taken from the same
// source as it. With neither a worker crop nor a photo the image stays null, which the caller
// tests before rendering.
ThumbnailCrop FaceCrop(const PresetSaveRequest& r) {
  ThumbnailCrop crop;
  MakeupDocument* doc = DocumentOf(r.view);
  if (r.frame && r.frame->presetCrop) {
    crop.image.reset(CloneWholeBitmap(r.frame->presetCrop));
    crop.scale = r.frame->presetCropScale;
    crop.left = r.frame->presetCropLeft;
    crop.top = r.frame->presetCropTop;
    return crop;
  }
  Gdiplus::Bitmap* photo = doc->presetPhoto.get();
  if (!photo) return crop;
  const PresetCropBox box = ComputePresetCrop(doc->controlPoints, static_cast<int>(photo->GetWidth()),
                                              static_cast<int>(photo->GetHeight()));
  crop.image = CutPresetCrop(*photo, box);
  crop.scale = box.scale;
  crop.left = box.left;
  crop.top = box.top;
  return crop;
}

}  // namespace

PresetSaveResult SaveFullMakeupPreset(const PresetSaveRequest& r, CString& name, int* number) {
  MakeupDocument* doc = DocumentOf(r.view);
  // The view is tested first, so the document is not read when there is no view.
  if (!r.view || !doc->workPhoto) {
    Tell(r, "KYBarLeftSaveBtnTip00");
    return PresetSaveResult::NoPhoto;
  }
  if (!r.view->HasOverlayContent()) {
    Tell(r, "KYBarLeftSaveBtnTip23");
    return PresetSaveResult::NoMakeup;
  }
  if (r.frame && (r.frame->thumbnailThreadState == 1 || r.frame->presetWorker.Running())) {
    Tell(r, "KYBarLeftSaveBtnTip25");
    return PresetSaveResult::WorkerRunning;
  }
  CString typed;
  // The prompt fills a local string, so cancelling leaves the caller's name as it was. Once
  // confirmed, the name is kept even if writing fails.
  if (!r.hooks.askName || !r.hooks.askName(typed)) return PresetSaveResult::Cancelled;
  name = typed;

  static const MakeupLayerList kNoRows;
  // With no lookup every text is empty and matches nothing, so every row is classified as unknown.
  const TextLookup text = r.text ? r.text : TextLookup([](const char*) { return CString(); });
  const std::vector<PresetComponentRows> components = ClassifyPresetRows(r.rows ? *r.rows : kNoRows, text);
  const PresetColorSources sources{doc, r.blushColorCount};
  int n = 0;
  if (!SavePresetWithCounters(PresetFileEntries(name, components, sources), &n)) {
    Tell(r, "KYBarLeftSaveBtnTip24");
    return PresetSaveResult::WriteFailed;
  }
  if (number) *number = n;

  BitmapPtr rendering, thumbnail;
  if (r.render && doc->presetPhoto) {
    // The renderer gets a clone, never the document's own photo. Scale 1.0, no offset and full 1
    // ask for the whole photo; the thumbnail below passes the crop's scale and offsets with full
    // 0.
    BitmapPtr photo(CloneWholeBitmap(doc->presetPhoto));
    rendering.reset(r.render(photo.get(), n, 1.0, 0, 0, 1));
  }
  ThumbnailCrop crop = FaceCrop(r);
  if (r.render && crop.image) thumbnail.reset(r.render(crop.image.get(), n, crop.scale, crop.left, crop.top, 0));
  Tell(r, "KYBarLeftSaveBtnTip22");
  // Ownership of both bitmaps passes to the hook; without a hook they are freed on return.
  if (r.hooks.appendPreset) r.hooks.appendPreset(name, std::move(thumbnail), std::move(rendering));
  return PresetSaveResult::Saved;
}

// Uses the open preset panel as renderer, or a temporary one when there is none. The render
// callback holds a plain pointer to that panel, so the request must not outlive this call. Without
// presetSave there is no name prompt, and the save ends as cancelled.
void CBarLeft::SaveFullMakeup() {
  CMainFrame* frame = mainFrame;
  CChildDlgFullMakeup ownPanel(context);
  ownPanel.mainFrame = frame;
  CChildDlgFullMakeup* panel = presetPanel ? presetPanel : &ownPanel;
  PresetSaveRequest request;
  request.view = kalyraView;
  request.frame = frame;
  if (recordList) request.rows = &recordList->history.visibleRecords;
  if (presetSave) request.hooks = *presetSave;
  request.blushColorCount = static_cast<int>(panelSet.blushPanel.colorMode);  // its number of colours
  request.text = context.TextLookup();
  request.showMessage = [](const CString& message) { AfxMessageBox(message, MB_OK); };
  request.render = [panel](Gdiplus::Bitmap* image, int index, double scale, int dx, int dy, int full) {
    return panel->RenderPreset(image, index, scale, dx, dy, full);
  };
  if (SaveFullMakeupPreset(request, window.presetName) == PresetSaveResult::Saved) SelectFeatureTab(kTabFullMakeup);
}
