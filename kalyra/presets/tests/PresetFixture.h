// A program folder of its own with preset files and material pictures written in code, and the
// default face model at twice its 400-pixel-wide size.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"

using Keys = std::map<std::wstring, std::wstring>;

// What the renderings keep between runs: the full renderings' layers and the last liquid type.
struct PresetKeeper {
  PresetLayerStore presetLayers;
  int liquidType = 0;
  // A rendering with the face and settings given; full not 0 keeps its layers.
  Gdiplus::Bitmap* RenderPresetWith(const PresetInputs& in, Gdiplus::Bitmap* image, int index, const PresetFrame& frame,
                                    int full) {
    return RenderPresetOnImage(in, image, index, frame, full ? &presetLayers : nullptr, liquidType);
  }
};
using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

inline BitmapPtr SolidBitmap(int w, int h, BYTE b, BYTE g, BYTE r, BYTE a) {
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.resize(p.Count() * 4);
  for (size_t i = 0; i < p.Count(); ++i) {
    p.bytes[i * 4] = b;
    p.bytes[i * 4 + 1] = g;
    p.bytes[i * 4 + 2] = r;
    p.bytes[i * 4 + 3] = a;
  }
  return BitmapPtr(NewBitmapFromPixels(p));
}

inline int AlphaAt(Gdiplus::Bitmap* b, int x, int y) {
  PackedPixels p;
  if (!ReadPixels(b, p) || x < 0 || y < 0 || x >= p.width || y >= p.height) return -1;
  return p.At(x, y)[3];
}

inline int MaxAlpha(Gdiplus::Bitmap* b) {
  PackedPixels p;
  int best = 0;
  if (!ReadPixels(b, p)) return -1;
  for (size_t i = 0; i < p.Count(); ++i) best = std::max<int>(best, p.bytes[i * 4 + 3]);
  return best;
}

inline bool SamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  PackedPixels p, q;
  return ReadPixels(a, p) && ReadPixels(b, q) && p.width == q.width && p.height == q.height && p.bytes == q.bytes;
}

class PresetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("kalyra-presets-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Shangzhuang/quanzhuang/QuanZhuangFile");
    platform::SetProgramFolderForTesting(platform::ProgramPath(folder.string() + "/"));
    UseDefaultFace(2.0);
    inputs.text = [](const wchar_t* key) { return CString(key); };
  }
  void TearDown() override {
    platform::SetProgramFolderForTesting(L"");
    std::filesystem::remove_all(folder);
  }

  // The face model as the photo loader makes it from the default template.
  void UseDefaultFace(double scale) {
    const FaceModel face = DefaultFaceModel(scale);
    inputs.face.lm = face.landmarks;
    inputs.face.cp = face.controlPoints;
    inputs.face.kp = face.keyPoints;
    inputs.settings.photoWidth = 800;
    inputs.settings.photoHeight = 1000;
  }

  // Preset `index` with one section per entry of `components`.
  void WritePreset(int index, const std::vector<Keys>& components) {
    const std::wstring file = PresetFilePath(index).GetString();
    WritePrivateProfileString(L"Name", L"CZNAME", L"test", file.c_str());
    WritePrivateProfileString(L"TotalNum", L"totalnum", std::to_wstring(components.size()).c_str(), file.c_str());
    for (size_t k = 0; k < components.size(); ++k)
      for (const auto& [key, value] : components[k])
        WritePrivateProfileString((L"CZ_" + std::to_wstring(k)).c_str(), key.c_str(), value.c_str(), file.c_str());
  }

  // A material picture below "Shangzhuang\".
  void WriteMaterial(const std::string& relative, Gdiplus::Bitmap* bitmap) {
    const std::filesystem::path path = folder / "Shangzhuang" / relative;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(SaveImageFile(bitmap, path.string()));
  }

  // A grey photo of the face's size.
  BitmapPtr Photo() { return SolidBitmap(800, 1000, 120, 140, 170, 255); }

  std::filesystem::path folder;
  PresetInputs inputs;
  PresetKeeper panel;
};
