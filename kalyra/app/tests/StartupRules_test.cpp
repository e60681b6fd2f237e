#include "kalyra/app/StartupRules.h"

#include <gtest/gtest.h>

#include <array>

#include "foundation/storage/ConfigStore.h"
#include "foundation/storage/tests/StoreTestFolder.h"

namespace {

CString Stored(const wchar_t* section, const wchar_t* key) {
  CString value;
  ReadConfigValue(section, key, value, L"<missing>");
  return value;
}

class SettingsAtStart : public ::testing::Test {
 protected:
  StoreTestFolder folder;
};

TEST_F(SettingsAtStart, FirstRunDefaultsAreWrittenOnceAndKeepLaterChanges) {
  EXPECT_TRUE(EnsureFirstRunDefaults(L"1.0"));
  EXPECT_EQ(Stored(L"ShopInfo", L"bInit"), CString(L"1"));
  EXPECT_EQ(Stored(L"Language", L"Type"), CString(L"0"));
  EXPECT_EQ(Stored(L"ShopInfo", L"Version"), CString(L"1.0"));
  // Start-up then stores the running version; a later start must not put the first-run one back.
  ASSERT_TRUE(WriteConfigValue(L"ShopInfo", L"Version", L"3.1"));
  ASSERT_TRUE(WriteConfigValue(L"Language", L"Type", L"2"));
  EXPECT_FALSE(EnsureFirstRunDefaults(L"1.0"));
  EXPECT_EQ(Stored(L"ShopInfo", L"Version"), CString(L"3.1"));
  EXPECT_EQ(Stored(L"Language", L"Type"), CString(L"2"));
}

TEST_F(SettingsAtStart, AStoreNotMarkedAsSetUpGetsTheDefaultsAgain) {
  InitConfigTable();
  ASSERT_TRUE(WriteConfigValue(L"ShopInfo", L"bInit", L"0"));  // the table exists, the mark says "not yet"
  ASSERT_TRUE(WriteConfigValue(L"ShopInfo", L"Version", L"2.0"));
  EXPECT_TRUE(EnsureFirstRunDefaults(L"1.0"));
  EXPECT_EQ(Stored(L"ShopInfo", L"bInit"), CString(L"1"));
  EXPECT_EQ(Stored(L"ShopInfo", L"Version"), CString(L"1.0"));
}

// Start-up keeps the date only after the first-run settings made the table.
TEST(StartDate, Bookkeeping) {
  struct Case {
    const wchar_t* storedMonth;  // null: nothing stored
    const wchar_t* storedDay;
    int month, day;
    int sameDay;
  } cases[] = {
      {nullptr, nullptr, 3, 14, 0},  // very first start
      {L"3", L"14", 3, 14, 1},       // again that day (the year is never compared)
      {L"3", L"14", 3, 15, 0},       // next day
      {L"3", L"14", 4, 14, 0},       // same day of another month
      {L"1", L"1", 1, 11, 0},        // texts compare whole, not as prefixes
      {L"12", L"31", 1, 1, 0},       // new year
      {L"03", L"14", 3, 14, 0},      // texts are "%d": a zero-padded month is another text
      {L"3", nullptr, 3, 14, 0},     // only half of the record stored
  };
  for (const Case& c : cases) {
    StoreTestFolder fresh;
    InitConfigTable();
    if (c.storedMonth) {
      ASSERT_TRUE(WriteConfigValue(L"TimeInfo", L"CurMonth", c.storedMonth));
    }
    if (c.storedDay) {
      ASSERT_TRUE(WriteConfigValue(L"TimeInfo", L"CurDay", c.storedDay));
    }
    const std::string what = std::to_string(c.month) + "/" + std::to_string(c.day) + " after " +
                             (c.storedMonth ? platform::WideToUtf8(c.storedMonth) : "-") + "/" +
                             (c.storedDay ? platform::WideToUtf8(c.storedDay) : "-");
    EXPECT_EQ(RecordStartDate(c.month, c.day), c.sameDay) << what;
    CString month, day;
    month.Format(L"%d", c.month);
    day.Format(L"%d", c.day);
    EXPECT_EQ(Stored(L"TimeInfo", L"CurMonth"), c.sameDay ? CString(c.storedMonth) : month) << what;
    EXPECT_EQ(Stored(L"TimeInfo", L"CurDay"), c.sameDay ? CString(c.storedDay) : day) << what;
    // A second start on the same day finds what the first stored.
    EXPECT_EQ(RecordStartDate(c.month, c.day), 1) << what;
  }
}

// Nine outline points spanning the box [minX, maxX] x [minY, maxY].
std::array<POINT, 9> Outline(int minX, int maxX, int minY, int maxY) {
  std::array<POINT, 9> p{};
  p[0] = POINT{minX, (minY + maxY) / 2};
  p[1] = POINT{(minX + maxX) / 2, minY};
  p[2] = POINT{maxX, (minY + maxY) / 2};
  p[3] = POINT{(minX + maxX) / 2, maxY};
  for (int i = 4; i < 9; ++i) p[i] = POINT{(minX + maxX) / 2, (minY + maxY) / 2};
  return p;
}

TEST(FaceRect, FromTheOutlineAndTheMarginsToThePhotoEdges) {
  struct Case {
    const char* what;
    int minX, maxX, minY, maxY, width, height;
    std::array<int, 4> rect;
  } cases[] = {
      {"height capped at twice the outline, width at 0.9 of the height", 100, 200, 100, 250, 400, 500, {15, 25, 270, 300}},
      // The point above the photo gives a negative top margin: compared as unsigned it counts as
      // the larger one, so the bottom margin is taken (a signed comparison gives 100, 0, 99, 110).
      {"negative top margin loses to the bottom one; offsets truncate toward zero", 100, 200, -20, 131, 400, 500, {14, -95, 271, 302}},
      {"negative right margin loses to the left one", 300, 450, 100, 300, 400, 600, {195, 0, 360, 400}},
      {"both margins negative: the more negative one is the smaller unsigned", 100, 200, -10, 530, 400, 500, {0, 20, 300, 480}},
      {"no margin at all", 0, 90, 0, 100, 90, 100, {0, 0, 90, 100}},
  };
  for (const Case& c : cases) {
    const auto p = Outline(c.minX, c.maxX, c.minY, c.maxY);
    int rect[4] = {-1, -1, -1, -1};
    ComputeFaceRect(p.data(), c.width, c.height, rect);
    EXPECT_EQ((std::array<int, 4>{rect[0], rect[1], rect[2], rect[3]}), c.rect) << c.what;
  }
}

TEST(FaceRect, AnOutlineWithoutExtentGivesTheWholePhoto) {
  struct Case {
    const char* what;
    std::array<POINT, 9> points;
  } cases[] = {
      {"all points in one place", Outline(50, 50, 60, 60)},
      {"a flat line", Outline(10, 200, 60, 60)},
      {"a vertical line", Outline(70, 70, 10, 200)},
      {"beyond both edges, unevenly: the box height turns negative", Outline(100, 200, -500, 300)},
      {"points at the ends of the int range", Outline(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX)},
  };
  for (const Case& c : cases) {
    int rect[4] = {-1, -1, -1, -1};
    ComputeFaceRect(c.points.data(), 320, 240, rect);
    EXPECT_EQ((std::array<int, 4>{rect[0], rect[1], rect[2], rect[3]}), (std::array<int, 4>{0, 0, 320, 240})) << c.what;
  }
}

TEST(BlushGradientAngle, SlopeTimesTenInIntegersAndNoDivisionByZero) {
  struct Case {
    POINT p0, p2, p5;
    int angle;
  } cases[] = {
      {{100, 200}, {150, 260}, {300, 0}, 3},    // 600 / 200
      {{100, 200}, {150, 199}, {130, 0}, 0},    // -10 / 30 truncates toward zero
      {{100, 200}, {150, 140}, {107, 0}, -85},  // -600 / 7
      {{100, 200}, {150, 260}, {100, 0}, 0},    // point 5 straight below point 0
  };
  for (const Case& c : cases) {
    ControlPointSet cp{};
    cp[0] = c.p0;
    cp[2] = c.p2;
    cp[5] = c.p5;
    EXPECT_EQ(BlushGradientAngle(cp), c.angle);
  }
}

}  // namespace
