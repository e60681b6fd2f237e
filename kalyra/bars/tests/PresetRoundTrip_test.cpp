// A preset written from the history list renders like the preset it was made from: each built-in
// preset is turned into the rows and layer colours its components leave behind, saved as a user
// preset, and both are drawn by the preset renderer on the same face. The user preset made from
// the first one is left in the working folder as roundtrip-preset.zr.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "kalyra/bars/tests/PresetWriterFixture.h"
#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;
using presetwriter::Text;
using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// The generated program folder, with a preset folder of its own to write into.
class PresetRoundTrip : public presetwriter::Fixture {
 public:
  // Builds a program folder that reads the real material library but keeps its own presets.
  // Everything is linked except the path down to the preset folder, which the base SetUp has
  // already made as real folders.
  void SetUp() override {
    presetwriter::Fixture::SetUp();
    const fs::path runtime = KALYRA_RUNTIME_DIR;
    ASSERT_TRUE(fs::exists(runtime / "Shangzhuang/quanzhuang/qznum.ini")) << "the material library is not built";
    for (const auto& e : fs::directory_iterator(runtime))
      if (e.path().filename() != "Shangzhuang") fs::create_symlink(e.path(), folder / e.path().filename());
    for (const auto& e : fs::directory_iterator(runtime / "Shangzhuang"))
      if (e.path().filename() != "quanzhuang") fs::create_symlink(e.path(), folder / "Shangzhuang" / e.path().filename());
    // The counter and the presets are copied, not linked, because saving writes to them and must
    // not reach the built library.
    fs::copy_file(runtime / "Shangzhuang/quanzhuang/qznum.ini", counter);
    for (const auto& e : fs::directory_iterator(runtime / "Shangzhuang/quanzhuang/QuanZhuangFile"))
      fs::copy_file(e.path(), presets / e.path().filename());
    const FaceModel face = DefaultFaceModel(2.0);
    inputs.face.lm = face.landmarks;
    inputs.face.cp = face.controlPoints;
    inputs.face.kp = face.keyPoints;
    inputs.settings.photoWidth = 800;
    inputs.settings.photoHeight = 1000;
    inputs.text = LanguageFileText;
  }

  CString Label(const CString& number) { return CString(L"--") + Text("KYBarLeftTip00") + number; }
  static CString Number(int n) {
    CString s;
    s.Format(L"%d", n);
    return s;
  }

  // The rows (newest first, as the history list shows them) and slot colours of one component.
  void AddComponent(const PresetComponent& c) {
    // Undoes what the writer does: one component becomes the rows and slot colours it is made
    // from. Paired features leave two rows, and the writer must fold them back into one component.
    switch (c.kind) {
      case 0:
      case 1:
      case 2: {
        const char* keys[3][2] = {{"KYBarLeftTip27", "KYBarLeftTip26"},
                                  {"KYBarLeftTip25", "KYBarLeftTip24"},
                                  {"KYBarLeftTip23", "KYBarLeftTip22"}};
        Row(keys[c.kind][0], c.numberText, c.strength);
        MakeupLayer& left = Row(keys[c.kind][1], c.numberText, c.strength);
        // The material name and the recolour flag go on the second row only, while the colours go
        // to the view slot.
        left.materialName = c.materialName;
        left.colorChanged = c.recolor;
        MakeupLayer& source = c.kind == 0 ? slots.eyeShadowLayer[0] : c.kind == 1 ? slots.eyelinerLayer[0]
                                                                                  : slots.eyelashLayer[0];
        source.partCount = c.colorCount;
        for (int j = 0; j < 3; ++j) source.colors[j] = c.colors[j];
        break;
      }
      case 3: {
        Row("KYBarLeftTip31", Label(Number(c.number)), c.strength);
        MakeupLayer& left = Row("KYBarLeftTip30", Label(Number(c.number)), c.strength);
        left.materialName = c.materialName;
        left.colorChanged = c.recolor;
        slots.browLayer[0].colors[0] = c.colors[0];
        break;
      }
      case 4:
      case 5:
        // Both kinds take their colour from the one lip slot and differ only in the record name.
        Row(c.kind == 4 ? "KYBarLeftTip06" : "KYBarLeftTip07", Label(Number(c.number)), c.strength);
        slots.lipLayer.colors[0] = c.colors[0];
        break;
      case 6: {
        Row("KYBarLeftTip29", c.numberText, c.strength);
        MakeupLayer& left = Row("KYBarLeftTip28", c.numberText, c.strength);
        left.materialName = c.materialName;
        left.colorChanged = c.recolor;
        // Unlike the kinds above, this colour sits on the row's own layer and not in a view slot.
        left.colors[0] = c.colors[0];
        break;
      }
      case 7:
        Row("KYBarLeftTip05", Label(Number(c.number)), c.strength);
        Row("KYBarLeftTip04", Label(Number(c.number)), c.strength);
        for (int j = 0; j < 3; ++j) slots.blushLayer[0].colors[j] = c.colors[j];
        // The number of blush colours is not kept in a layer, so it is remembered here and passed
        // to the writer.
        blushColors = c.colorCount;
        break;
      case 8:
        // Negative numbers from -1 to -4 pick a liquid, so -3 gives entry 2 of the table. Numbers
        // from 0 to 7 pick a powder area.
        if (c.number < 0) {
          const char* liquid[4] = {"KYBarLeftTip18", "KYBarLeftTip19", "KYBarLeftTip20", "KYBarLeftTip21"};
          Row(liquid[-c.number - 1], L"", c.strength);
          slots.foundationLayer.colors[0] = c.colors[0];
        } else {
          const char* areas[8] = {"KYBarLeftTip15", "KYBarLeftTip14", "KYBarLeftTip13", "KYBarLeftTip12",
                                  "KYBarLeftTip11", "KYBarLeftTip10", "KYBarLeftTip09", "KYBarLeftTip08"};
          // Areas 2 to 5 leave two rows with different endings, the others a single row without
          // one.
          const bool paired = c.number >= 2 && c.number <= 5;
          if (paired) Row(areas[c.number], Text("KYBarLeftTip17"), c.strength);
          Row(areas[c.number], paired ? Text("KYBarLeftTip16") : CString(), c.strength);
          slots.powderLayer[c.number].colors[0] = c.colors[0];
        }
        break;
      default:
        FAIL() << "a built-in preset with component kind " << c.kind;
    }
  }
  MakeupLayer& Row(const char* key, const CString& rest, int strength) {
    // The base method is named in full because a plain call to Row would convert the text and come
    // back here without end.
    return presetwriter::Fixture::Row(key, rest.GetString(), strength);
  }

