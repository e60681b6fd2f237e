// Checks the skin pictures the build painted into the program folder: every file the program
// opens is there with its size, the pictures the windows key out or see through carry the right
// pixels, the guide face has its five points where the positioning expects them, and the frame
// themes all show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/skins/SkinCatalog.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;
using namespace assets::skins;

// The build supplies this folder as a macro. The paths in the tables below are relative to it, and
// the tests read the finished files there rather than painting their own.
const fs::path kRoot = KALYRA_RUNTIME_DIR;

// A file, or a numbered series when the name holds "%d" (numbers first..last).
struct Expected {
  // The name is handed to snprintf as a format string, so it may hold one "%d" at most and no
  // other percent sign.
  const char* name;
  // Both ends are included. A plain file uses 0, 0, which makes the expansion loop run exactly
  // once.
  int first, last;
  // The size is in pixels and holds for the whole series. A series whose pictures differ in size
  // needs one entry for each size.
  int width, height;
};

// Every picture the program loads, by folder. Sizes the windows' layouts fix are marked "fixed";
// the others are the skin's own choice, kept here so that a changed size is a deliberate change.
const char* const kMain = "SkinBag/Default/MainWnd/";
// Icons menu_b1 to menu_b8 are 20 x 20 and menu_b9 to menu_b11 are 22 x 22, hence two entries with
// the same pattern and ranges that must not overlap. An entry added or removed here needs the same
// change in what SkinFiles() lists, because the two sets are compared in both directions.
const std::vector<Expected> kMainWnd = {
    {"logo.png", 0, 0, 120, 28},
    {"top_02.jpg", 0, 0, 64, 90},  // 90: caption strip, band from y 51
    {"main_left_08.jpg", 0, 0, 4, 64},
    {"main_right_11.jpg", 0, 0, 4, 64},
    {"bottom_17.jpg", 0, 0, 64, 26},
    {"tip_icon.png", 0, 0, 16, 16},
    {"pbbj_%d.png", 1, 4, 16, 16},
    {"makeup.png", 0, 0, 130, 30},
    {"btn_blue.png", 0, 0, 76, 34},
    {"btn_blue2.png", 0, 0, 76, 34},
    {"btn_white.png", 0, 0, 80, 24},
    {"btn_white2.png", 0, 0, 96, 26},
    {"top_bar1.png", 0, 0, 40, 40},
    {"close_normal.png", 0, 0, 28, 22},
    {"close_hover.png", 0, 0, 28, 22},
    {"close_down.png", 0, 0, 28, 22},
    {"restore_normal.png", 0, 0, 28, 22},
    {"restore_hover.png", 0, 0, 28, 22},
    {"restore_down.png", 0, 0, 28, 22},
    {"maximize_normal.png", 0, 0, 28, 22},
    {"maximize_hover.png", 0, 0, 28, 22},
    {"maximize_down.png", 0, 0, 28, 22},
    {"minimize_normal.png", 0, 0, 28, 22},
    {"minimize_hover.png", 0, 0, 28, 22},
    {"minimize_down.png", 0, 0, 28, 22},
    {"pop_close_normal.png", 0, 0, 24, 20},
    {"pop_close_hover.png", 0, 0, 24, 20},
    {"pop_close_down.png", 0, 0, 24, 20},
    {"zuhe%d.jpg", 1, 4, 110, 70},
    {"before-after-handle.png", 0, 0, 36, 36},
    {"pz_btnyt_normal.png", 0, 0, 96, 24},
    {"pz_btnyt_down.png", 0, 0, 96, 24},
    {"pz_btnyt_hover.png", 0, 0, 96, 24},
    {"wc_btn_normal1.png", 0, 0, 96, 24},
    {"wc_btn_down1.png", 0, 0, 96, 24},
    {"wc_btn_over1.png", 0, 0, 96, 24},
    {"qx_btn_normal1.png", 0, 0, 96, 24},
    {"qx_btn_down1.png", 0, 0, 96, 24},
    {"qx_btn_over1.png", 0, 0, 96, 24},
    {"btn_bg4.png", 0, 0, 100, 24},
    {"btn_green.png", 0, 0, 80, 24},
    {"menu_b%d.png", 1, 8, 20, 20},
    {"menu_b%d.png", 9, 11, 22, 22},
    {"left_tab%d.png", 1, 11, 24, 24},
    {"pic_1.png", 0, 0, 104, 36},
    {"pic_1_1.png", 0, 0, 104, 120},
    {"btn_bg6.png", 0, 0, 80, 22},
    {"ico_dq.png", 0, 0, 8, 8},
    {"main_right_13.png", 0, 0, 12, 39},
    {"main_left_12.png", 0, 0, 12, 39},
    {"main_center_03.png", 0, 0, 64, 39},
    {"icon_nav.png", 0, 0, 18, 18},  // fixed
    {"non2.png", 0, 0, 146, 6},
    {"non1.png", 0, 0, 146, 6},
    {"non3.png", 0, 0, 12, 14},
    {"hdt_bk1.png", 0, 0, 200, 20},
    {"bg_tab1_out.png", 0, 0, 80, 26},
    {"bg_tab1_on.png", 0, 0, 80, 26},
    {"ysy1.png", 0, 0, 70, 26},
    {"ysy2.png", 0, 0, 70, 26},
    {"mrgw1.png", 0, 0, 70, 26},
    {"mrgw2.png", 0, 0, 70, 26},
    {"tcck_bg.png", 0, 0, 64, 76},  // at least 72: the colour bar's swatches end at y 70
    {"closebtn.png", 0, 0, 14, 14},
    {"gzq_bg4.png", 0, 0, 64, 34},
    {"yanjing.png", 0, 0, 14, 14},  // fixed
    {"r_top.png", 0, 0, 181, 8},
    {"r_center.png", 0, 0, 181, 16},
    {"r_down.png", 0, 0, 181, 8},
    {"combox_2.png", 0, 0, 90, 20},
    {"czcz_d_s.png", 0, 0, 15, 15},
    {"czcz_d1.png", 0, 0, 15, 15},  // fixed
    {"ss_btn_o.png", 0, 0, 80, 24},
    {"ds_btn_n.png", 0, 0, 80, 24},
    {"bg_btn_xz.png", 0, 0, 80, 24},
    {"bg_btn_xz_over.png", 0, 0, 80, 24},
    {"menu_bg_over.png", 0, 0, 80, 24},
    {"btn_bg_ralt1.png", 0, 0, 80, 24},
    {"list.png", 0, 0, 120, 24},
    {"left_vertical_list.png", 0, 0, 40, 2},
    {"icon_nav%d.png", 1, 11, 18, 18},
    {"top_menu_icon%d.png", 1, 8, 20, 20},
    {"bg_bar.png", 0, 0, 64, 30},
    {"btn_%d.png", 1, 11, 24, 24},
    {"btn_%d_over.png", 1, 11, 24, 24},
    {"btn_%d_down.png", 1, 11, 24, 24},
    {"Attention.png", 0, 0, 48, 48},
    // Loaded by single windows.
    {"scp_btn_n.png", 0, 0, 72, 30},
    {"scp_btn_o.png", 0, 0, 72, 30},
    {"scp_btn_d.png", 0, 0, 72, 30},  // fixed
    {"fpbz%d.png", 1, 5, 160, 29},
    {"fpbz_k%d.png", 1, 5, 160, 29},  // fixed
    {"shibietu.png", 0, 0, 146, 150},
    {"lxdwn_line.png", 0, 0, 160, 230},  // fixed
    {"cxtc_bg.png", 0, 0, 324, 284},     // fixed: the pop-up's size
    {"font_sb.png", 0, 0, 200, 30},
    {"sxpz_n.png", 0, 0, 180, 34},
    {"sdqd_n.png", 0, 0, 180, 34},
    {"mrjs_close_n.png", 0, 0, 13, 13},
    {"mrjs_close_o.png", 0, 0, 13, 13},  // fixed
    {"mrjs_leftbg.png", 0, 0, 31, 505},
    {"mrjs_left_arraw.png", 0, 0, 14, 14},
    {"mrjs_tab_f.png", 0, 0, 30, 52},
    {"mrjs_tab_h.png", 0, 0, 30, 52},
    {"mrjs_r19_c9.png", 0, 0, 250, 150},  // fixed: the pen panel's size
    {"btn_bg5.png", 0, 0, 100, 24},
    {"guanbi.png", 0, 0, 14, 14},
    {"Minus.png", 0, 0, 24, 24},
    {"Add.png", 0, 0, 24, 24},
    {"toolbar.png", 0, 0, 700, 40},
};

