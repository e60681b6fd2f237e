/*
 * Saves bitmaps with the GDI+ encoder for a MIME type and loads files as clones, taking UTF-8
 * paths.
 */
#include "kalyra/testing/ImageFiles.h"

#include <memory>

#include "kalyra/renderer/MakeupLayer.h"
#include "platform/core/CodePage.h"

bool SaveImageFile(Gdiplus::Bitmap* bitmap, const std::string& path, const wchar_t* mime) {
  Gdiplus::CLSID clsid;
  return bitmap && Gdiplus::FindEncoderByMime(mime, &clsid) &&
         bitmap->Save(platform::Utf8ToWide(path).c_str(), &clsid) == Gdiplus::Ok;
}

Gdiplus::Bitmap* LoadArgbBitmap(const std::string& path) {
  std::unique_ptr<Gdiplus::Bitmap> loaded(Gdiplus::Bitmap::FromFile(platform::Utf8ToWide(path).c_str()));
  if (!loaded || loaded->GetWidth() == 0 || loaded->GetHeight() == 0) return nullptr;
  // The loaded bitmap goes on return, ending GDI+'s hold on the file.
  return CloneWholeBitmap(loaded.get());
}
