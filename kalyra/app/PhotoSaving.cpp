/*
 * Checks the save fields, joins them into a target path, and writes either a flattened JPEG or a
 * project text with its own photo copy. SaveTargetPath joins its parts unchecked, so
 * CheckSaveFields has to pass first. A JPEG goes through RenderSnapshot and then ExportPhotoJpeg;
 * WriteMakeupProjectFiles takes the work photo alone and leaves the makeup to the text. Both
 * writers return null on success and a message key otherwise. What carries over between saves is
 * on disk: the numbered copies and their counter.
 */
#include "kalyra/app/PhotoSaving.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

bool HasControl(const std::wstring& s) {
  for (wchar_t c : s)
    if (IsControl(c)) return true;
  return false;
}

bool IsFolder(const CString& path) {
  const DWORD a = GetFileAttributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would take a missing
  // path for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool SaveFolderUsable(const CString& folder) {
  const std::wstring& f = folder.str();
  if (f.empty() || HasControl(f) || !IsSeparator(f[0])) return false;
  // The root is this platform's drive root; any other folder is named without a trailing separator.
  if (f.size() == 1) return true;
  // SaveTargetPath adds the separator itself: "/pics" passes, "/pics/" is refused even if it
  // exists.
  if (IsSeparator(f.back())) return false;
  return IsFolder(folder);
}

SaveCheck CheckSaveFields(const CString& folder, const CString& name, const CString& format) {
  SaveCheck c;
  if (folder.IsEmpty() || name.IsEmpty() || format.IsEmpty()) {
    c.messageKey = "KYPopOutTipSaveTip02";
    // Focus goes to the first empty field: with name and format both empty it is the name.
    c.focus = folder.IsEmpty() ? SaveField::Folder : name.IsEmpty() ? SaveField::Name : SaveField::Format;
    return c;
  }
  if (!SaveFolderUsable(folder)) {
    c.messageKey = "KYPopOutTipSaveTip03";
    c.focus = SaveField::Folder;
    c.clearFolder = true;
    return c;
  }
  // The name becomes one file in that folder: no separators, no characters file names refuse.
  for (wchar_t ch : name.str()) {
    // A separator here would move the file to another folder once the path is joined. Dots are
    // allowed, so "look.v2" passes.
    if (IsControl(ch) || std::wstring(L"\\/:*?\"<>|").find(ch) != std::wstring::npos) {
      c.messageKey = "KYPopOutTipSaveTip06";
      c.focus = SaveField::Name;
      return c;
    }
  }
  // The comparison is exact, so "jpg" and ".JPG" are both refused; the dot must be present because
  // SaveTargetPath adds none.
  if (format.str() != L".jpg" && format.str() != L".olmk") {
    c.messageKey = "KYPopOutTipSaveTip02";
    c.focus = SaveField::Format;
  }
  return c;
}

CString SaveTargetPath(const CString& folder, const CString& name, const CString& format) {
  std::wstring f = folder.str();
  // Without this the root would give two separators; "/" with "look" and ".jpg" becomes
  // "\look.jpg".
  if (!f.empty() && IsSeparator(f.back())) f.pop_back();  // the root
  return CString((f + L"\\" + name.str() + format.str()).c_str());
}

int GetEncoderClsid(const WCHAR* mime, Gdiplus::CLSID* clsid) {
  UINT count = 0, size = 0;
  if (!mime || Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0) return -1;
  // The size is in bytes and exceeds count structures, because the strings they point to lie in
  // the same buffer. It must therefore outlive the comparisons below.
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return -1;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wstring(codecs[i].MimeType) == mime) {
      if (clsid) *clsid = codecs[i].Clsid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

Gdiplus::Bitmap* RenderSnapshot(Gdiplus::Bitmap* workPhoto, Gdiplus::Bitmap* overlay) {
  if (!workPhoto || workPhoto->GetWidth() == 0 || workPhoto->GetHeight() == 0) return nullptr;
  const INT w = static_cast<INT>(workPhoto->GetWidth()), h = static_cast<INT>(workPhoto->GetHeight());
  auto* snapshot = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics g(snapshot);
  // Source copy puts the photo's pixels, alpha included, onto the new canvas. The overlay then
  // needs source over, or its transparent pixels would erase the photo.
  g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  g.DrawImage(workPhoto, 0, 0, w, h);
  g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  if (overlay && overlay->GetWidth() > 0 && overlay->GetHeight() > 0) g.DrawImage(overlay, 0, 0, w, h);
  return snapshot;
}

const char* ExportPhotoJpeg(const CString& target, Gdiplus::Bitmap* snapshot, const WCHAR* mime) {
  if (!snapshot) return "KYPopOutTipSaveTip01";
  Gdiplus::CLSID jpeg{};
  if (GetEncoderClsid(mime, &jpeg) < 0) return "KYPopOutTipSaveTip08";
  if (snapshot->Save(target, &jpeg, nullptr) != Gdiplus::Ok) return "KYPopOutTipSaveTip07";
  return nullptr;
}

CString ProjectCopyFolder(const CString& appFolder) { return appFolder + L"tmpProFile\\"; }

const char* WriteMakeupProjectFiles(const CString& target, Gdiplus::Bitmap* workPhoto, MakeupProjectInput input,
                                    const ProjectTextLookup& text, const CString& appFolder) {
  if (!workPhoto || workPhoto->GetWidth() == 0 || workPhoto->GetHeight() == 0) return "KYPopOutTipSaveTip05";
  const CString folder = ProjectCopyFolder(appFolder);
  if (!IsFolder(folder)) return "KYPopOutTipSaveTip09";
  Gdiplus::CLSID jpeg{};
  if (GetEncoderClsid(L"image/jpeg", &jpeg) < 0) return "KYPopOutTipSaveTip08";
  const CString counter = folder + L"filenum.ini";
  int n = static_cast<int>(GetPrivateProfileInt(L"TotalNum", L"totalnum", 0, counter));
  if (n < 0) n = 0;
  // A copy that some earlier project names is never written over, even when the counter was lost.
  CString copy;
  // With the counter at 3 and tmp3.jpg and tmp4.jpg present, the copy becomes tmp5.jpg and 6 is
  // stored.
  for (;; ++n) {
    copy.Format(L"%stmp%d.jpg", static_cast<const wchar_t*>(folder), n);
    if (!PathFileExists(copy)) break;
  }
  if (workPhoto->Save(copy, &jpeg, nullptr) != Gdiplus::Ok) return "KYPopOutTipSaveTip09";
  CString next;
  next.Format(L"%d", n + 1);
  if (!WritePrivateProfileString(L"TotalNum", L"totalnum", next, counter)) {
    DeleteFile(copy);
    return "KYPopOutTipSaveTip09";
  }
  // Must be set before the text is made from input, which is this function's own copy.
  input.imagePath = copy;
  const std::string bytes = "\xEF\xBB\xBF" + platform::WideToUtf8(MakeupProjectText(input, text));
  if (!platform::WriteFileBytes(target, bytes.data(), bytes.size())) {
    DeleteFile(copy);
    return "KYPopOutTipSaveTip07";
  }
  return nullptr;
}
