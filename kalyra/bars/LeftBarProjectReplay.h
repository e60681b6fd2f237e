// The bars' side of reading a makeup project back: each component goes through the left bar's
// apply controller as a click on its template would, then gets its stored colours and strength.
#pragma once
#include "kalyra/app/MakeupProjectReplay.h"

class CBarLeft;
class CBarColor;
struct MakeupLayer;

class LeftBarProjectReplay : public MakeupProjectReplay {
 public:
  LeftBarProjectReplay(CBarLeft& left, CBarColor& colors) : left_(left), colors_(colors) {}

  void SetBlushDefaultAngle(int angle) override;
  void SelectStartTabs() override;
  void ForgetStoredShapes() override;
  CString DrawnBrowWord() const override;
  void ApplyEyeShadowTemplateByName(const CString& path, const CString& materialNumber) override;
  void ApplyEyelinerTemplateByName(const CString& path, const CString& materialNumber) override;
  void ApplyEyelashTemplateByName(const CString& path, const CString& materialNumber) override;
  void ApplyPupilTemplateByName(const CString& path, const CString& materialNumber) override;
  void ApplyEyebrowTemplateByName(int number, const CString& label, const CString& fileName, int mode) override;
  void SelectLipTemplate(int lipMode, int n) override;
  void ApplyLipTemplate(int n) override;
  void ApplyBlushTemplate(int n) override;
  void ApplyFoundationTemplate(int n) override;
  void SetLipMode(int mode) override;
  void SetFoundationMode(int mode) override;
  void SetUseLayerColours(int on) override;
  void RestoreStoredLook(int kind, const StoredLook& look) override;
  bool ApplyPresetLips(int lipMode, int n, const StoredLook& look) override;

 private:
  void PrepareColours(int tab);
  MakeupLayer* ColouredPair(int kind) const;
  CBarLeft& left_;
  CBarColor& colors_;
};
