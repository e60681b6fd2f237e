#include "kalyra/intake/MakeupProjectReader.h"

#include <memory>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/app/MakeupProjectReplay.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/intake/MakeupProjectFile.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

Gdiplus::Bitmap* CopyOf(Gdiplus::Bitmap* photo) {
  return photo->Clone(0, 0, static_cast<INT>(photo->GetWidth()), static_cast<INT>(photo->GetHeight()),
                      PixelFormat32bppARGB);
}

// A path in a message: as the user's file manager shows it.
CString Shown(const CString& path) { return CString(platform::ShownPath(path.GetString()).c_str()); }

// The project's photo as a 32-bit ARGB bitmap, or null with the reason.
std::unique_ptr<Gdiplus::Bitmap> LoadProjectPhoto(const CString& path, CString& problem) {
  Gdiplus::Bitmap loaded(path.GetString(), FALSE);
  const int w = static_cast<int>(loaded.GetWidth()), h = static_cast<int>(loaded.GetHeight());
  if (w <= 0 || h <= 0) {
    problem = L"找不到彩妆项目的照片，或照片无法读取：" + Shown(path);
    return nullptr;
  }
  if (w > kProjectPhotoSideLimit || h > kProjectPhotoSideLimit) {
    problem = L"彩妆项目的照片太大，无法打开：" + Shown(path);
    return nullptr;
  }
  std::unique_ptr<Gdiplus::Bitmap> photo(CopyOf(&loaded));
  if (!photo || photo->GetWidth() == 0) problem = L"彩妆项目的照片无法读取：" + Shown(path);
  return photo && photo->GetWidth() ? std::move(photo) : nullptr;
}

// Lip, brow and blush numbers outside these ranges name no template of the panels.
constexpr int kLipTemplateLimit = 100;
constexpr int kBlushTemplateCount = 11;
constexpr int kDrawnBrowShapes = 4;

// Drawn brows are saved under their record label, the template word followed by the shape number;
// -1 when the label is not of that form.
int DrawnBrowShape(const CString& label, const CString& templateWord) {
  const std::wstring text = label.GetString(), word = templateWord.GetString();
  if (word.empty() || text.size() <= word.size() || text.size() > word.size() + 3 || text.compare(0, word.size(), word) != 0)
    return -1;
  int shape = 0;
  for (size_t i = word.size(); i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return -1;
    shape = shape * 10 + (text[i] - L'0');
  }
  return shape;
}

void ReplayComponent(const ProjectComponent& c, const CString& appFolder, MakeupDocument& doc,
                     MakeupProjectReplay& replay) {
  const CString path = appFolder + ProjectMaterialFolder(c.kind) + c.materialName;
  const COLORREF colour = c.look.colorCount > 0 ? c.look.colors[0] : 0;
  switch (c.kind) {
    case 0:
    case 1:
    case 2:
    case 6:
      // Without a template name there is nothing to load.
      if (c.materialName.IsEmpty()) return;
      if (c.kind == 0) replay.ApplyEyeShadowTemplateByName(path, c.numberText);
      if (c.kind == 1) replay.ApplyEyelinerTemplateByName(path, c.numberText);
      if (c.kind == 2) replay.ApplyEyelashTemplateByName(path, c.numberText);
      if (c.kind == 6) replay.ApplyPupilTemplateByName(path, c.numberText);
      break;
    case 3: {
      // A short number is the shape of drawn brows, as is a drawn brow's label; any other text
      // labels picture brows.
      int mode = c.numberText.IsEmpty() ? 1 : 0, number = c.number;
      CString label = c.numberText;
      if (mode == 0) {
        const int shape = DrawnBrowShape(label, replay.DrawnBrowWord());
        if (shape >= 0) {
          mode = 1;
          number = shape;
          label = CString();
        }
      }
      if (mode == 1 && (number < 0 || number >= kDrawnBrowShapes)) return;
      if (mode == 0 && c.materialName.IsEmpty()) return;
      // The brow renderer takes the stored colour from the left brow layer.
      if (c.look.colorCount > 0) doc.browLayer[0].colors[0] = colour;
      replay.SetUseLayerColours(1);
      replay.ApplyEyebrowTemplateByName(number, label, mode == 0 ? c.materialName : CString(), mode);
      replay.SetUseLayerColours(0);
      break;
    }
    case 4:
    case 5: {
      if (c.number < 0 || c.number >= kLipTemplateLimit) return;
      const int lipMode = c.kind == 4 ? 0 : 1;
      if (c.look.presetDrawn == 1 && replay.ApplyPresetLips(lipMode, c.number, c.look)) return;
      replay.SetLipMode(lipMode);
      // The lips are drawn as a press on their template draws them; the stored colour (the liner
      // keeps the lip colour) is then put on as the colour bar would.
      replay.SelectLipTemplate(lipMode, c.number);
      if (c.kind == 4) doc.lipLayer.styleIndex = c.number;
      replay.ApplyLipTemplate(c.number);
      break;
    }
    case 7:
      if (c.number < 0 || c.number >= kBlushTemplateCount) return;
      replay.ApplyBlushTemplate(c.number);
      break;
    case 8:
      if (c.look.powderArea > 0) {
        replay.SetFoundationMode(1);
        replay.ApplyFoundationTemplate(c.look.powderArea);
        break;
      }
      // A liquid foundation comes back as the type its code names (-1 to -4: types 0 to 3); a
      // foundation of any other code whose file names no powder area, as the liquid one of type 2.
      replay.SetFoundationMode(0);
      replay.ApplyFoundationTemplate(c.number >= -4 && c.number <= -1 ? -c.number - 1 : 2);
      // A powder area's colour and strength belong to no liquid foundation.
      if (c.number > 0) return;
      break;
    default:
      return;
  }
  replay.RestoreStoredLook(c.kind, c.look);
}

}  // namespace

