// The makeup project file: the photo copy's path, the current full-makeup name, one component
// section per applied makeup step (its template, colours and strength) and both landmark sets of
// the face. The text is built from plain inputs, so it runs and is tested without a window; the
// open-photo wizard's reader takes it back.
#pragma once
#include <functional>
#include <string>

#include "kalyra/document/ViewSlots.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "platform/core/CString.h"

// A language text by key; an empty text is a missing one and matches no record name.
using ProjectTextLookup = std::function<CString(const char* key)>;

struct MakeupProjectInput {
  CString imagePath;        // full path of the photo copy
  CString presetName;       // the left bar's current full-makeup name
  MakeupLayerList records;  // history records in the order applied (oldest first), undone ones left out
  const ViewSlots* slots = nullptr;  // the view's layer slots the colours are read from
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  BlushFill blushFillMode = BlushFill::Single;
  // The lip colour [0] and liner [1] hold what a full-makeup preset drew.
  bool presetLips[2] = {false, false};
};

// What a history record stands for in the file.
struct ProjectRecordKind {
  int kind = -1;      // PresetComponentKind 0..8, -1 for a record of no known kind
  int areaCode = 0;   // foundation only: -4..-1 liquid types, 1..7 powder areas
  bool skip = false;  // a foundation record of every area: no section
};
ProjectRecordKind ClassifyProjectRecord(const CString& name, const ProjectTextLookup& text);
// The CZNUM text of a record of that kind.
CString ProjectRecordNumber(const CString& name, const ProjectRecordKind& kind, const ProjectTextLookup& text);

// The whole file as text: "[Section]" and "key=value" lines ending in CR LF.
std::wstring MakeupProjectText(const MakeupProjectInput& input, const ProjectTextLookup& text);
// The number of component sections that text holds.
int CountProjectComponents(const MakeupProjectInput& input, const ProjectTextLookup& text);