// The folder prefixes end in a slash because the file name is appended to them directly.
const char* const kDialog = "SkinBag/Default/DialogSkin/";
// Some names, such as toolbar.png, also occur in the main window's table. They stay apart because
// the comparisons use the full relative path. In "color_0%d.png" the zero is plain text, so the
// pattern gives color_01 to color_03.
const std::vector<Expected> kDialogSkin = {
    {"pop_top_l.png", 0, 0, 6, 25},
    {"pop_top_m.png", 0, 0, 16, 25},
    {"pop_top_r.png", 0, 0, 6, 25},
    {"pop_right.png", 0, 0, 6, 16},
    {"pop_left.png", 0, 0, 6, 16},  // fixed width
    {"pop_bottom_r.png", 0, 0, 6, 6},
    {"pop_bottom_m.png", 0, 0, 16, 6},
    {"pop_bottom_l.png", 0, 0, 6, 6},
    {"bg_left_bar.png", 0, 0, 40, 200},
    {"left_vertical.png", 0, 0, 2, 40},
    {"left_btn_out.png", 0, 0, 80, 26},
    {"left_btn_on.png", 0, 0, 80, 26},
    {"left_btn_over.png", 0, 0, 80, 26},
    {"left_close.png", 0, 0, 13, 13},
    {"go_right.png", 0, 0, 13, 13},
    {"button_open.png", 0, 0, 13, 10},
    {"button_close_normal.png", 0, 0, 13, 10},
    {"button_close_hover.png", 0, 0, 13, 10},  // fixed
    {"button_close_normal_02.png", 0, 0, 13, 10},
    {"button_close_hover_02.png", 0, 0, 13, 10},
    {"button_close_down_02.png", 0, 0, 13, 10},
    {"btn_dlg_bg.png", 0, 0, 80, 20},
    {"btn_dlg_bg_over1.png", 0, 0, 80, 20},
    {"btn_Selected_normal.png", 0, 0, 80, 24},
    {"btn_Selected_on.png", 0, 0, 80, 24},
    {"btnbg_bj1.png", 0, 0, 80, 24},
    {"btnbg_bj2.png", 0, 0, 80, 24},
    {"btn_bg_kt_normal.png", 0, 0, 150, 30},
    {"btn_bg_kt_on.png", 0, 0, 150, 30},
    {"btn_bg5_n.png", 0, 0, 90, 26},
    {"btn_bg5_h.png", 0, 0, 90, 26},
    {"tab_vertical_out.png", 0, 0, 30, 80},
    {"tab_vertical_over.png", 0, 0, 30, 80},
    {"tab_vertical_on.png", 0, 0, 30, 80},
    {"icon_ks%d.png", 1, 9, 24, 24},
    {"bg_ks2.png", 0, 0, 200, 120},
    {"bar_default.png", 0, 0, 160, 5},
    {"bar_load.png", 0, 0, 160, 5},
    {"bar_dot.png", 0, 0, 12, 12},
    {"color_0%d.png", 1, 3, 17, 17},
    {"select_01.png", 0, 0, 17, 17},  // fixed: frames the 14 x 14 eye icon
    {"select_02.png", 0, 0, 17, 17},
    {"right_tab_bg_over.png", 0, 0, 70, 26},
    {"right_tab_bg.png", 0, 0, 70, 26},
    {"btn_bg_Pop1.png", 0, 0, 80, 24},
    {"Example.png", 0, 0, 82, 101},
    {"icon_Cosmetology%d.png", 1, 15, 32, 32},
    {"icon_Cards%d.png", 1, 5, 20, 20},
    {"icon_Frame%d.png", 1, 6, 24, 24},
    {"icon_Triangle_blue.png", 0, 0, 10, 10},
    {"icon_Scene%d.png", 1, 5, 24, 24},
    {"icon_Accessories%d.png", 1, 11, 24, 24},
    {"icon_Font%d.png", 1, 3, 24, 24},
    {"icon_FontStyle%d.png", 1, 9, 24, 24},
    {"lsbg_05.png", 0, 0, 60, 26},
    {"lsbg_03.png", 0, 0, 60, 26},
    {"icon_change%d.png", 1, 2, 24, 24},
    {"icon_fla_pic%d.png", 1, 5, 24, 24},
    {"btn_Matting.png", 0, 0, 80, 24},
    {"btn_Matting_over.png", 0, 0, 80, 24},
    {"icon_cancel.png", 0, 0, 16, 16},
    {"icon_cancel1.png", 0, 0, 16, 16},
    {"icon_cancel2.png", 0, 0, 16, 16},
    {"icon_confirm.png", 0, 0, 16, 16},
    {"icon_confirm1.png", 0, 0, 16, 16},
    {"icon_confirm3.png", 0, 0, 14, 12},  // at most 19 x 15
    {"icon_help1.png", 0, 0, 16, 16},
    {"ralt_bg1.png", 0, 0, 120, 60},
    {"ralt_ico%d.png", 1, 6, 20, 20},
    {"left_arrow.png", 0, 0, 16, 16},
    {"right_arrow.png", 0, 0, 16, 16},
    {"tab_s1.png", 0, 0, 60, 26},
    {"tab_s2.png", 0, 0, 60, 26},
    {"bg_ks1.png", 0, 0, 150, 30},
    {"bg_ks1_over.png", 0, 0, 150, 30},
    {"facerecog_03.png", 0, 0, 60, 60},
    {"model-mini.jpg", 0, 0, 60, 75},
    {"facerecog_07.png", 0, 0, 60, 60},
    {"toolbar.png", 0, 0, 700, 40},
    {"btn_%d_normal.png", 1, 4, 30, 34},
    {"btn_%d_down.png", 1, 4, 30, 34},
    {"btn_%d_over.png", 1, 4, 30, 34},  // fixed
    {"icon_%d.png", 1, 4, 20, 20},
};

