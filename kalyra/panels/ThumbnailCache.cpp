/*
 * Lists a folder, carries over the thumbnails whose name and stamp still match, and decodes the
 * others to slot size. The fresh list then replaces the kept one, which drops entries for files
 * that are gone.
 */
#include "kalyra/panels/ThumbnailCache.h"

#include "foundation/imaging/ViewGeometry.h"
#include "platform/gdiplus/Gdiplus.h"

bool IsThumbnailName(const CString& name) {
  for (const wchar_t* mark : {L".png", L".jpg", L".gif", L".jpeg", L".JPG"})
    if (name.Find(mark) >= 0) return true;
  return false;
}

Thumbnail ThumbnailCache::Decode(const CString& folder, const CString& name, const platform::FileStamp& stamp) {
  ++decodeCount;
  Thumbnail t;
  t.name = name;
  t.stamp = stamp;
  std::unique_ptr<Gdiplus::Bitmap> full(Gdiplus::Bitmap::FromFile(folder + L"\\" + name));
  const int w = full ? static_cast<int>(full->GetWidth()) : 0;
  const int h = full ? static_cast<int>(full->GetHeight()) : 0;
  // The entry keeps its name and stamp without an image, so an unreadable file is not decoded
  // again until its stamp changes.
  if (w <= 0 || h <= 0) return t;
  t.fit = FitImageRect(CRect(0, 0, slot_.cx, slot_.cy), w, h);
  if (t.fit.Width() <= 0 || t.fit.Height() <= 0) return t;
  if (t.fit.Width() == w && t.fit.Height() == h) {
    t.image.reset(full->Clone(0, 0, w, h, PixelFormat32bppARGB));
  } else {
    // Scaled once here, so that painting a page only copies.
    auto small = std::make_shared<Gdiplus::Bitmap>(t.fit.Width(), t.fit.Height(), PixelFormat32bppARGB);
    Gdiplus::Graphics g(small.get());
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.DrawImage(full.get(), 0, 0, t.fit.Width(), t.fit.Height());
    t.image = std::move(small);
  }
  return t;
}

const std::vector<Thumbnail>& ThumbnailCache::Load(const CString& folder) {
  std::vector<Thumbnail>& kept = folders_[folder.str()];
  std::map<std::wstring, Thumbnail*> byName;
  // These pointers lead into the kept list, which must stay unchanged until the loop below has
  // finished.
  for (Thumbnail& t : kept) byName[t.name.str()] = &t;
  std::vector<Thumbnail> now;
  for (const platform::DirEntry& e : platform::ListDirectory(folder.GetString())) {
    if (e.isDirectory || e.name == L"." || e.name == L".." || !IsThumbnailName(CString(e.name))) continue;
    const CString name(e.name);
    const platform::FileStamp stamp = platform::StatFile((folder + L"\\" + name).GetString()).value_or(platform::FileStamp{});
    auto old = byName.find(e.name);
    // Copying the old entry shares its bitmap through the shared_ptr; no pixels are copied.
    if (old != byName.end() && old->second->stamp == stamp)
      now.push_back(*old->second);
    else
      now.push_back(Decode(folder, name, stamp));
  }
  kept = std::move(now);
  // The reference leads into the cache: the next Load of this folder replaces its contents, and
  // Clear ends its life.
  return kept;
}
