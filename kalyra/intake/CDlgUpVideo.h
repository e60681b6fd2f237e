// The shot picker: a borderless layered window laid over the camera preview. While the camera is
// live it draws the orange outlines that follow the face; after a burst it shows the four shots
// in a 2 x 2 grid, frames the cell under the pointer and checks the chosen one. It keeps the four
// shots as displayed and untouched.
#pragma once
#include <functional>
#include <memory>

#include "kalyra/ui/ProgramContext.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/Afx.h"

inline constexpr UINT kPickerTemplate = 148;

class CDlgUpVideo : public CDialog {
 public:
  static constexpr int kShots = 4;
  explicit CDlgUpVideo(const ProgramContext& context, CWnd* parent = nullptr);

  // The skin, the texts and the program folder the dialog paints and speaks with.
  const ProgramContext& context;
  ~CDlgUpVideo() override;
  CDlgUpVideo(const CDlgUpVideo&) = delete;
  CDlgUpVideo& operator=(const CDlgUpVideo&) = delete;

  std::unique_ptr<Gdiplus::Bitmap> shots[kShots];       // as displayed (outlines, or the last effect)
  std::unique_ptr<Gdiplus::Bitmap> cleanShots[kShots];  // untouched, the source of every effect
  CRect cells[kShots];
  int state = 0;      // 0 live outlines, -1 nothing over the video, 1 the four shots
  int selected = -1;  // chosen shot, -1 none
  LandmarkSet shotLandmarks;     // of the last shot located, 320 x 240 coordinates
  LandmarkSet displayLandmarks;  // the outlines to draw, picker coordinates; -1 draws nothing there
  // Outside every cell until the pointer comes.
  CPoint hoverPoint{-1, -1}, lastPoint{-1, -1};
  std::unique_ptr<Gdiplus::Bitmap> backdropImage, checkImage;
  // The dialog's page switch, called with 2 when a shot is clicked.
  std::function<void(int page)> showPage;
  int renderCount = 0;

  // The picture as it is pushed to the screen (tests and screenshots look at it).
  std::unique_ptr<Gdiplus::Bitmap> Compose() const;
  void Render();
  // Locates the landmarks of shot i on a 320 x 240 grey copy into displayLandmarks (640 x 480).
  void ProcessShot(int i);
  // Draws displayLandmarks into target.
  void DrawLandmarkOutlines(Gdiplus::Bitmap* target) const;
  void FreeShots();

  BOOL OnInitDialog() override;

 protected:
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()
};

// The outlines of a landmark set, orange, into a bitmap (shared by the picker and its tests).
void DrawLandmarkOutlines(Gdiplus::Bitmap* target, const LandmarkSet& landmarks);