const char* const kWizardDir = "SkinBag/Default/dkdlgskin/";
// Several series here count from 0, so {0, 4} means five files. In "seasonclr/1-%d.png" the digit
// before the dash is plain text and only the one after it runs, which is why seven entries are
// needed for the 7 x 4 pictures. The subfolder is part of the name.
const std::vector<Expected> kWizard = {
    {"dkdlg_big_%d.png", 0, 4, 160, 29},  // fixed
    {"dkdlg_arrow_0.png", 0, 0, 12, 29},
    {"dkdlg_arrow_1.png", 0, 0, 12, 29},
    {"dkdlg_xlbk.png", 0, 0, 160, 40},
    {"dkdlg_xlbkline.png", 0, 0, 160, 2},  // fixed width
    {"fenggetu.png", 0, 0, 146, 150},
    {"gouselect.png", 0, 0, 22, 22},
    {"shibietu.png", 0, 0, 146, 150},
    {"zhengque_pic_big.png", 0, 0, 200, 250},   // fixed
    {"zhengque_tupian_%d.png", 0, 3, 82, 101},  // fixed
    {"cuowu_tupian_%d.png", 0, 3, 97, 124},     // fixed
    {"dakaiyizhangtu.png", 0, 0, 265, 68},
    {"shexiangtoupaizhao.png", 0, 0, 210, 33},  // fixed
    {"dkdlg_big4_%d.png", 0, 5, 66, 72},        // inside the fixed 70 x 90 tile, above its caption
    {"xz_btn_n.png", 0, 0, 97, 25},
    {"xz_btn_h.png", 0, 0, 97, 25},
    {"xz_btn_d.png", 0, 0, 97, 25},
    {"syb_btn_n.png", 0, 0, 85, 25},
    {"syb_btn_h.png", 0, 0, 85, 25},
    {"syb_btn_d.png", 0, 0, 85, 25},
    {"xyb_btn_n.png", 0, 0, 97, 25},
    {"xyb_btn_h.png", 0, 0, 97, 25},
    {"xyb_btn_d.png", 0, 0, 97, 25},
    {"wc_btn_n.png", 0, 0, 97, 25},
    {"wc_btn_h.png", 0, 0, 97, 25},
    {"wc_btn_d.png", 0, 0, 97, 25},
    {"cz_btn_n.png", 0, 0, 57, 21},
    {"cz_btn_h.png", 0, 0, 57, 21},
    {"cz_btn_d.png", 0, 0, 57, 21},
    {"cx_btn_n.png", 0, 0, 57, 21},
    {"cx_btn_o.png", 0, 0, 57, 21},  // fixed
    {"seasonclr/1-%d.png", 1, 4, 167, 180},
    {"seasonclr/2-%d.png", 1, 4, 167, 180},
    {"seasonclr/3-%d.png", 1, 4, 167, 180},
    {"seasonclr/4-%d.png", 1, 4, 167, 180},
    {"seasonclr/5-%d.png", 1, 4, 167, 180},
    {"seasonclr/6-%d.png", 1, 4, 167, 180},
    {"seasonclr/7-%d.png", 1, 4, 167, 180},  // fixed: shown 167 x 180
    {"seasonclr/result0%d.png", 1, 4, 480, 300},
};

