// edit-overlay-demo PHOTO OUTDIR
//
// Loads a portrait as compose-view does, builds brows, lips and blush on it, then runs a scripted
// session of presses over the view in every edit mode that shows handles, through the view's own
// press handler. After each step it writes what the view paints (photo, makeup and edit overlay,
// zoomed on the face) as OUTDIR/NN-MODE-STEP.png and prints the mode the press left. Releases are
// not the view's business here: the script returns to the family's rest mode itself.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <algorithm>
#include <string>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/app/RecordPanelLink.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/CodePage.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

bool RunOption(MakeupSession& s, const char* name, const std::string& value) {
  const MakeupOption* option = FindMakeupOption(name);
  return option && option->run(s, value);
}

// The panels' side of the presses: keeps what a press changed (custom eye-shadow and eyelid
// points) for the next one. The tab comes from the left bar.
class DemoPanels : public RecordPanelLink {
 public:
  explicit DemoPanels(const LeftBarLink& bar) : bar_(bar) { colorBarVisible = true; }  // no palette button
  EditPanels& state = edit;
  FeatureKind CurrentFeatureKind() const override { return bar_.CurrentFeatureKind(); }

 private:
  const LeftBarLink& bar_;
};

// n points on an ellipse round (cx, cy), clockwise on the screen from the right.
std::vector<POINT> Ellipse(int cx, int cy, int rx, int ry, int n) {
  std::vector<POINT> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979 * i / n;
    out.push_back({cx + static_cast<LONG>(rx * std::cos(a)), cy + static_cast<LONG>(ry * std::sin(a))});
  }
  return out;
}

