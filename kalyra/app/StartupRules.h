// The rules of start-up that need no window: the settings written on the first run and on each
// day's first start, the default model picture, and the face box and blush angle derived from a
// face's control points.
#pragma once
#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/CString.h"
#include "platform/win/WinDefs.h"

namespace Gdiplus {
class Bitmap;
}

// The language of the platform's own dialogs for a language section number (0 Simplified, 1
// Traditional, 2 English); any other number keeps Simplified Chinese, as the texts do.
LANGID UiLanguageOf(int languageType);

// Writes the first-run settings and the version when the store does not yet say it was set up.
// True when it wrote them.
bool EnsureFirstRunDefaults(const CString& version);

// Records today's month and day (1..12, 1..31) in the settings. Returns 1 when they are already
// stored (an earlier start on the same calendar day, whatever the year), else 0 after storing them.
int RecordStartDate(int month, int day);

// The default model picture below the program folder, one pixel smaller in width and height.
// Null with a message for the user when it is missing, unreadable or too small to be a photo.
Gdiplus::Bitmap* LoadDefaultModelPicture(const CString& appFolder, CString* problem);
// The file the above reads, in program form.
CString DefaultModelPicturePath(const CString& appFolder);

// The face box x, y, width, height around the nine face outline points in a photo of
// width x height: the outline's extent plus the smaller margin to the photo's edge on both sides,
// at most twice the outline's height tall and at most 0.9 of the box's height wide. A margin
// beyond the edge (negative) counts as larger than any other. An outline without extent gives the
// whole photo.
void ComputeFaceRect(const POINT* faceOutline, int width, int height, int faceRect[4]);

// The blush panel's gradient angle from the face control points: the slope from point 0 to
// point 2 over the span from point 0 to point 5, times 10, in integers; 0 when that span is zero.
int BlushGradientAngle(const ControlPointSet& controls);