const char* const kCaptureDir = "SkinBag/Default/DialogCapture/";
// The picture pzr_0.png has an entry of its own because it is 147 x 35, while pzr_1 to pzr_4 are
// 81 x 81.
const std::vector<Expected> kCapture = {
    {"pzbz%d.png", 1, 4, 160, 29},  // fixed
    {"pzdlg_arrow_0.png", 0, 0, 12, 29},    {"pzdlg_arrow_1.png", 0, 0, 12, 29},
    {"pzdlg_xlbk.png", 0, 0, 160, 40},      {"pzdlg_xlbkline.png", 0, 0, 160, 2},
    {"pz_mp_tab.png", 0, 0, 60, 22},        {"pzdlg_big3_%d.png", 0, 5, 66, 72},
    {"pz_btnpz_normal.png", 0, 0, 82, 82},  {"pz_btnpz_down.png", 0, 0, 82, 82},
    {"pz_btnpz_hover.png", 0, 0, 82, 82},   {"qsz_btn_normal1.png", 0, 0, 130, 48},
    {"qsz_btn_down1.png", 0, 0, 130, 48},   {"qsz_btn_over1.png", 0, 0, 130, 48},
    {"zdsb_dk.png", 0, 0, 130, 48},         {"zdsb_gb.png", 0, 0, 130, 48},
    {"cp_btnpz_normal1.png", 0, 0, 82, 82}, {"cp_btnpz_down1.png", 0, 0, 82, 82},
    {"cp_btnpz_hover1.png", 0, 0, 82, 82},  {"pzr_0.png", 0, 0, 147, 35},
    {"pzr_%d.png", 1, 4, 81, 81},           {"pzr_shan_%d.png", 1, 2, 58, 58},
    {"UpShipinBk.png", 0, 0, 640, 480},     {"gou.png", 0, 0, 80, 80},  // fixed but the check
};

