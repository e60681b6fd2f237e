// How the left bar finds history rows: the records of a feature for a strength, a record by its
// exact name, and the lips or blush records whose strength is applied again. Works on the history
// model alone, so the rules run without a window.
#pragma once
#include <vector>

#include "kalyra/bars/HistoryModel.h"
#include "kalyra/bars/LeftBarModel.h"

// Record codes: 1 foundation, 2 eyebrows, 3 coloured pupils, 4 eye shadow, 5 eyeliner,
// 6 eyelashes, 7 lips, 8 blush.
struct FeatureRecordQuery {
  int code = 0;
  int foundationRecordArea = -1;  // code 1: 0 liquid, 1 to 7 a powder area
  LipMode lipMode = LipMode::Color;  // code 7
  int currentFeature = 0;            // decides whether the next row is the pair's second
};

// The rows a feature's strength goes to, the found row first: none for code 0, codes above 8 and
// a text no row holds; a code without a text (an area outside 0..7, lipstick) takes row 0.
std::vector<int> FeatureRecordRows(const HistoryModel& h, const FeatureRecordQuery& q, const TextLookup& text);

// The strength factor x 100, truncated toward zero.
int StrengthFromFactor(double factor);

// Selects, expands and pages to the last row whose record carries exactly this name, without
// switching the left bar's tab. Answers the row, -1 when nothing changed (an empty name, the
// full-makeup tab or no such record).
int SelectRecordByName(HistoryModel& h, const CString& name, int currentFeature);

// The rows whose strength is sent again after a lips or blush change: on the lips tab the first
// row with the lips text, on the blush tab the first with the blush text and the row before it;
// on other tabs the selected row. Empty on the full-makeup tab or when nothing matches.
std::vector<int> RefreshStrengthRows(const HistoryModel& h, int currentFeature, const TextLookup& text);

// The first row holding the text, -1 for none.
int FirstRowWith(const HistoryModel& h, const CString& text);
