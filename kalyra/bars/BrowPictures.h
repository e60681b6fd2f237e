// Where the brow pictures lie: a thumbnail of "Shangzhuang\Meibi" (or a preset's file name below
// that folder) has its full-size picture of the same name as PNG in the folder's "png" subfolder.
// Only the part below "Shangzhuang\" is rewritten, so the program folder's own path never is.
#pragma once
#include <memory>

#include "platform/core/CString.h"

namespace Gdiplus {
class Bitmap;
}

// The full-size picture of a brow thumbnail path.
CString BrowPicturePath(const CString& thumbnailPath);
// The material name of a brow path: what follows the first "Meibi\".
CString BrowMaterialName(const CString& path);
// A preset's brow file name is taken only as a plain name below the brow folder: no absolute
// path, no ".." step.
bool IsPlainBrowFileName(const CString& fileName);
// The picture at path as 32-bit ARGB and its left-right mirror; both null when it cannot be
// loaded or is empty.
void LoadBrowPictures(const CString& path, std::unique_ptr<Gdiplus::Bitmap>& picture,
                      std::unique_ptr<Gdiplus::Bitmap>& mirrored);