const char* const kRes = "Res Folder/";
// The size of Pos.jpg is tied to the guide face test, whose sample points are pixel positions
// inside 230 x 220. Another size means moving those points as well.
const std::vector<Expected> kResFolder = {{"Crosshair.png", 0, 0, 24, 24}, {"Pos.jpg", 0, 0, 230, 220}};

// One concrete file after a series has been expanded. The path is relative to kRoot and keeps the
// forward slashes of the tables, the spelling that SkinFile paths have to match.
struct Named {
  std::string path;
  int width, height;
};

// Flattens the five tables into one list, so that the size test and the comparison with the
// generator work from the same names. Duplicates are kept in the list.
std::vector<Named> AllExpected() {
  std::vector<Named> out;
  // The tables are paired with their folders by pointer, which avoids copying them. A new table is
  // not tested until it is added here.
  const std::pair<const char*, const std::vector<Expected>*> folders[] = {{kMain, &kMainWnd},
                                                                          {kDialog, &kDialogSkin},
                                                                          {kWizardDir, &kWizard},
                                                                          {kCaptureDir, &kCapture},
                                                                          {kRes, &kResFolder}};
  for (const auto& [folder, table] : folders) {
    for (const Expected& e : *table) {
      // The upper bound is included: "pbbj_%d.png" with 1 and 4 gives pbbj_1 to pbbj_4, and
      // "logo.png" with 0 and 0 gives a single pass.
      for (int n = e.first; n <= e.last; ++n) {
        char name[128];
        // The number is passed for plain names too, since printf functions ignore surplus
        // arguments. A name longer than 127 characters would be cut short, not written past the
        // buffer, and the test would then look for the wrong file.
        std::snprintf(name, sizeof name, e.name, n);
        out.push_back({std::string(folder) + name, e.width, e.height});
      }
    }
  }
  return out;
}

// A GDI+ constructor reports failure through its status, not by an exception. Turning that into a
// null pointer lets callers check the load with a single ASSERT_TRUE before they use the picture.
std::unique_ptr<Gdiplus::Bitmap> Load(const fs::path& path) {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(path.wstring().c_str());
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return bitmap;
}

// The status of GetPixel is not passed on, so callers must keep x and y inside the picture.
Gdiplus::Color Pixel(Gdiplus::Bitmap& b, int x, int y) {
  Gdiplus::Color c;
  b.GetPixel(x, y, &c);
  return c;
}

TEST(SkinFiles, EveryPictureTheProgramOpensIsThereWithItsSize) {
  const std::vector<Named> expected = AllExpected();
  for (const Named& e : expected) {
    const fs::path path = kRoot / e.path;
    // A missing or unreadable file ends the test at once, because nothing can be measured on it.
    // The size checks further down only record a failure, so one run lists all wrong sizes up to
    // that point.
    ASSERT_TRUE(fs::exists(path)) << e.path;
    std::unique_ptr<Gdiplus::Bitmap> bitmap = Load(path);
    ASSERT_TRUE(bitmap) << e.path;
    EXPECT_EQ(static_cast<int>(bitmap->GetWidth()), e.width) << e.path;
    EXPECT_EQ(static_cast<int>(bitmap->GetHeight()), e.height) << e.path;
  }
}

TEST(SkinFiles, TheGeneratorPaintsExactlyTheListedPictures) {
  // Sets make the comparison independent of the order in which the tables and the generator list
  // their files.
  std::set<std::string> expected, painted;
  for (const Named& e : AllExpected()) expected.insert(e.path);
  // The insert reports false when the path is already in the set, so two generator entries writing
  // to the same file are caught here. Without this check the set would hide the second one.
  for (const SkinFile& f : SkinFiles()) EXPECT_TRUE(painted.insert(f.path).second) << "painted twice: " << f.path;
  // The two loops check opposite directions: this one finds pictures that no table lists, the next
  // one finds listed pictures that the generator leaves out.
  for (const std::string& p : painted) EXPECT_TRUE(expected.count(p)) << "no window opens " << p;
  for (const std::string& p : expected) EXPECT_TRUE(painted.count(p)) << "never painted: " << p;
}

