/*
 * Describes the eyelash panel to its base class through two constant sets of values, one for the
 * picture grid and one for the sliders, and routes the slider notices. The handlers named in the
 * message map are inherited from CEyeTemplatePanel, which does the work.
 */
#include "kalyra/panels/CChildDlgJieMao.h"

#include "kalyra/app/CKalyraView.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits EyelashTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::Eyelashes;
  t.dialogId = kEyelashPanelTemplate;
  t.tabCount = 2;   // two laid out ...
  t.drawnTabs = 1;  // ... one drawn and used
  t.contentHeight = 440;
  t.keyWord = L"JieMao";
  t.numberPrefix = L"0701";
  t.reversed = true;
  t.tipWord = L"JieMao";
  t.tipNumbering = TipNumbering::MaterialNumber;
  t.symmetric = SymmetricFlag::Eyes;
  return t;
}

// The slots entry is a pointer to a member: it names the layer to work on without holding any
// document, so it can be a constant.
const EyeTemplatePanelParts kEyelashParts = {
    .leftAngleSliderId = kEyelashLeftAngleSliderId, .rightAngleSliderId = kEyelashRightAngleSliderId,
    .strengthSliderId = kEyelashStrengthSliderId, .transparencySliderId = kEyelashTransparencySliderId,
    .brushSizeSliderId = kEyelashBrushSizeSliderId, .slots = &MakeupDocument::eyelashLayer,
    .rightAngleShowsHistory = true};

}  // namespace

// Notices are matched by control id, so these ids have to agree with kEyelashParts.
BEGIN_MESSAGE_MAP(CChildDlgJieMao, CEyeTemplatePanel)
  ON_NOTIFY(SliderChanging, kEyelashLeftAngleSliderId, OnSliderLeftAngle)
  ON_NOTIFY(SliderChanging, kEyelashRightAngleSliderId, OnSliderRightAngle)
  ON_NOTIFY(SliderChanging, kEyelashTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kEyelashBrushSizeSliderId, OnSliderBrushSize)
  ON_NOTIFY(SliderChanging, kEyelashStrengthSliderId, OnSliderStrength)
END_MESSAGE_MAP()

CChildDlgJieMao::CChildDlgJieMao(const ProgramContext& context, CWnd* parent) : CEyeTemplatePanel(context, EyelashTraits(), kEyelashParts, parent) {}

CChildDlgJieMao::~CChildDlgJieMao() = default;
