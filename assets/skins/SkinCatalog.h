// Every skin picture the program loads: where it lies below the program folder, its size and
// how it is painted. The file type follows the extension (".png" with alpha, ".jpg" opaque).
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/skins/SkinCanvas.h"

namespace assets::skins {

struct SkinFile {
  std::string path;  // below the program folder, '/'-separated
  int width = 0;
  int height = 0;
  std::function<void(SkinCanvas&)> paint;
};

using SkinList = std::vector<SkinFile>;

// Appends the pictures of one folder: add("name.png", w, h, painter).
struct SkinFolder {
  SkinList& list;
  const char* prefix;
  void operator()(const std::string& name, int w, int h, std::function<void(SkinCanvas&)> paint) const {
    list.push_back({prefix + name, w, h, std::move(paint)});
  }
};

inline const char* const kMainWnd = "SkinBag/Default/MainWnd/";
inline const char* const kDialogSkin = "SkinBag/Default/DialogSkin/";
inline const char* const kWizard = "SkinBag/Default/dkdlgskin/";
inline const char* const kCapture = "SkinBag/Default/DialogCapture/";
inline const char* const kResFolder = "Res Folder/";

void AddMainWndSkins(SkinList& list);
void AddDialogSkins(SkinList& list);
void AddWizardSkins(SkinList& list);
void AddCaptureSkins(SkinList& list);
void AddResFolderSkins(SkinList& list);

// An animated picture (GIF): one painter per frame and the frame's delay in 1/100 s.
struct SkinAnimation {
  std::string path;
  int width = 0;
  int height = 0;
  std::vector<std::pair<std::function<void(SkinCanvas&)>, int>> frames;
};

using AnimationList = std::vector<SkinAnimation>;

void AddAnimatedSkins(AnimationList& list);
AnimationList SkinAnimations();

// Paints every frame and writes the GIF below root. False when it cannot be written.
bool WriteAnimation(const SkinAnimation& animation, const std::filesystem::path& root);

// The arrows, open-step background and its bottom line that go with a wizard's step headers:
// prefix + "_arrow_0.png" (open), "_arrow_1.png" (closed), "_xlbk.png", "_xlbkline.png".
void AddStepPanelPictures(const SkinFolder& add, const std::string& prefix);

// The whole set, folder by folder.
SkinList SkinFiles();

// Paints one picture (transparent canvas first; opaque types get a white ground).
std::unique_ptr<Gdiplus::Bitmap> PaintSkin(const SkinFile& file);

// Paints and writes one picture below root (folders made as needed). False when it cannot be written.
bool WriteSkin(const SkinFile& file, const std::filesystem::path& root);

// Saves a bitmap as PNG or JPEG by the file's extension, through a temporary name.
bool SaveBitmap(Gdiplus::Bitmap& bitmap, const std::filesystem::path& path);

}  // namespace assets::skins