TEST(SkinFiles, PaintingIsDeterministic) {
  for (const SkinFile& f : SkinFiles()) {
    // Each picture is painted twice in memory, without going through a file, so a difference can
    // only come from the painting itself, for example from random numbers that are not seeded the
    // same way.
    std::unique_ptr<Gdiplus::Bitmap> a = PaintSkin(f), b = PaintSkin(f);
    Gdiplus::Rect all(0, 0, f.width, f.height);
    Gdiplus::BitmapData da{}, db{};
    // Asking for 32-bit ARGB makes GDI+ convert where needed, so a pixel is 4 bytes in both
    // buffers whatever format the painter chose.
    ASSERT_EQ(a->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &da), Gdiplus::Ok);
    ASSERT_EQ(b->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &db), Gdiplus::Ok);
    bool same = true;
    for (int y = 0; y < f.height && same; ++y) {
      // Rows are compared one at a time, each found through its own bitmap's stride. Only width *
      // 4 bytes count, so padding at the end of a row cannot cause a false difference.
      same = std::memcmp(static_cast<const char*>(da.Scan0) + y * da.Stride,
                         static_cast<const char*>(db.Scan0) + y * db.Stride, f.width * 4) == 0;
    }
    // Both locks are released before the result is reported and before the bitmaps are destroyed
    // at the end of the pass.
    a->UnlockBits(&da);
    b->UnlockBits(&db);
    EXPECT_TRUE(same) << f.path;
  }
}

// Compares the full ARGB value, so a difference in alpha alone is enough. Pictures of different
// sizes are never the same, and checking that first also keeps the loops inside both pictures.
bool SamePixels(Gdiplus::Bitmap& a, Gdiplus::Bitmap& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (UINT y = 0; y < a.GetHeight(); ++y) {
    for (UINT x = 0; x < a.GetWidth(); ++x) {
      if (Pixel(a, static_cast<int>(x), static_cast<int>(y)).GetValue() !=
          Pixel(b, static_cast<int>(x), static_cast<int>(y)).GetValue()) {
        return false;
      }
    }
  }
  return true;
}

// A button whose hover or pressed picture equals another of its states gives no feedback.
TEST(SkinFiles, ButtonStatesLookDifferent) {
  // Paths are relative to SkinBag/Default, and each group holds the states of one button. For the
  // numbered buttons a single number stands for the series, such as btn_5 in the main window and
  // btn_3 in the dialogs.
  const std::vector<std::vector<std::string>> groups = {
      {"MainWnd/close_normal.png", "MainWnd/close_hover.png", "MainWnd/close_down.png"},
      {"MainWnd/minimize_normal.png", "MainWnd/minimize_hover.png", "MainWnd/minimize_down.png"},
      {"MainWnd/pop_close_normal.png", "MainWnd/pop_close_hover.png", "MainWnd/pop_close_down.png"},
      {"MainWnd/pz_btnyt_normal.png", "MainWnd/pz_btnyt_hover.png", "MainWnd/pz_btnyt_down.png"},
      {"MainWnd/wc_btn_normal1.png", "MainWnd/wc_btn_over1.png", "MainWnd/wc_btn_down1.png"},
      {"MainWnd/qx_btn_normal1.png", "MainWnd/qx_btn_over1.png", "MainWnd/qx_btn_down1.png"},
      {"MainWnd/scp_btn_n.png", "MainWnd/scp_btn_o.png", "MainWnd/scp_btn_d.png"},
      {"MainWnd/btn_5.png", "MainWnd/btn_5_over.png", "MainWnd/btn_5_down.png"},
      {"MainWnd/czcz_d_s.png", "MainWnd/czcz_d1.png"},
      {"MainWnd/fpbz2.png", "MainWnd/fpbz_k2.png"},
      {"MainWnd/ysy1.png", "MainWnd/ysy2.png"},
      {"MainWnd/mrjs_close_n.png", "MainWnd/mrjs_close_o.png"},
      {"DialogSkin/button_close_normal.png", "DialogSkin/button_close_hover.png"},
      {"DialogSkin/btn_dlg_bg.png", "DialogSkin/btn_dlg_bg_over1.png"},
      {"DialogSkin/btn_Selected_normal.png", "DialogSkin/btn_Selected_on.png"},
      {"DialogSkin/btn_3_normal.png", "DialogSkin/btn_3_over.png", "DialogSkin/btn_3_down.png"},
      {"dkdlgskin/dkdlg_arrow_0.png", "dkdlgskin/dkdlg_arrow_1.png"},
      {"dkdlgskin/syb_btn_n.png", "dkdlgskin/syb_btn_h.png", "dkdlgskin/syb_btn_d.png"},
      {"dkdlgskin/xyb_btn_n.png", "dkdlgskin/xyb_btn_h.png", "dkdlgskin/xyb_btn_d.png"},
      {"dkdlgskin/cz_btn_n.png", "dkdlgskin/cz_btn_h.png", "dkdlgskin/cz_btn_d.png"},
      {"dkdlgskin/cx_btn_n.png", "dkdlgskin/cx_btn_o.png"},
      {"DialogCapture/pz_btnpz_normal.png", "DialogCapture/pz_btnpz_hover.png", "DialogCapture/pz_btnpz_down.png"},
      {"DialogCapture/qsz_btn_normal1.png", "DialogCapture/qsz_btn_over1.png", "DialogCapture/qsz_btn_down1.png"},
      {"DialogCapture/cp_btnpz_normal1.png", "DialogCapture/cp_btnpz_hover1.png", "DialogCapture/cp_btnpz_down1.png"},
      {"DialogCapture/pzr_shan_1.png", "DialogCapture/pzr_shan_2.png"},
  };
  for (const auto& group : groups) {
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> states;
    for (const std::string& name : group) {
      states.push_back(Load(kRoot / "SkinBag/Default" / name));
      // The pictures are dereferenced in the comparison below, so a failed load has to stop the
      // test here.
      ASSERT_TRUE(states.back()) << name;
    }
    for (size_t a = 0; a < states.size(); ++a) {
      // Starting at a + 1 takes each pair once and never compares a picture with itself: three
      // states give normal-hover, normal-pressed and hover-pressed.
      for (size_t b = a + 1; b < states.size(); ++b) {
        EXPECT_FALSE(SamePixels(*states[a], *states[b])) << group[a] << " and " << group[b];
      }
    }
  }
}

