// What every feature controller of the left bar is handed: the links the bars get once they are
// made, and the bar's share of a controller's steps (records, the colour bar for the tab).
#pragma once
#include "kalyra/renderer/MakeupVocabulary.h"
#include "platform/core/CString.h"

class CKalyraView;
class ColorBarLink;
class CChildDlgRecord;
class CBarBottom;

// The bar's links, read when a step runs (they are set after the bar and its controllers are
// made; each may stay null, and the steps that need it then do nothing).
struct BarLinks {
  CKalyraView* const& view;
  ColorBarLink* const& colors;
  CChildDlgRecord* const& records;
  CBarBottom* const& bottom;
};

// What a controller asks of the left bar.
class ControllerHost {
 public:
  virtual ~ControllerHost() = default;
  virtual FeatureKind CurrentFeatureKind() const = 0;
  // The feature's history records get the strength factor; a record is chosen by its name.
  virtual void SelectFeatureRecord(int code, double factor) = 0;
  virtual void SelectRecordByName(CString name) = 0;
  virtual void RefreshRecordStrength() = 0;
  // The colour bar over the bottom bar with the tab's palette (hidden without the tab's layer).
  virtual void ShowColorBar() = 0;
  // After a template: the colour bar repainted when it shows (or on the full-makeup tab), else
  // docked over the bottom bar with the tab's palette.
  virtual void ShowColorBarForTemplate() = 0;
  // The same for a lens template, whose palette has one variant.
  virtual void ShowColorBarForLenses() = 0;
  // The colour bar over the bottom bar with the tab's palette, unless it shows already.
  virtual void ShowColorBarIfHidden() = 0;
  // The strengths of the first record named with the key's text and of the record before it
  // (pairBefore) or after it applied again, the list's selection kept.
  virtual void ResendPairStrengths(const char* key, bool pairBefore) = 0;
};

class CFeaturePanel;
// Redo steps dropped before a template changes a layer: the bottom bar's, else the history list's.
void DiscardRedoSteps(const BarLinks& links);
// Material number `index` of the panel's grid; empty when there is no such entry.
CString MaterialNumberAt(const CFeaturePanel& panel, int index);

// A tab's thumbnail folder below the program folder's material library.
CString MaterialFolderOf(const wchar_t* name);
