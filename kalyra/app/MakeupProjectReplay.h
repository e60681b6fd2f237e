// What reading a makeup project back asks of the left bar and its panels, which lie above the
// reader: the bars implement it and the program hands it to the wizard's project action. Every
// call comes on the user-interface thread, in the order the reader needs them.
#pragma once
#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

// The colours and strength a project stored for one component, already bounded.
struct StoredLook {
  int colorCount = 0;              // stored colours, 0 to 3
  COLORREF colors[3] = {0, 0, 0};  // 0x00BBGGRR
  int strength = -1;               // percent 0 to 100; -1: none stored
  int recolor = 0;                 // 1: a palette colour was applied to the material
  int powderArea = 0;              // foundation: 1 to 7 the powder area it holds, 0 liquid
  int presetDrawn = 0;             // lips: 1 drawn by the full-makeup preset renderer
};

class MakeupProjectReplay {
 public:
  virtual ~MakeupProjectReplay() = default;

  // The panels' share of the project's new photo.
  // The blush panel's default gradient angle, also set on its angle slider (clamped, no notice).
  virtual void SetBlushDefaultAngle(int angle) = 0;
  // The full-makeup tab, and the eye-shadow panel's template tab.
  virtual void SelectStartTabs() = 0;
  // The blush panel's stored shapes and the lips and brow panels' saved point lists emptied.
  virtual void ForgetStoredShapes() = 0;
  // The word a drawn brow's record label starts with (its shape number follows).
  virtual CString DrawnBrowWord() const = 0;

  // The apply controllers, each as for a click on that template in its panel.
  virtual void ApplyEyeShadowTemplateByName(const CString& path, const CString& materialNumber) = 0;
  virtual void ApplyEyelinerTemplateByName(const CString& path, const CString& materialNumber) = 0;
  virtual void ApplyEyelashTemplateByName(const CString& path, const CString& materialNumber) = 0;
  virtual void ApplyPupilTemplateByName(const CString& path, const CString& materialNumber) = 0;
  // mode 1 drawn brows of shape `number`, 0 the picture brows `fileName` labelled `label`.
  virtual void ApplyEyebrowTemplateByName(int number, const CString& label, const CString& fileName, int mode) = 0;
  // lipMode 0 colour, 1 liner; the lips panel's selected template of that mode becomes n.
  virtual void SelectLipTemplate(int lipMode, int n) = 0;
  virtual void ApplyLipTemplate(int n) = 0;
  virtual void ApplyBlushTemplate(int n) = 0;
  virtual void ApplyFoundationTemplate(int n) = 0;
  virtual void SetLipMode(int mode) = 0;         // 0 colour, 1 liner
  virtual void SetFoundationMode(int mode) = 0;  // 0 liquid, 1 powder
  // While 1 the lip, powder and brow renderers colour from the layers' stored colours.
  virtual void SetUseLayerColours(int on) = 0;
  // The component of kind `kind` (0 to 8) that was just applied gets back its stored colours and
  // strength, recoloured as the colour bar would.
  virtual void RestoreStoredLook(int kind, const StoredLook& look) = 0;
  // Lips a full-makeup preset drew (lipMode 0 colour, 1 liner, template n) drawn again as the
  // preset renderer draws them, in the stored colour and strength, and listed as applying the
  // preset lists them. False when that cannot be done here: the lip controller draws them then.
  virtual bool ApplyPresetLips(int lipMode, int n, const StoredLook& look) { return false; }
};