// The double-eyelid panel plays the tip's frames in a 148 x 300 box; it holds frames 5, 11 and 12
// longer, so the animation has at least 13 frames, and its frame table takes at most 20.
TEST(SkinFiles, EyelidTipIsAnAnimationThePanelCanPlay) {
  // The tables above do not list this file, so the size test does not cover it and its presence is
  // checked here.
  auto tip = Load(kRoot / "SkinBag/Default/SYPTip.gif");
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->GetWidth(), 148u);
  EXPECT_EQ(tip->GetHeight(), 300u);
  // The frames of an animated GIF are counted along the time dimension.
  const UINT frames = tip->GetFrameCount(&Gdiplus::FrameDimensionTime);
  // Counting from 0, frame 12 is the thirteenth, hence the lower bound of 13.
  EXPECT_GE(frames, 13u);
  EXPECT_LE(frames, 20u);
}

// The shot picker shows the video through its backdrop; the pen panel's window keys out
// RGB(177, 178, 179) around its rounded plate.
TEST(SkinFiles, SeeThroughAndKeyedPixels) {
  auto backdrop = Load(kRoot / kCaptureDir / "UpShipinBk.png");
  ASSERT_TRUE(backdrop);
  // The first point is the exact centre of the 640 x 480 picture and the second lies well away
  // from it. Alpha has to be exactly 0, since even a faint tint would lie over the video.
  EXPECT_EQ(Pixel(*backdrop, 320, 240).GetA(), 0);
  EXPECT_EQ(Pixel(*backdrop, 100, 400).GetA(), 0);
  // The bound leaves room for a mark that is slightly see-through but still clearly visible.
  EXPECT_GT(Pixel(*backdrop, 14, 30).GetA(), 150);  // a corner mark

  auto pen = Load(kRoot / kMain / "mrjs_r19_c9.png");
  ASSERT_TRUE(pen);
  // These are the four outermost pixels of the 250 x 150 plate, so the last column is 249 and the
  // last row is 149.
  for (auto [x, y] : {std::pair{0, 0}, {249, 0}, {0, 149}, {249, 149}}) {
    const Gdiplus::Color c = Pixel(*pen, x, y);
    // A COLORREF holds its bytes as blue, green, red from high to low, so RGB(177, 178, 179), or
    // B1, B2, B3 in hex, reads 0xB3B2B1. The match must be exact: a corner one level off would not
    // be keyed out and would stay visible.
    EXPECT_EQ(c.ToCOLORREF(), 0xB3B2B1u) << x << "," << y;
    // ToCOLORREF drops the alpha, so it needs a check of its own. A partly transparent corner
    // would blend with what lies beneath it and no longer have the key colour.
    EXPECT_EQ(c.GetA(), 255);
  }
  // The middle of the plate must not have the key colour, or the window would have a hole there.
  EXPECT_NE(Pixel(*pen, 125, 75).ToCOLORREF(), 0xB3B2B1u);

  // A button plate never keys out: its corners may be transparent, its middle is opaque.
  auto shutter = Load(kRoot / kCaptureDir / "pz_btnpz_normal.png");
  ASSERT_TRUE(shutter);
  EXPECT_EQ(Pixel(*shutter, 0, 0).GetA(), 0);
  // The picture is 82 x 82, so (41, 41) is its middle.
  EXPECT_EQ(Pixel(*shutter, 41, 41).GetA(), 255);
}

