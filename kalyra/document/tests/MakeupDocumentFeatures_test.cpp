// The document's verbs for the template features, on a document alone: a colour goes only to a
// layer that is there, both sides alike, and each verb says what it changed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kalyra/document/LayerRecolor.h"
#include "kalyra/document/MakeupDocument.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

constexpr COLORREF kRed = RGB(200, 30, 40);

// A 6 x 4 layer image: transparent left half, half-opaque grey right half.
std::unique_ptr<Gdiplus::Bitmap> LayerImage() {
  std::unique_ptr<Gdiplus::Bitmap> image = MakeBitmap(6, 4, {0, 0, 0, 0});
  for (int y = 0; y < 4; ++y)
    for (int x = 3; x < 6; ++x) SetPixelAt(image.get(), x, y, {90, 90, 90, 128});
  return image;
}

struct ColourCase {
  const char* what;
  std::function<DocumentChange(MakeupDocument&)> verb;
  std::function<std::vector<MakeupLayer*>(MakeupDocument&)> layers;  // what the verb colours
  DocumentChange change;
  bool marksChanged;  // the layers are marked colour-changed
  bool paintsImage;   // the images take the colour, alpha kept
};

const ColourCase kColourCases[] = {
    {"foundation", [](MakeupDocument& d) { return d.SetFoundationColor(kRed); },
     [](MakeupDocument& d) { return std::vector<MakeupLayer*>{&d.foundationLayer}; }, DocumentChange::FoundationLook,
     false, false},
    {"powder area 3", [](MakeupDocument& d) { return d.SetPowderColor(3, kRed); },
     [](MakeupDocument& d) { return std::vector<MakeupLayer*>{&d.powderLayer[3]}; }, DocumentChange::FoundationLook,
     false, false},
    {"lenses", [](MakeupDocument& d) { return d.SetLensColor(kRed); },
     [](MakeupDocument& d) { return std::vector<MakeupLayer*>{&d.lensLayer[0], &d.lensLayer[1]}; },
     DocumentChange::LensLook, true, false},
    {"eyeliner", [](MakeupDocument& d) { return d.RecolorEyeliner(kRed); },
     [](MakeupDocument& d) { return std::vector<MakeupLayer*>{&d.eyelinerLayer[0], &d.eyelinerLayer[1]}; },
     DocumentChange::EyelinerLook, true, true},
    {"lashes", [](MakeupDocument& d) { return d.RecolorLashes(kRed); },
     [](MakeupDocument& d) { return std::vector<MakeupLayer*>{&d.eyelashLayer[0], &d.eyelashLayer[1]}; },
     DocumentChange::LashLook, true, true},
    {"brows", [](MakeupDocument& d) { return d.RecolorBrows(kRed); },
     [](MakeupDocument& d) { return std::vector<MakeupLayer*>{&d.browLayer[0], &d.browLayer[1]}; },
     DocumentChange::BrowLook, true, true},
};

TEST(MakeupDocumentColours, AColourGoesOnlyToALayerThatIsThereAndToBothSides) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(c.what);
    MakeupDocument doc;
    // An empty slot: nothing to colour, nothing said.
    EXPECT_EQ(c.verb(doc), DocumentChange::None);
    for (MakeupLayer* layer : c.layers(doc)) {
      EXPECT_EQ(layer->colors[0], kLayerColor0New);
      EXPECT_EQ(layer->colorChanged, 0);
    }

    for (MakeupLayer* layer : c.layers(doc)) layer->image = LayerImage();
    EXPECT_EQ(c.verb(doc), c.change);
    for (MakeupLayer* layer : c.layers(doc)) {
      EXPECT_EQ(layer->colors[0], kRed);
      EXPECT_EQ(layer->colorChanged, c.marksChanged ? 1 : 0);
      const Px opaque = PixelAt(layer->image.get(), 4, 2);
      EXPECT_EQ(opaque[3], 128);
      if (c.paintsImage) {
        EXPECT_EQ((std::vector<int>{opaque[0], opaque[1], opaque[2]}), (std::vector<int>{40, 30, 200}));
      }
      EXPECT_EQ(PixelAt(layer->image.get(), 1, 2)[3], 0);
    }
  }
}