  // Draws one preset on a made-up photo; index -1 draws none. Scale 0.3 gives a photo of 240 by
  // 300 pixels.
  BitmapPtr Render(int index, double scale, int dx, int dy) {
    PackedPixels p;
    p.width = static_cast<int>(800 * scale);
    p.height = static_cast<int>(1000 * scale);
    p.bytes.assign(p.Count() * 4, 0);
    // The pattern depends only on the pixel's index, with blue running from 110 to 116, so two
    // renderings at one scale and offset can differ only through the preset.
    for (size_t i = 0; i < p.Count(); ++i) {
      p.bytes[i * 4] = static_cast<BYTE>(110 + i % 7);
      p.bytes[i * 4 + 1] = 140;
      p.bytes[i * 4 + 2] = 175;
      p.bytes[i * 4 + 3] = 255;
    }
    BitmapPtr photo(NewBitmapFromPixels(p));
    int liquidType = 0;
    return BitmapPtr(RenderPresetOnImage(inputs, photo.get(), index, {scale, dx, dy}, nullptr, liquidType));
  }

  PresetInputs inputs;
  int blushColors = 1;
};

// Also false when a bitmap cannot be read or the sizes differ.
bool SamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  PackedPixels p, q;
  return ReadPixels(a, p) && ReadPixels(b, q) && p.width == q.width && p.height == q.height && p.bytes == q.bytes;
}

TEST_F(PresetRoundTrip, WrittenPresetRendersLikeTheBuiltInOneItCameFrom) {
  // Read once before anything is saved, because each save raises the counter.
  const int builtIn = static_cast<int>(GetPrivateProfileInt(L"QZTotalNum", L"qztotalnum", 0, counter.wstring().c_str()));
  ASSERT_GT(builtIn, 0);
  for (int index = 0; index < builtIn; ++index) {
    SCOPED_TRACE(index);
    // The rows point into the layers, so both are emptied together.
    layers.clear();
    rows.clear();
    // A preset without blush must not inherit the count of the one before.
    blushColors = 1;
    const CString file = PresetFilePath(index);
    const int total = PresetComponentCount(file);
    ASSERT_GT(total, 0);
    for (int k = 0; k < total; ++k) AddComponent(ReadPresetComponent(file, k));
    int written = -1;
    ASSERT_TRUE(SavePresetWithCounters(Entries(L"Round trip", blushColors), &written));
    // Each round adds one preset behind the built-in ones and removes none: with 10 built in,
    // preset 3 is written as number 13.
    EXPECT_EQ(written, builtIn + index);
    EXPECT_EQ(PresetComponentCount(PresetFilePath(written)), total);
    // The first one stays in the working folder, for render-preset to draw.
    if (index == 0)
      fs::copy_file(platform::NativePath(PresetFilePath(written).GetString()), "roundtrip-preset.zr",
                    fs::copy_options::overwrite_existing);

    // The bare photo guards the comparison: two presets that both drew nothing would otherwise
    // pass as equal.
    BitmapPtr plain = Render(-1, 1.0, 0, 0);
    BitmapPtr original = Render(index, 1.0, 0, 0), copy = Render(written, 1.0, 0, 0);
    ASSERT_TRUE(original && copy);
    EXPECT_FALSE(SamePixels(original.get(), plain.get())) << "the built-in preset drew nothing";
    EXPECT_TRUE(SamePixels(original.get(), copy.get()));
    // The thumbnail: a crop of the face, scaled.
    BitmapPtr thumbOriginal = Render(index, 0.3, 200, 250), thumbCopy = Render(written, 0.3, 200, 250);
    EXPECT_TRUE(SamePixels(thumbOriginal.get(), thumbCopy.get()));
  }
}

}  // namespace