// Manual positioning centres the guide on these points one after the other; each must fall on
// the drawing (an eye corner, the nose tip, a mouth corner), not on blank paper.
TEST(SkinFiles, GuideFaceCarriesTheFiveKeyPoints) {
  auto guide = Load(kRoot / kRes / "Pos.jpg");
  ASSERT_TRUE(guide);
  // The positions are pixels of Pos.jpg, in the order eye corner, eye corner, nose tip, mouth
  // corner, mouth corner. Moving the drawing means changing these points and the positions the
  // program centres on together.
  const std::pair<int, int> points[] = {{51, 63}, {179, 63}, {115, 121}, {86, 155}, {151, 155}};
  for (auto [px, py] : points) {
    int inked = 0;
    // A window of 5 x 5 pixels around the point is examined, which tolerates thin lines and JPEG
    // noise where a single pixel would not.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const Gdiplus::Color c = Pixel(*guide, px + dx, py + dy);
        // The green channel serves as the measure of darkness. Ink is below 170 and blank paper
        // above 225, so a pixel between the two counts as neither.
        inked += (c.GetG() < 170) ? 1 : 0;
      }
    }
    // Twelve of the 25 pixels is just under half, so a line that merely grazes the edge of the
    // window is not enough.
    EXPECT_GE(inked, 12) << "(" << px << ", " << py << ")";
  }
  // Between the eyes and beside the face the paper is blank.
  for (auto [px, py] : {std::pair{115, 40}, {4, 200}, {226, 4}}) {
    // These points guard against a picture that is dark all over, which would pass the ink check
    // above without showing a face.
    EXPECT_GT(Pixel(*guide, px, py).GetG(), 225) << "(" << px << ", " << py << ")";
  }
}

// The frame adds each theme's offsets to six pictures (clamped to 0..255). Every theme must keep at
// least 40 % of its shift on each of them (a near-white picture would swallow the sea-blue theme),
// and the five themes must look different from each other.
TEST(SkinFiles, EveryColourThemeShowsOnEveryThemePicture) {
  // One row per theme, as red, green and blue offsets. Themes 1 and 3 change blue only, so they
  // set the limits for that channel: on an evenly coloured picture, blue must lie above 56 (0.4 *
  // 140) and below about 229 (255 - 0.4 * 64).
  const int offsets[5][3] = {{0, 0, 64}, {210, -130, -58}, {0, 0, -140}, {132, -153, -80}, {166, 7, -206}};
  for (const char* name :
       {"main_left_08.jpg", "main_right_11.jpg", "top_02.jpg", "bottom_17.jpg", "main_center_03.png", "top_bar1.png"}) {
    auto picture = Load(kRoot / kMain / name);
    ASSERT_TRUE(picture) << name;
    // Collects the sum of the shifted values for each theme and channel, and is turned into
    // averages at the end of each theme's pass. It sits outside that loop because the comparison
    // between themes needs all five rows.
    double means[5][3] = {};
    for (int t = 0; t < 5; ++t) {
      double change = 0, weight = 0;
      for (UINT y = 0; y < picture->GetHeight(); ++y) {
        for (UINT x = 0; x < picture->GetWidth(); ++x) {
          const Gdiplus::Color c = Pixel(*picture, static_cast<int>(x), static_cast<int>(y));
          // A fully transparent pixel shows no colour, so it must not count towards either the
          // shift or the averages.
          if (c.GetA() == 0) continue;
          const int rgb[3] = {c.GetR(), c.GetG(), c.GetB()};
          for (int k = 0; k < 3; ++k) {
            // Clamping is where a shift gets lost: red 230 with an offset of 210 stops at 255, so
            // only 25 of the 210 levels remain.
            const int shifted = std::clamp(rgb[k] + offsets[t][k], 0, 255);
            change += std::abs(shifted - rgb[k]);
            means[t][k] += shifted;
          }
          // Counts pixels, not channels. The change per pixel is therefore the sum over three
          // channels and can be compared directly with the total of the three offsets.
          weight += 1;
        }
      }
      // A picture with no visible pixel would lead to a division by zero below.
      ASSERT_GT(weight, 0) << name;
      const int total = std::abs(offsets[t][0]) + std::abs(offsets[t][1]) + std::abs(offsets[t][2]);
      // For theme 2 the total is 210 + 130 + 58 = 398, so the average pixel has to move by more
      // than 159 levels over its three channels. The printed theme number counts from 1.
      EXPECT_GT(change / weight, 0.4 * total) << name << " theme " << t + 1;
      for (double& m : means[t]) m /= weight;
    }
    for (int a = 0; a < 5; ++a) {
      for (int b = a + 1; b < 5; ++b) {
        // The distance is the sum of the differences between the average colours, channel by
        // channel. With blue at 128 throughout, theme 1 gives 192 and theme 3 is clamped to 0, a
        // distance of 192.
        const double d = std::abs(means[a][0] - means[b][0]) + std::abs(means[a][1] - means[b][1]) +
                         std::abs(means[a][2] - means[b][2]);
        // Each of the ten pairs must differ by more than 40 levels on each picture. Clamping can
        // push two themes together even when their offsets are far apart, so this is measured on
        // the shifted pixels and not on the offsets.
        EXPECT_GT(d, 40) << name << " themes " << a + 1 << " and " << b + 1;
      }
    }
  }
}

}  // namespace
