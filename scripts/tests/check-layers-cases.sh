#!/usr/bin/env bash
# scripts/check-layers on small trees, one line of code each: what it must refuse and what it
# must let through.
set -uo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# expect (pass|fail) | file under the tree | its one line
while IFS='|' read -r expect file line; do
  [[ -z $expect ]] && continue
  root=$work/case
  rm -rf "$root"
  mkdir -p "$root"/{kalyra,foundation,platform,visorel,lankor} "$root/$(dirname "$file")"
  printf '%s\n' "$line" >"$root/$file"
  if "$check" "$root" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [[ $got != "$expect" ]]; then
    echo "check-layers: expected $expect, got $got: $file: $line" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
pass|kalyra/bars/A.cpp|#include "kalyra/panels/CFeaturePanel.h"
fail|kalyra/panels/A.cpp|#include "kalyra/bars/CBarLeft.h"
fail|kalyra/renderer/A.h|  #include "kalyra/app/CKalyraView.h"
pass|kalyra/app/tests/A_test.cpp|#include "kalyra/testing/DefaultFace.h"
pass|kalyra/app/A.h|#include "kalyra/document/MakeupDocument.h"
pass|kalyra/document/A.cpp|#include "kalyra/renderer/BlushLayers.h"
fail|kalyra/document/A.h|#include "kalyra/app/CKalyraView.h"
fail|kalyra/document/A.cpp|#include "kalyra/ui/SkinButton.h"
fail|kalyra/renderer/A.cpp|#include "kalyra/document/MakeupDocument.h"
fail|foundation/imaging/A.cpp|#include "kalyra/renderer/MakeupLayer.h"
pass|kalyra/bars/A.cpp|  view->editMode = EditMode::Brush;
pass|kalyra/bars/A.cpp|  if (view->editMode >= EditMode::DragCustomLeft) return;
pass|kalyra/app/tests/A_test.cpp|  f.editMode = static_cast<EditMode>(c.mode);
fail|kalyra/bars/A.cpp|  view->editMode = 40;
fail|kalyra/panels/A.cpp|  if (v->editMode == 50) v->RestoreSavedView();
fail|kalyra/app/A.cpp|  if (editMode!=82) return;
fail|kalyra/app/A.cpp|  savedEditMode = 0;
fail|kalyra/bars/A.cpp|  if (view->editMode >= 42 && view->editMode <= 44) {}
fail|kalyra/app/tests/A_test.cpp|  f.in.editMode = 10;
pass|kalyra/panels/A.cpp|  t.featureKind = FeatureKind::Lips;
fail|kalyra/panels/A.cpp|  t.featureKind = 8;
fail|kalyra/app/A.cpp|  if (panels_.featureKind == 8 && panels_.lipsTab == 1) {}
pass|kalyra/panels/A.cpp|  g.DrawString(t, -1, context.pens.font8, p, context.pens.brushShade);
pass|kalyra/effects/A.cpp|  if (pens->penSky1) g.DrawLine(pens->penSky1, 0, 0, 9, 9);
fail|kalyra/panels/A.cpp|  g.DrawString(t, -1, font8, p, brushShade);
fail|kalyra/effects/A.cpp|  if (penSky1) g.DrawLine(penSky1, 0, 0, 9, 9);
fail|kalyra/app/tests/A_test.cpp|  ASSERT_TRUE(formatFar);
pass|kalyra/ui/SkinResources.cpp|  p.formatFar = MakeFormat(Gdiplus::StringAlignmentFar);
pass|kalyra/program/A.cpp|  CreateSkinPens(pens); use(penAmber2);
pass|kalyra/main.cpp|  use(penAmber2);
pass|kalyra/bars/A.cpp|  int formatFarWidth = 0;
fail|kalyra/bars/A.cpp|  const Gdiplus::Brush* brush = highlighted ? brushRed : pens.brushBlack;
fail|kalyra/bars/A.cpp|  if (penGrey1) g.DrawLine(penGrey1, 1, 0, 1, height);
fail|kalyra/ui/A.cpp|  g.DrawString(page, -1, pens.font12, box, formatCenter, pens.brushBlack);
pass|kalyra/bars/A.cpp|  g.DrawString(page, -1, pens.font12, box, pens.formatCenter, pens.brushTeal);
fail|kalyra/app/A.cpp|      p.brushPen = penOrange2;
fail|kalyra/app/A.cpp|  const Gdiplus::Pen* pink_ = penPink2 ? penPink2 : &ownPink_;
fail|kalyra/bars/A.cpp|  if (theApp.alreadyUpToDate) return;
fail|kalyra/app/A.h|extern CKalyraApp theApp;
pass|kalyra/program/A.cpp|  leftBar.edition = &theApp.edition;
pass|kalyra/main.cpp|  theApp.frameServices = &bars;
pass|kalyra/bars/A.cpp|  if (edition && edition->alreadyUpToDate) return;
fail|kalyra/app/A.cpp|  if (CKalyraView* view = GetKalyraView()) view->Invalidate();
fail|kalyra/intake/A.cpp|  CMainFrame* frame = GetMainFrame ();
pass|kalyra/panels/A.cpp|  CMainFrame* frame = mainFrame;
pass|kalyra/program/A.cpp|  if (CMainFrame* frame = GetMainFrame()) frame->Invalidate();
fail|kalyra/app/A.cpp|  p.handle = skinImages.before_after_handle;
fail|kalyra/ui/A.cpp|SkinImages& skinImages = *new SkinImages;
fail|kalyra/app/tests/A_test.cpp|  const ProgramContext context{skinImages, skinPens};
pass|kalyra/app/A.cpp|  p.handle = context.images.before_after_handle;
pass|kalyra/app/A.cpp|  void LoadInto(SkinImages& ownSkinImages);
pass|kalyra/program/A.cpp|SkinImages& skinImages = *new SkinImages;
CASES
exit $((failures > 0))
