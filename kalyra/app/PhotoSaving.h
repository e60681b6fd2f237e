// What the save dialog does apart from its window: the check of its three fields, the made-up
// photo as JPEG and the makeup project with its photo copy. Each failure answers the language key
// of the message the dialog shows; every file is written under a temporary name and renamed, so a
// failed save leaves an earlier file of that name as it was.
#pragma once
#include "kalyra/app/MakeupProjectWriter.h"
#include "platform/core/CString.h"
#include "platform/gdiplus/Gdiplus.h"

enum class SaveField { None, Folder, Name, Format };

struct SaveCheck {
  const char* messageKey = nullptr;  // null: the fields may be saved
  SaveField focus = SaveField::None;
  bool clearFolder = false;
};

// The platform's counterpart of a drive root or an existing folder: an absolute path naming a
// folder, the root itself, or else not usable (relative, drive letters, a trailing separator,
// control characters, missing).
bool SaveFolderUsable(const CString& folder);
// Folder, name and format in the order the dialog tests them.
SaveCheck CheckSaveFields(const CString& folder, const CString& name, const CString& format);
CString SaveTargetPath(const CString& folder, const CString& name, const CString& format);

// The index of the first image encoder of that MIME type with its class id, or -1 (clsid untouched).
int GetEncoderClsid(const WCHAR* mime, Gdiplus::CLSID* clsid);

// A copy of the work photo with the makeup overlay drawn over it, stretched to the photo's size;
// edit marks are not part of it. Null without a photo.
Gdiplus::Bitmap* RenderSnapshot(Gdiplus::Bitmap* workPhoto, Gdiplus::Bitmap* overlay);
// Writes the snapshot with the encoder of that MIME type (JPEG) at its default quality.
const char* ExportPhotoJpeg(const CString& target, Gdiplus::Bitmap* snapshot, const WCHAR* mime = L"image/jpeg");

// Where project saves keep their photo copies, and their counter file, below the program folder.
CString ProjectCopyFolder(const CString& appFolder);
// Saves the work photo as the next numbered copy, raises the counter and writes the project file
// (input.imagePath is set here). Nothing is left behind by a failure but a raised counter.
const char* WriteMakeupProjectFiles(const CString& target, Gdiplus::Bitmap* workPhoto, MakeupProjectInput input,
                                    const ProjectTextLookup& text, const CString& appFolder);