TEST(MakeupDocumentColours, APowderAreaOutsideTheSevenIsRefused) {
  MakeupDocument doc;
  for (MakeupLayer& area : doc.powderLayer) area.image = LayerImage();
  for (int area : {-1, 8, 100}) EXPECT_EQ(doc.SetPowderColor(area, kRed), DocumentChange::None) << area;
  for (const MakeupLayer& area : doc.powderLayer) EXPECT_EQ(area.colors[0], kLayerColor0New);
}

TEST(MakeupDocumentColours, AnEyeShadowPartTheTemplateLacksChangesNothing) {
  MakeupDocument doc;
  for (MakeupLayer& eye : doc.eyeShadowLayer) eye.image = MakeBitmap(kEyeShadowWidth, kEyeShadowHeight, {0, 0, 0, 0});
  // A one-part template: its part is opaque on the eye's left third only.
  MakeupLayer& left = doc.eyeShadowLayer[0];
  left.partCount = 1;
  left.partImages[0] = MakeBitmap(kEyeShadowWidth, kEyeShadowHeight, {0, 0, 0, 0});
  for (int y = 0; y < kEyeShadowHeight; ++y)
    for (int x = 0; x < 20; ++x) SetPixelAt(left.partImages[0].get(), x, y, {10, 10, 10, 255});
  const Gdiplus::Bitmap* image = left.image.get();

  for (int part : {1, 2, -1, 3}) {
    EXPECT_EQ(doc.RecolorEyeShadow(part, kRed), DocumentChange::None) << part;
    EXPECT_EQ(left.image.get(), image) << part;
  }
  for (const MakeupLayer& eye : doc.eyeShadowLayer) {
    EXPECT_EQ((std::vector<COLORREF>{eye.colors[0], eye.colors[1], eye.colors[2]}),
              (std::vector<COLORREF>{kLayerColor0New, kLayerColor1, kLayerColor2}));
    EXPECT_EQ(eye.colorChanged, 0);
  }

  ASSERT_EQ(doc.RecolorEyeShadow(0, kRed), DocumentChange::EyeShadowLook);
  // Both eyes take the colour; the right eye is the left one mirrored, and the sources follow.
  for (const MakeupLayer& eye : doc.eyeShadowLayer) {
    EXPECT_EQ(eye.colors[0], kRed);
    EXPECT_EQ(eye.colorChanged, 1);
    EXPECT_EQ(AllPixels(eye.sourceImage.get()), AllPixels(eye.image.get()));
  }
  EXPECT_EQ(PixelAt(left.image.get(), 5, 10), (Px{40, 30, 200, 255}));
  EXPECT_EQ(PixelAt(doc.eyeShadowLayer[1].image.get(), kEyeShadowWidth - 1 - 5, 10), (Px{40, 30, 200, 255}));
  EXPECT_EQ(PixelAt(doc.eyeShadowLayer[1].image.get(), 5, 10)[3], 0);
}

