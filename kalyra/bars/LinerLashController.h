// The eyeliner and eyelash tabs' controller: a template's four stacked pictures loaded into the
// tab's panel, drawn together for the eye on the image's left and mirrored for the right, listed
// at strength 80. The view places both from the eye control points each time it composes.
#pragma once
#include "kalyra/bars/FeatureController.h"

struct ProgramContext;
class CChildDlgYanXian;
class CChildDlgJieMao;

class LinerLashController {
 public:
  LinerLashController(BarLinks links, const ProgramContext& context, CChildDlgYanXian& linerPanel,
                      CChildDlgJieMao& lashPanel, ControllerHost& host)
      : links_(links), context_(context), linerPanel_(linerPanel), lashPanel_(lashPanel), host_(host) {}

  // The template at `path` (its pictures in the tab's layer folder), named with the material
  // number; a template whose first picture does not load changes nothing.
  void ApplyEyelinerTemplateByName(const CString& path, const CString& materialNumber) {
    Apply(true, path, materialNumber);
  }
  void ApplyEyelashTemplateByName(const CString& path, const CString& materialNumber) {
    Apply(false, path, materialNumber);
  }
  // The same with the tab panel's material number `index`.
  void ApplyEyelinerTemplate(const CString& path, int index);
  void ApplyEyelashTemplate(const CString& path, int index);

 private:
  void Apply(bool liner, const CString& path, const CString& materialNumber);
  BarLinks links_;
  const ProgramContext& context_;
  CChildDlgYanXian& linerPanel_;
  CChildDlgJieMao& lashPanel_;
  ControllerHost& host_;
};
