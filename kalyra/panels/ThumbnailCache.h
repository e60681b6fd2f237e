// The thumbnails of the material folders a panel shows, decoded once and kept small. A folder is
// listed at every visit (so added, removed or rewritten files show), but only a file that is new
// or whose stamp changed is decoded again; a second visit of an unchanged folder decodes nothing.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/File.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

// Whether a file name is a thumbnail: it holds ".png", ".jpg", ".gif", ".jpeg" or ".JPG" anywhere
// (case-sensitive), so "a.png.bak" is taken and "a.JPEG" is not.
bool IsThumbnailName(const CString& name);

struct Thumbnail {
  CString name;                             // the file name in its folder
  std::shared_ptr<Gdiplus::Bitmap> image;   // fitted to the slot; null when the file did not decode
  CRect fit;                                // where the picture sits in a slot (FitImageRect)
  platform::FileStamp stamp{};
};

class ThumbnailCache {
 public:
  explicit ThumbnailCache(SIZE slot = SIZE{70, 85}) : slot_(slot) {}
  // The thumbnails of the folder's files, sorted by name (the listing order is the file system's
  // otherwise, which differs between machines). A missing folder gives none.
  const std::vector<Thumbnail>& Load(const CString& folder);
  // Files decoded since the cache was made.
  int decodeCount = 0;
  void Clear() { folders_.clear(); }

 private:
  Thumbnail Decode(const CString& folder, const CString& name, const platform::FileStamp& stamp);
  SIZE slot_;
  std::map<std::wstring, std::vector<Thumbnail>> folders_;
};