TEST(MakeupDocumentLips, TheLinerTakesTheColourAndTheStyleOnlyInTheLinerMode) {
  MakeupDocument doc;
  EXPECT_EQ(doc.SetLipColor(kRed, LipKind::Color), DocumentChange::None);
  EXPECT_EQ(doc.lipLayer.colors[0], kLayerColor0New);

  doc.lipLinerLayer.image = LayerImage();  // a liner alone is enough to colour
  struct Case {
    LipKind mode;
    COLORREF colour;
    int style, strength;
    COLORREF linerColour;
    int lipStyle, linerStyle, lipStrength;
  };
  const Case cases[] = {
      {LipKind::Color, RGB(1, 2, 3), 4, 60, kLayerColor0New, 4, -1, 60},
      {LipKind::Liner, RGB(7, 8, 9), 2, -1, RGB(7, 8, 9), 4, 2, 60},  // a negative strength keeps the lips'
      {LipKind::Lipstick, RGB(5, 5, 5), 6, 30, RGB(7, 8, 9), 6, 2, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    EXPECT_EQ(doc.SetLipColor(c.colour, c.mode), DocumentChange::LipsLook);
    EXPECT_EQ(doc.ChooseLipTemplate(c.style, c.strength, c.mode), DocumentChange::LipsLook);
    EXPECT_EQ(doc.lipLayer.colors[0], c.colour);
    EXPECT_EQ(doc.lipLinerLayer.colors[0], c.linerColour);
    EXPECT_EQ(doc.lipLayer.styleIndex, c.lipStyle);
    EXPECT_EQ(doc.lipLayer2.styleIndex, c.lipStyle);
    EXPECT_EQ(doc.lipLinerLayer.styleIndex, c.linerStyle);
    EXPECT_EQ(doc.lipLayer.strength, c.lipStrength);
    EXPECT_EQ(doc.lipLayer2.strength, c.lipStrength);
  }
}

TEST(MakeupDocumentLips, OutlinesAreTakenWholeOrNotAtAll) {
  MakeupDocument doc;
  const std::vector<POINT> outer(8, POINT{10, 20}), inner(8, POINT{12, 22}), short7(7, POINT{1, 1});
  ASSERT_EQ(doc.SetLipOutlines(outer, inner, 8), DocumentChange::LipsShape);
  EXPECT_EQ(doc.lipLayer.points, outer);
  EXPECT_EQ(doc.lipLayer2.points, inner);
  // One outline of the wrong count: neither changes.
  EXPECT_EQ(doc.SetLipOutlines(short7, outer, 8), DocumentChange::None);
  EXPECT_EQ(doc.SetLipOutlines(outer, short7, 8), DocumentChange::None);
  EXPECT_EQ(doc.lipLayer.points, outer);
  EXPECT_EQ(doc.lipLayer2.points, inner);

  // The brush tab shows the shape layer instead of the coloured lips, and back.
  for (bool shape : {true, false}) {
    EXPECT_EQ(doc.ShowLipShape(shape), DocumentChange::LipsLook);
    EXPECT_EQ(doc.lipLayer.visible, shape ? 0 : 1);
    EXPECT_EQ(doc.lipLayer2.visible, shape ? 0 : 1);
    EXPECT_EQ(doc.lipShapeLayer.visible, shape ? 1 : 0);
  }
}

// The history list's slider: the image's alpha always comes from the untouched source, so moving
// the slider down and up again gives back the image it started from.
TEST(MakeupDocumentStrength, TheImageTakesItsSourcesAlphaAtTheStrengthAndEmptySlotsOnlyKeepTheNumber) {
  struct Case {
    int percent;
    int alpha;  // of the source's 128
  };
  MakeupLayer slot;
  slot.image = LayerImage();
  slot.sourceImage = LayerImage();
  for (const Case& c : {Case{50, 64}, Case{0, 0}, Case{100, 128}, Case{130, 128}, Case{-5, 0}, Case{75, 96}}) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(MakeupDocument::SetLayerStrength(slot, c.percent), DocumentChange::LayerStrength);
    EXPECT_EQ(slot.strength, c.percent);
    EXPECT_EQ(PixelAt(slot.image.get(), 4, 1), (Px{90, 90, 90, c.alpha}));
    EXPECT_EQ(PixelAt(slot.image.get(), 1, 1)[3], 0);
  }
  // A source of another size leaves the pixels; an empty slot keeps the number and says nothing.
  slot.sourceImage = MakeBitmap(2, 2, {0, 0, 0, 255});
  EXPECT_EQ(MakeupDocument::SetLayerStrength(slot, 10), DocumentChange::LayerStrength);
  EXPECT_EQ(PixelAt(slot.image.get(), 4, 1)[3], 96);
  MakeupLayer empty;
  EXPECT_EQ(MakeupDocument::SetLayerStrength(empty, 40), DocumentChange::None);
  EXPECT_EQ(empty.strength, 40);
}

TEST(MakeupDocumentEyelids, BothCreasesShowAlikeAndNothingIsBuiltWithoutAPhotoOrPoints) {
  MakeupDocument doc;
  for (bool shown : {true, false}) {
    EXPECT_EQ(doc.ShowEyelids(shown), DocumentChange::Eyelids);
    EXPECT_EQ(doc.eyelidLayerVisible[0], shown ? 1 : 0);
    EXPECT_EQ(doc.eyelidLayerVisible[1], shown ? 1 : 0);
  }
  EyelidSettings settings;
  int margin = 7;
  EXPECT_EQ(doc.BuildEyelids(settings, L"", margin), DocumentChange::None);
  // A photo but no points: the creases stay as they were.
  doc.workPhoto = MakeBitmap(40, 30, {120, 150, 200, 255});
  doc.eyelidLayer[1] = LayerImage();
  Gdiplus::Bitmap* const kept = doc.eyelidLayer[1].get();
  EXPECT_EQ(doc.BuildEyelids(settings, L"", margin), DocumentChange::None);
  EXPECT_EQ(doc.eyelidLayer[0].get(), nullptr);
  EXPECT_EQ(doc.eyelidLayer[1].get(), kept);
}

}  // namespace
