// Reading a makeup project back into the view: its photo, both landmark sets and the face data
// derived from them, then every stored component replayed through the left bar's controllers
// with the colours and strengths it was saved with.
#pragma once
#include "platform/core/CString.h"

class CKalyraView;
class CMainFrame;
class MakeupProjectReplay;

// Loads the project in file into view (the main frame's view when frame is given: the preset
// thumbnails then follow the new photo). A project that cannot be used (see
// ReadMakeupProjectFile; a photo that is missing, unreadable or too large; points that do not fit
// it) is refused before anything changes: false, with a message for the user in problem.
// replay may be null: the photo and points are taken, nothing is replayed.
bool LoadMakeupProjectIntoView(const CString& file, const CString& appFolder, CKalyraView& view, CMainFrame* frame,
                               MakeupProjectReplay* replay, CString& problem);

// The open-photo wizard's project action: the project at path read into the frame's view below
// the program folder, replayed through replay (may be null); a refused project is told to the
// user in a message box. Nothing happens without a view.
void OpenMakeupProject(const CString& path, CMainFrame& frame, MakeupProjectReplay* replay);
