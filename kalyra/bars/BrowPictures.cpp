/*
 * Turns brow thumbnail paths into full-size picture paths and material names, screens stored file
 * names, and loads a picture together with its mirror.
 */
#include "kalyra/bars/BrowPictures.h"

#include "foundation/imaging/MirrorMarker.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

CString BrowPicturePath(const CString& thumbnailPath) {
  return ReplaceInMaterialPart(ReplaceInMaterialPart(thumbnailPath, L"Meibi", L"Meibi\\png"), L"jpg", L"png");
}

CString BrowMaterialName(const CString& path) { return MaterialNameAfter(path, L"Meibi\\"); }

// Both separators count, as Windows accepts either. A leading one or a colon anywhere is refused
// before the steps are looked at, and so is an empty name.
bool IsPlainBrowFileName(const CString& fileName) {
  const std::wstring name = fileName.GetString();
  if (name.empty() || name[0] == L'\\' || name[0] == L'/' || name.find(L':') != std::wstring::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find_first_of(L"\\/", start);
    const std::wstring step = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // Only a step of exactly two dots is refused: "a..b.jpg" passes, while "x\..\y.jpg" fails at
    // its second step.
    if (step == L"..") return false;
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return true;
}

void LoadBrowPictures(const CString& path, std::unique_ptr<Gdiplus::Bitmap>& picture,
                      std::unique_ptr<Gdiplus::Bitmap>& mirrored) {
  picture.reset();
  mirrored.reset();
  std::unique_ptr<Gdiplus::Bitmap> loaded(Gdiplus::Bitmap::FromFile(path));
  // GDI+ can return an object for a file it could not read, so a zero size counts as failure too.
  if (!loaded || loaded->GetWidth() == 0 || loaded->GetHeight() == 0) return;
  picture.reset(CloneWholeBitmap(loaded.get()));
  if (!picture) return;
  mirrored = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(picture->GetWidth()),
                                               static_cast<INT>(picture->GetHeight()), PixelFormat32bppARGB);
  MirrorHorizontal(mirrored.get(), picture.get());
}
