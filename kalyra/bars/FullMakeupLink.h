// What the full-makeup panel asks of the bars when it applies a preset: the right bar's history
// list and pane, the left bar's lip mode, lens template and lens blend, the colour bar.
#pragma once
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CBarRight.h"
#include "kalyra/presets/PresetApply.h"

class FullMakeupLink : public PresetApplyLink {
 public:
  FullMakeupLink(CBarLeft& left, CBarRight& right, CBarColor& color) : left_(left), right_(right), color_(color) {}

  // The blend mode of the lens layers (the pupil panel's choice once it has one).
  BlendMode lensBlendMode = BlendMode::Normal;

  void ShowHistoryPane() override;
  void ClearHistory() override;
  void AddHistoryRecord(MakeupLayer* layer) override;
  void InvalidateHistory() override;
  void RedrawHistory() override;
  // The left bar's brow steps for a preset's brow component: drawn brows (byNumber 1) cover the
  // natural ones, picture brows (0) take "Shangzhuang\Meibi\png\" + the template's name and
  // its mirror; both are listed the first time and named from the number or the text.
  void ApplyEyebrowTemplate(int number, const CString& text, const CString& templateName, int byNumber) override;
  void LoadLensTemplate(const CString& path) override;
  void BlendPupilLayers() override { left_.lenses.BlendPupilLayers(lensBlendMode); }
  void SetLipMode(int mode) override { left_.lipMode = mode == 1 ? LipMode::Liner : LipMode::Color; }
  void PresetLipsLaid(int mode) override { left_.lips.MarkPresetDrawn(mode); }
  // The palette's first colours are the current ones when a palette is chosen.
  COLORREF RecentColor(int k) const override { return color_.CurrentColor(k); }
  // As the frame hides it when minimised.
  void HideColorBar() override;

 private:
  CBarLeft& left_;
  CBarRight& right_;
  CBarColor& color_;
};