bool LoadMakeupProjectIntoView(const CString& file, const CString& appFolder, CKalyraView& view, CMainFrame* frame,
                               MakeupProjectReplay* replay, CString& problem) {
  MakeupDocument& doc = view.Document();
  // Everything is read and checked before the view, the worker or a panel is touched.
  MakeupProject project;
  if (!ReadMakeupProjectFile(file, appFolder, project, problem)) return false;
  std::unique_ptr<Gdiplus::Bitmap> photo = LoadProjectPhoto(project.photoPath, problem);
  if (!photo) return false;
  const int width = static_cast<int>(photo->GetWidth()), height = static_cast<int>(photo->GetHeight());
  if (!ProjectPointsFitPhoto(project, width, height, problem)) return false;

  const ControlPointSet& cp = project.controlPoints;
  const int blushAngle = BlushGradientAngle(cp);
  const auto setUp = [&] {
    ReplaceOwned(doc.basePhoto, photo.release());
    doc.landmarks = project.landmarks;
    doc.controlPoints = cp;
    doc.keyPoints = {cp[9], cp[21], cp[44], cp[48], cp[52]};
    view.SetEyeAngle(0, 0.0);
    view.SetEyeAngle(1, 0.0);
    ReplaceOwned(doc.presetPhoto, CopyOf(doc.basePhoto.get()));
    if (replay) replay->SetBlushDefaultAngle(blushAngle);
  };
  // The preset thumbnails follow the new photo: the worker is stopped before anything it reads
  // changes and started on the new photo and points.
  if (frame && frame->view == &view)
    frame->HandOverNewPhoto(setUp);
  else
    setUp();

  // The bottom bar's reset goes back to this project's photo.
  ReplaceOwned(doc.loadedPhoto, CopyOf(doc.basePhoto.get()));
  ComputeFaceRect(&cp[0], width, height, doc.faceRect);
  ReplaceOwned(doc.beforePhoto, CopyOf(doc.basePhoto.get()));
  view.SetPhoto(doc.basePhoto.get());

  RebuildFaceContour(view);
  view.ForgetContourPress();
  view.ComposeMakeupLayers();
  view.DrawEditOverlay();
  view.ShowEditHandles(0);
  view.SetEditMode(EditMode::Idle);

  if (replay) {
    replay->SelectStartTabs();
    replay->SetBlushDefaultAngle(blushAngle);
    replay->ForgetStoredShapes();
    for (const ProjectComponent& c : project.components) ReplayComponent(c, appFolder, doc, *replay);
  }
  if (view.m_hWnd) view.Invalidate(TRUE);
  return true;
}

void OpenMakeupProject(const CString& path, CMainFrame& frame, MakeupProjectReplay* replay) {
  CKalyraView* view = frame.view;
  if (!view) return;
  const CString appFolder = AppFolderPath.IsEmpty() ? CString(platform::ProgramFolder().c_str()) : AppFolderPath;
  CString problem;
  if (!LoadMakeupProjectIntoView(path, appFolder, *view, &frame, replay, problem)) AfxMessageBox(problem, MB_OK);
}