// The middle of the curve's segment from point i to point i + 1 of a closed cardinal spline
// (tension 0.5), where a press lands on the drawn outline.
POINT CurveMid(const std::vector<POINT>& p, size_t i) {
  const size_t n = p.size();
  const POINT p0 = p[(i + n - 1) % n], p1 = p[i % n], p2 = p[(i + 1) % n], p3 = p[(i + 2) % n];
  const double x = (p1.x + p2.x) / 2.0 + ((p2.x - p0.x) - (p3.x - p1.x)) / 16.0;
  const double y = (p1.y + p2.y) / 2.0 + ((p2.y - p0.y) - (p3.y - p1.y)) / 16.0;
  return {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

class Session {
 public:
  Session(MakeupSession& s, std::string outDir) : s_(s), outDir_(std::move(outDir)) {}

  // A tool picked on a panel: its tab, its mode and its handles shown.
  void Pick(int featureKind, EditMode mode) {
    s_.bar.currentFeature = featureKind;
    s_.view.editMode = mode;
    s_.view.editHandlesShown = 1;
  }
  // The photo at percent with photo point c in the middle of the client.
  void Zoom(int percent, POINT c) {
    CKalyraView& v = s_.view;
    const int w = static_cast<int>(v.workPhoto->GetWidth()), h = static_cast<int>(v.workPhoto->GetHeight());
    const int left = v.clientSize.cx / 2 - c.x * percent / 100, top = v.clientSize.cy / 2 - c.y * percent / 100;
    v.zoomPercent = percent;
    v.displayRect = CRect(left, top, left + w * percent / 100, top + h * percent / 100);
  }
  void Hover(POINT photo) { s_.view.mousePoint = ToView(photo); }
  // A press at a photo point, the pointer having moved there first; a mode other than `expect`
  // after it fails the session.
  void Press(POINT photo, const char* what, EditMode expect) {
    const POINT q = ToView(photo);
    s_.view.mousePoint = q;
    const int before = static_cast<int>(s_.view.editMode);
    s_.view.OnLButtonDown(MK_LBUTTON, CPoint(q.x, q.y));
    std::printf("edit-overlay-demo: mode %d, %s at (%ld, %ld) -> mode %d%s\n", before, what, static_cast<long>(photo.x),
                static_cast<long>(photo.y), static_cast<int>(s_.view.editMode), s_.view.panning ? ", panning" : "");
    if (s_.view.editMode != expect) {
      std::fprintf(stderr, "edit-overlay-demo: expected mode %d\n", static_cast<int>(expect));
      ok_ = false;
    }
  }
  void Release(EditMode restMode) {
    s_.view.buttonDown = 0;
    s_.view.panning = 0;
    s_.view.editMode = restMode;
  }
  void Shot(const char* step) {
    s_.view.DrawEditOverlay();
    BitmapPtr picture = s_.view.PaintViewBuffer();
    char name[160];
    std::snprintf(name, sizeof name, "%s/%02d-%d-%s.png", outDir_.c_str(), ++shots_, static_cast<int>(s_.view.editMode),
                  step);
    if (picture && SaveImageFile(picture.get(), name)) {
      std::printf("edit-overlay-demo: wrote %s\n", name);
    } else {
      std::fprintf(stderr, "edit-overlay-demo: cannot write %s\n", name);
      ok_ = false;
    }
  }
  bool ok() const { return ok_; }

 private:
  POINT ToView(POINT p) const {
    const CPoint v = ImageToViewPoint(p.x, p.y, s_.view.displayRect.left, s_.view.displayRect.top, s_.view.zoomPercent);
    return {v.x, v.y};
  }
  MakeupSession& s_;
  std::string outDir_;
  int shots_ = 0;
  bool ok_ = true;
};

}  // namespace

const char* MakeupToolName() { return "edit-overlay-demo"; }

void MakeupSession::AddOverlay(Gdiplus::Bitmap*, const RECT&) {}  // the view composes instead

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::printf("usage: edit-overlay-demo PHOTO OUTDIR\n");
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: edit-overlay-demo PHOTO OUTDIR\n");
    return 2;
  }
  MakeupSession s;
  DemoPanels panels{s.bar.viewSide};
  s.photoPath = argv[1];
  s.frame.view = &s.view;
  s.view.mainFrame = &s.frame;
  s.frame.barColor = &s.colorBar;
  s.frame.barLeft = &s.bar.viewSide;
  s.view.panelLink = &panels;
  SetMainFrame(&s.frame);
  CreateSkinResources();

  BitmapPtr photo(LoadBitmapFile(argv[1]));
  if (!photo || !FitPhotoHeight(photo)) return 1;
  const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
  CPopOutCZOpenFileNew wizard{ToolContext()};
  wizard.OpenOver(&s.frame);
  // No face found: the default face model goes on, as the program does after a cancelled search.
  SetUpFaceModel(wizard, photo.get(), RENDER_MAKEUP_PROGRAM_FOLDER, "edit-overlay-demo", argv[1], true);
  ComputeFaceRect(&s.view.controlPoints[0], w, h, s.view.faceRect);
  s.view.basePhoto.reset(CloneWholeBitmap(photo.get()));
  s.view.beforePhoto.reset(CloneWholeBitmap(photo.get()));
  s.view.SetPhoto(photo.get());
  RebuildFaceContour(s.view);
  for (const auto& [name, value] : {std::pair<const char*, const char*>{"--brows", "computed"},
                                    {"--lip-color", "200,40,80"},
                                    {"--lips", "gloss"},
                                    {"--blush", "1"}})
    if (!RunOption(s, name, value)) return 1;
  // The blush tools edit the cheek outlines through their bands.
  for (MakeupLayer& cheek : s.view.blushLayer)
    if (!cheek.region2 && cheek.points.size() >= 3)
      cheek.region2.reset(ClosedCurveBandRegion(cheek.points.data(), static_cast<int>(cheek.points.size()), 8.0f));
  s.view.ComposeMakeupLayers();

  // The face at 200 % in the middle of an 800 x 800 client.
  const int fx = s.view.faceRect[0] + s.view.faceRect[2] / 2, fy = s.view.faceRect[1] + s.view.faceRect[3] / 2;
  s.view.clientSize.cx = s.view.clientSize.cy = 800;
  const ControlPointSet& cp = s.view.controlPoints;
  Session run(s, argv[2]);
  run.Zoom(200, {fx, fy});
  auto centre = [](const POINT* p, int n) {
    LONG x = 0, y = 0;
    for (int i = 0; i < n; ++i) x += p[i].x, y += p[i].y;
    return POINT{x / n, y / n};
  };

  // Eyes: hover a point, grab it, then press inside the right eye.
  run.Pick(4, EditMode::Eyes);
  run.Hover(cp[control::kLeftEyeUpperLid]);
  run.Shot("eyes-hover");
  run.Press(cp[control::kLeftEyeUpperLid], "press on an eye point", EditMode::DragEyePoint);
  run.Shot("eye-point");
  run.Release(EditMode::Eyes);
  run.Press(centre(&cp[control::kRightEye], 8), "press inside the right eye", EditMode::DragRightEye);
  run.Shot("right-eye");
  run.Release(EditMode::Eyes);

  // Brows, close up: the middle of a thin brow lies within reach of its points at 200 %.
  run.Zoom(400, centre(&cp[control::kLeftBrow], 16));
  run.Pick(7, EditMode::Brows);
  run.Press(cp[control::kLeftBrow + 2], "press on a brow point", EditMode::DragBrowPoint);
  run.Shot("brow-point");
  run.Release(EditMode::Brows);
  run.Press(POINT{(cp[control::kRightBrow + 2].x + cp[control::kRightBrow + 6].x) / 2,
                  (cp[control::kRightBrow + 2].y + cp[control::kRightBrow + 6].y) / 2},
            "press inside the right brow", EditMode::DragRightBrow);
  run.Shot("right-brow");
  run.Release(EditMode::Brows);

  run.Zoom(200, {fx, fy});

  // Blush: select by click from idle, then a point, a whole cheek, inserting and deleting.
  const std::vector<POINT> leftCheek = s.view.blushLayer[0].points;
  if (leftCheek.size() >= 3) {
    run.Pick(9, EditMode::Idle);
    run.Press(centre(leftCheek.data(), static_cast<int>(leftCheek.size())), "select by click on the left cheek", EditMode::Blush);
    run.Shot("blush-selected");
    run.Press(leftCheek[1], "press on a cheek point", EditMode::DragLeftBlushPoint);
    run.Shot("cheek-point");
    run.Release(EditMode::Blush);
    run.Press(centre(s.view.blushLayer[1].points.data(), static_cast<int>(s.view.blushLayer[1].points.size())),
              "press inside the right cheek", EditMode::DragRightBlush);
    run.Shot("right-cheek");
    run.Release(EditMode::Blush);
    run.Pick(9, EditMode::AddBlushPoint);
    run.Press(CurveMid(leftCheek, 2), "add a point on the left cheek", EditMode::AddBlushPoint);
    run.Shot("blush-point-added");
    run.Release(EditMode::Blush);
    run.Pick(9, EditMode::DeleteBlushPoint);
    run.Press(s.view.blushLayer[1].points[0], "delete a right cheek point", EditMode::DeleteBlushPoint);
    run.Shot("blush-point-deleted");
    run.Release(EditMode::Blush);
  }

  // Lips, with the inner outline shown.
  run.Pick(8, EditMode::Lips);
  run.Hover(s.view.lipLayer.points.empty() ? POINT{0, 0} : s.view.lipLayer.points[2]);
  run.Shot("lips-hover");
  if (!s.view.lipLayer.points.empty()) {
    run.Press(s.view.lipLayer.points[0], "press on the left mouth corner", EditMode::DragLipPoint);
    run.Shot("lip-point");
    run.Release(EditMode::Lips);
    run.Press(centre(s.view.lipLayer.points.data(), 8), "press inside the lips", EditMode::DragLips);
    run.Shot("whole-lips");
    run.Release(EditMode::Lips);
  }

  // Custom eye shadow: a shape under each brow, one point dragged by the press.
  for (int eye = 0; eye < 2; ++eye) {
    const POINT* e = &cp[eye == 0 ? control::kLeftEye : control::kRightEye];
    const POINT c = centre(e, 8);
    const int rx = std::abs(e[control::kEyeRightCorner].x - e[control::kEyeLeftCorner].x) * 3 / 4;
    for (int style = 0; style < kCustomStyleCount; ++style)
      panels.state.customPoints[style][eye] = Ellipse(c.x, c.y - rx / 3, rx, rx * 2 / 3, style == 2 ? 5 : 8);
    s.view.eyeShadowMaskLayer[eye].rect = {c.x - rx, c.y - rx, c.x + rx, c.y + rx / 2};
  }
  run.Pick(4, EditMode::CustomEyeShadow);
  run.Hover(panels.state.customPoints[0][1][6]);
  run.Shot("custom-hover");
  run.Press(panels.state.customPoints[0][0][6], "press on a custom point of the left eye", EditMode::DragCustomLeft);
  run.Shot("custom-left");
  run.Release(EditMode::CustomEyeShadow);

  // Face contour: tool on, a point, the whole contour, inserting and deleting.
  run.Pick(2, EditMode::Contour);
  run.Hover(s.view.contourPoints[1]);
  run.Shot("contour-hover");
  run.Press(s.view.contourPoints[2], "press on a contour point", EditMode::DragContourPoint);
  run.Shot("contour-point");
  run.Release(EditMode::Contour);
  run.Press(centre(s.view.contourPoints.data(), static_cast<int>(s.view.contourPoints.size())), "press inside the face", EditMode::DragContour);
  run.Shot("whole-contour");
  run.Release(EditMode::Contour);
  // A press on the outline where it runs closest to its chord, so that it lands in that
  // segment's band; where the curve bulges further the point would go after the first one.
  size_t flattest = 0;
  long least = -1;
  for (size_t i = 0; i < s.view.contourPoints.size(); ++i) {
    const POINT a = s.view.contourPoints[i], b = s.view.contourPoints[(i + 1) % s.view.contourPoints.size()];
    const POINT m = CurveMid(s.view.contourPoints, i);
    const long dx = 2 * m.x - a.x - b.x, dy = 2 * m.y - a.y - b.y, d = dx * dx + dy * dy;
    if (least < 0 || d < least) least = d, flattest = i;
  }
  run.Pick(2, EditMode::AddContourPoint);
  run.Press(CurveMid(s.view.contourPoints, flattest), "add a contour point", EditMode::AddContourPoint);
  run.Shot("contour-point-added");
  run.Press(s.view.contourPoints[4], "press near a contour point with the add tool", EditMode::DragContourPoint);
  run.Shot("contour-point-grabbed");
  run.Release(s.view.savedEditMode == EditMode::AddContourPoint ? EditMode::AddContourPoint : EditMode::Contour);
  s.view.savedEditMode = EditMode::Idle;
  run.Pick(2, EditMode::DeleteContourPoint);
  run.Press(s.view.contourPoints[4], "delete a contour point", EditMode::DeleteContourPoint);
  run.Shot("contour-point-deleted");

  // Double eyelid: ten points placed above the upper lids, each counted as its release would,
  // then the first crease's point 2 taken again.
  POINT lids[10];
  for (int eye = 0; eye < 2; ++eye) {
    const POINT* e = &cp[eye == 0 ? control::kLeftEye : control::kRightEye];
    const int order[5] = {control::kEyeLeftCorner, control::kEyeUpperLid + 1, control::kEyeUpperLid,
                          control::kEyeUpperLid - 1, control::kEyeRightCorner};
    const int lift = std::max(4, static_cast<int>(std::abs(e[4].x - e[0].x) / 5));
    for (int i = 0; i < 5; ++i) lids[5 * eye + i] = {e[order[i]].x, e[order[i]].y - (i == 0 || i == 4 ? lift / 2 : lift)};
  }
  run.Zoom(300, {(cp[control::kLeftEyeRightCorner].x + cp[control::kRightEyeLeftCorner].x) / 2, lids[2].y});
  run.Pick(10, EditMode::Eyelid);
  for (int n = 0; n < 10; ++n) {
    run.Press(lids[n], "place an eyelid point", n <= 5 ? EditMode::DragEyelidPoint : EditMode::DragEyelidPoint2);
    panels.state.eyelidCount = n + 1;
    run.Release(EditMode::Eyelid);
    if (n == 2) run.Shot("eyelid-three-placed");
  }
  run.Shot("eyelid-all-placed");
  run.Press(lids[2], "press on eyelid point 2", EditMode::DragEyelidPoint);
  run.Shot("eyelid-point");
  run.Release(EditMode::Eyelid);
  // The crease is taken between its points: the middle of the longer inner segment stays clear of both.
  const auto span = [&](int i) { return std::hypot(lids[i + 1].x - lids[i].x, lids[i + 1].y - lids[i].y); };
  const size_t segment = span(7) > span(6) ? 2 : 1;
  run.Press(CurveMid(std::vector<POINT>(lids + 5, lids + 10), segment), "press on the second crease",
            EditMode::DragRightEyelid);
  run.Shot("whole-eyelid");
  run.Release(EditMode::Eyelid);

  // Modes without handles: the overlay is empty.
  run.Zoom(200, {fx, fy});
  run.Pick(0, EditMode::Idle);
  run.Press({fx, s.view.faceRect[1] + s.view.faceRect[3] + 40 < h ? s.view.faceRect[1] + s.view.faceRect[3] + 40 : h - 1},
            "press below the face", EditMode::Idle);
  run.Shot("idle-pan");

  SetMainFrame(nullptr);
  return run.ok() ? 0 : 1;
}
