/*
 * Describes the skin as lists of steps, each pairing a slot of the image table with a file name
 * and a way to load it, and runs those lists against a folder. The list builders only gather
 * pointers into the table; LoadSkinSlots deletes and loads, in list order. FreeAll walks the same
 * lists to release the images, so a new slot must join one of them to be freed. The theme steps
 * address slots of the main-window list a second time: recolouring writes into the images already
 * there, while restoring replaces them.
 */
#include "kalyra/ui/SkinImages.h"

#include <cstdio>
#include <memory>
#include "foundation/imaging/ToneFilters.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {

// The file prefix + number + suffix.
struct NumberedFile {
  const wchar_t* prefix;
  int number;
  const wchar_t* suffix;
};

// Appends steps to a list it only refers to. The steps hold addresses of slots, so the image table
// must stay in place for as long as the list is used.
struct StepList {
  std::vector<SkinSlot>& out;
  void Plain(std::string name, SkinImage& slot, const wchar_t* file, SkinSlot::Kind kind = SkinSlot::Load) {
    out.push_back({std::move(name), &slot, file, kind});
  }
  // Element i of the series holds prefix + (first + i) + suffix.
  template <size_t N>
  void Series(const char* name, std::array<SkinImage, N>& series, const wchar_t* prefix, const wchar_t* suffix,
              int first, SkinSlot::Kind kind = SkinSlot::Load) {
    // The number in the file name runs from first, the index from 0: with first 8, element 0 takes
    // "menu_b8.png" and element 1 would take "menu_b9.png".
    for (size_t i = 0; i < N; ++i) Element(name, series, i, {prefix, first + static_cast<int>(i), suffix}, kind);
  }
  // Takes the index and the file number separately, so loops can interleave several series. The
  // name carries the zero-based index, so "btn[0]" in a message belongs to "btn_1.png".
  template <size_t N>
  void Element(const char* name, std::array<SkinImage, N>& series, size_t i, NumberedFile from,
               SkinSlot::Kind kind = SkinSlot::Load) {
    CString file;
    file.Format(L"%s%d%s", from.prefix, from.number, from.suffix);
    out.push_back({std::string(name) + "[" + std::to_string(i) + "]", &series[i], file.str(), kind});
  }
};

// Slot name from the member: the table's member names are the files' stems.
#define SLOT(member, file) s.Plain(#member, t.member, file)

std::string Utf8(const std::wstring& w) { return platform::WideToUtf8(w); }

}  // namespace

// Covers the main-window, dialog and crosshair lists. The theme list is left out because its six
// slots are all in the main-window list already.
void SkinImages::FreeAll() {
  std::vector<SkinSlot> all = MainWndSkinSlots(*this);
  auto dialog = DialogSkinSlots(*this);
  auto cross = CrosshairSkinSlots(*this);
  all.insert(all.end(), dialog.begin(), dialog.end());
  all.insert(all.end(), cross.begin(), cross.end());
  for (const SkinSlot& step : all) {
    // The dialog list names its last group twice, once to empty and once to load. Setting the slot
    // to null after the delete makes the second visit a harmless delete of null.
    delete *step.slot;
    *step.slot = nullptr;
  }
}

// Builds the list without touching a file or an image, which is why FreeAll can use it as well as
// the loader.
std::vector<SkinSlot> MainWndSkinSlots(SkinImages& t) {
  std::vector<SkinSlot> out;
  StepList s{out};
  SLOT(logo, L"logo.png");
  SLOT(top_02, L"top_02.jpg");
  SLOT(main_left_08, L"main_left_08.jpg");
  SLOT(main_right_11, L"main_right_11.jpg");
  SLOT(bottom_17, L"bottom_17.jpg");
  SLOT(tip_icon, L"tip_icon.png");
  SLOT(pbbj_1, L"pbbj_1.png");
  SLOT(pbbj_2, L"pbbj_2.png");
  SLOT(pbbj_3, L"pbbj_3.png");
  SLOT(pbbj_4, L"pbbj_4.png");
  SLOT(makeup, L"makeup.png");
  SLOT(btn_blue, L"btn_blue.png");
  SLOT(btn_blue2, L"btn_blue2.png");
  SLOT(btn_white, L"btn_white.png");
  SLOT(btn_white2, L"btn_white2.png");
  SLOT(top_bar1, L"top_bar1.png");
  SLOT(close_normal, L"close_normal.png");
  SLOT(close_hover, L"close_hover.png");
  SLOT(close_down, L"close_down.png");
  SLOT(restore_normal, L"restore_normal.png");
  SLOT(restore_hover, L"restore_hover.png");
  SLOT(restore_down, L"restore_down.png");
  SLOT(maximize_normal, L"maximize_normal.png");
  SLOT(maximize_hover, L"maximize_hover.png");
  SLOT(maximize_down, L"maximize_down.png");
  SLOT(minimize_normal, L"minimize_normal.png");
  SLOT(minimize_hover, L"minimize_hover.png");
  SLOT(minimize_down, L"minimize_down.png");
  SLOT(pop_close_normal, L"pop_close_normal.png");
  SLOT(pop_close_hover, L"pop_close_hover.png");
  SLOT(pop_close_down, L"pop_close_down.png");
  s.Series("zuhe", t.zuhe, L"zuhe", L".jpg", 1);
  // The file name has hyphens, which a member name cannot have, so slot name and file stem differ
  // here.
  SLOT(before_after_handle, L"before-after-handle.png");
  SLOT(pz_btnyt_normal, L"pz_btnyt_normal.png");
  SLOT(pz_btnyt_down, L"pz_btnyt_down.png");
  SLOT(pz_btnyt_hover, L"pz_btnyt_hover.png");
  SLOT(wc_btn_normal1, L"wc_btn_normal1.png");
  SLOT(wc_btn_down1, L"wc_btn_down1.png");
  SLOT(wc_btn_over1, L"wc_btn_over1.png");
  SLOT(qx_btn_normal1, L"qx_btn_normal1.png");
  SLOT(qx_btn_down1, L"qx_btn_down1.png");
  SLOT(qx_btn_over1, L"qx_btn_over1.png");
  SLOT(btn_bg4, L"btn_bg4.png");
  SLOT(btn_green, L"btn_green.png");
  // "menu_b8.png" feeds both the tool series and the last element of menu_b, as two images.
  s.Series("menu_b_tool", t.menu_b_tool, L"menu_b", L".png", 8, SkinSlot::LoadWhenPresent);
  // LoadWhenPresent suits a series whose files may be partly absent: a number without a file is
  // passed over with a message, and the rest still load.
  s.Series("left_tab", t.left_tab, L"left_tab", L".png", 1, SkinSlot::LoadWhenPresent);
  s.Series("menu_b", t.menu_b, L"menu_b", L".png", 1, SkinSlot::LoadWhenPresent);
  SLOT(pic_1, L"pic_1.png");
  SLOT(pic_1_1, L"pic_1_1.png");
  SLOT(btn_bg6, L"btn_bg6.png");
  SLOT(ico_dq, L"ico_dq.png");
  SLOT(main_right_13, L"main_right_13.png");
  SLOT(main_left_12, L"main_left_12.png");
  SLOT(main_center_03, L"main_center_03.png");
  SLOT(icon_nav, L"icon_nav.png");
  SLOT(non2, L"non2.png");
  SLOT(non1, L"non1.png");
  SLOT(non3, L"non3.png");
  SLOT(hdt_bk1, L"hdt_bk1.png");
  SLOT(bg_tab1_out, L"bg_tab1_out.png");
  SLOT(bg_tab1_on, L"bg_tab1_on.png");
  SLOT(ysy1, L"ysy1.png");
  SLOT(ysy2, L"ysy2.png");
  SLOT(mrgw1, L"mrgw1.png");
  SLOT(mrgw2, L"mrgw2.png");
  SLOT(tcck_bg, L"tcck_bg.png");
  SLOT(closebtn, L"closebtn.png");
  SLOT(gzq_bg4, L"gzq_bg4.png");
  SLOT(yanjing, L"yanjing.png");
  SLOT(r_top, L"r_top.png");
  SLOT(r_center, L"r_center.png");
  SLOT(r_down, L"r_down.png");
  SLOT(combox_2, L"combox_2.png");
  SLOT(czcz_d_s, L"czcz_d_s.png");
  SLOT(czcz_d1, L"czcz_d1.png");
  SLOT(ss_btn_o, L"ss_btn_o.png");
  SLOT(ds_btn_n, L"ds_btn_n.png");
  SLOT(bg_btn_xz, L"bg_btn_xz.png");
  SLOT(bg_btn_xz_over, L"bg_btn_xz_over.png");
  SLOT(menu_bg_over, L"menu_bg_over.png");
  SLOT(btn_bg_ralt1, L"btn_bg_ralt1.png");
  SLOT(list, L"list.png");
  SLOT(left_vertical_list, L"left_vertical_list.png");
  // Starts at "icon_nav1.png"; the unnumbered "icon_nav.png" has a slot of its own above.
  s.Series("icon_nav_n", t.icon_nav_n, L"icon_nav", L".png", 1, SkinSlot::LoadWhenPresent);
  s.Series("top_menu_icon", t.top_menu_icon, L"top_menu_icon", L".png", 1, SkinSlot::LoadWhenPresent);
  SLOT(bg_bar, L"bg_bar.png");
  // Goes number by number instead of series by series: i = 0 gives "btn_1.png", "btn_1_over.png"
  // and "btn_1_down.png". The size of btn bounds all three arrays, so btn_over and btn_down must
  // be at least as long.
  for (size_t i = 0; i < t.btn.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    s.Element("btn", t.btn, i, {L"btn_", n, L".png"});
    s.Element("btn_over", t.btn_over, i, {L"btn_", n, L"_over.png"});
    s.Element("btn_down", t.btn_down, i, {L"btn_", n, L"_down.png"});
  }
  SLOT(Attention, L"Attention.png");
  return out;
}

// Uses slots separate from the main window's, even where both lists name the same file, so either
// set can be loaded again without deleting an image of the other.
std::vector<SkinSlot> DialogSkinSlots(SkinImages& t) {
  std::vector<SkinSlot> out;
  StepList s{out};
  SLOT(pop_top_l, L"pop_top_l.png");
  SLOT(pop_top_m, L"pop_top_m.png");
  SLOT(pop_top_r, L"pop_top_r.png");
  SLOT(pop_right, L"pop_right.png");
  SLOT(pop_bottom_r, L"pop_bottom_r.png");
  SLOT(pop_bottom_m, L"pop_bottom_m.png");
  SLOT(pop_bottom_l, L"pop_bottom_l.png");
  SLOT(pop_left, L"pop_left.png");
  SLOT(bg_left_bar, L"bg_left_bar.png");
  SLOT(left_vertical, L"left_vertical.png");
  SLOT(left_btn_out, L"left_btn_out.png");
  SLOT(left_btn_on, L"left_btn_on.png");
  SLOT(left_btn_over, L"left_btn_over.png");
  SLOT(left_close, L"left_close.png");
  SLOT(go_right, L"go_right.png");
  SLOT(button_open, L"button_open.png");
  SLOT(button_close_normal, L"button_close_normal.png");
  SLOT(button_close_hover, L"button_close_hover.png");
  SLOT(button_close_normal_02, L"button_close_normal_02.png");
  SLOT(button_close_hover_02, L"button_close_hover_02.png");
  SLOT(button_close_down_02, L"button_close_down_02.png");
  SLOT(btn_dlg_bg, L"btn_dlg_bg.png");
  SLOT(btn_dlg_bg_over1, L"btn_dlg_bg_over1.png");
  SLOT(btn_Selected_normal, L"btn_Selected_normal.png");
  SLOT(btn_Selected_on, L"btn_Selected_on.png");
  SLOT(btnbg_bj1, L"btnbg_bj1.png");
  SLOT(btnbg_bj2, L"btnbg_bj2.png");
  SLOT(btn_bg_kt_normal, L"btn_bg_kt_normal.png");
  SLOT(btn_bg_kt_on, L"btn_bg_kt_on.png");
  SLOT(btn_bg5_n, L"btn_bg5_n.png");
  SLOT(btn_bg5_h, L"btn_bg5_h.png");
  SLOT(tab_vertical_out, L"tab_vertical_out.png");
  SLOT(tab_vertical_over, L"tab_vertical_over.png");
  SLOT(tab_vertical_on, L"tab_vertical_on.png");
  s.Series("icon_ks", t.icon_ks, L"icon_ks", L".png", 1, SkinSlot::LoadWhenPresent);
  SLOT(bg_ks2, L"bg_ks2.png");
  SLOT(bar_default, L"bar_default.png");
  SLOT(bar_load, L"bar_load.png");
  SLOT(bar_dot, L"bar_dot.png");
  SLOT(color_01, L"color_01.png");
  SLOT(color_02, L"color_02.png");
  SLOT(color_03, L"color_03.png");
  SLOT(select_01, L"select_01.png");
  SLOT(select_02, L"select_02.png");
  SLOT(right_tab_bg_over, L"right_tab_bg_over.png");
  SLOT(right_tab_bg, L"right_tab_bg.png");
  // From here on the series use plain Load: a missing file is still tried and leaves a 0 x 0 image
  // in its slot, where LoadWhenPresent would have skipped it.
  s.Series("icon_Cosmetology", t.icon_Cosmetology, L"icon_Cosmetology", L".png", 1);
  // The same file again, as a second image of its own.
  SLOT(btnbg_bj1_2, L"btnbg_bj1.png");
  SLOT(btn_bg_Pop1, L"btn_bg_Pop1.png");
  SLOT(Example, L"Example.png");
  s.Series("icon_Cards", t.icon_Cards, L"icon_Cards", L".png", 1);
  s.Series("icon_Frame", t.icon_Frame, L"icon_Frame", L".png", 1);
  SLOT(icon_Triangle_blue, L"icon_Triangle_blue.png");
  s.Series("icon_Scene", t.icon_Scene, L"icon_Scene", L".png", 1);
  s.Series("icon_Accessories", t.icon_Accessories, L"icon_Accessories", L".png", 1);
  s.Series("icon_Font", t.icon_Font, L"icon_Font", L".png", 1);
  s.Series("icon_FontStyle", t.icon_FontStyle, L"icon_FontStyle", L".png", 1);
  SLOT(lsbg_05, L"lsbg_05.png");
  SLOT(lsbg_03, L"lsbg_03.png");
  s.Series("icon_change", t.icon_change, L"icon_change", L".png", 1);
  s.Series("icon_fla_pic", t.icon_fla_pic, L"icon_fla_pic", L".png", 1);
  SLOT(btn_Matting, L"btn_Matting.png");
  SLOT(btn_Matting_over, L"btn_Matting_over.png");
  SLOT(icon_cancel, L"icon_cancel.png");
  SLOT(icon_cancel1, L"icon_cancel1.png");
  SLOT(icon_cancel2, L"icon_cancel2.png");
  SLOT(icon_confirm, L"icon_confirm.png");
  SLOT(icon_confirm1, L"icon_confirm1.png");
  SLOT(icon_confirm3, L"icon_confirm3.png");
  SLOT(icon_help1, L"icon_help1.png");
  SLOT(ralt_bg1, L"ralt_bg1.png");
  s.Series("ralt_ico", t.ralt_ico, L"ralt_ico", L".png", 1);
  SLOT(left_arrow, L"left_arrow.png");
  SLOT(right_arrow, L"right_arrow.png");
  SLOT(tab_s1, L"tab_s1.png");
  SLOT(tab_s2, L"tab_s2.png");
  SLOT(bg_ks1, L"bg_ks1.png");
  SLOT(bg_ks1_over, L"bg_ks1_over.png");
  SLOT(facerecog_03, L"facerecog_03.png");
  SLOT(model_mini, L"model-mini.jpg");
  SLOT(facerecog_07, L"facerecog_07.png");
  SLOT(toolbar, L"toolbar.png");
  // The last group is emptied as a whole first, then loaded number by number.
  for (auto* series : {&t.dlg_btn_normal, &t.dlg_btn_over, &t.dlg_btn_down, &t.dlg_icon}) {
    // The arrays carry no name, so it is found by comparing addresses. An array added to the
    // loop's list needs its own branch here, or its steps would be called "dlg_icon".
    const char* name = series == &t.dlg_btn_normal ? "dlg_btn_normal"
                       : series == &t.dlg_btn_over ? "dlg_btn_over"
                       : series == &t.dlg_btn_down ? "dlg_btn_down"
                                                   : "dlg_icon";
    for (size_t i = 0; i < series->size(); ++i)
      out.push_back({std::string(name) + "[" + std::to_string(i) + "]", &(*series)[i], L"", SkinSlot::Empty});
  }
  // The four arrays share one type, since the pointer list above would not compile otherwise, so
  // one size bounds them all. For i = 0 the files are "btn_1_normal.png", "btn_1_down.png",
  // "btn_1_over.png" and "icon_1.png". The down and over files also feed btn_down and btn_over of
  // the main window, as separate images, so each slot can be deleted on its own.
  for (size_t i = 0; i < t.dlg_btn_normal.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    s.Element("dlg_btn_normal", t.dlg_btn_normal, i, {L"btn_", n, L"_normal.png"});
    s.Element("dlg_btn_down", t.dlg_btn_down, i, {L"btn_", n, L"_down.png"});
    s.Element("dlg_btn_over", t.dlg_btn_over, i, {L"btn_", n, L"_over.png"});
    s.Element("dlg_icon", t.dlg_icon, i, {L"icon_", n, L".png"});
  }
  return out;
}

// A list of one, so that the crosshair goes through the same loader and the same FreeAll as the
// other images.
std::vector<SkinSlot> CrosshairSkinSlots(SkinImages& t) {
  std::vector<SkinSlot> out;
  StepList s{out};
  SLOT(Crosshair, L"Crosshair.png");
  return out;
}

// The slots that change with the colour theme. Each file name must match the one in the
// main-window list, because recolouring and restoring read the file again to get the unchanged
// picture for that slot.
std::vector<SkinSlot> ThemeSkinSlots(SkinImages& t) {
  std::vector<SkinSlot> out;
  StepList s{out};
  SLOT(main_left_08, L"main_left_08.jpg");
  SLOT(main_right_11, L"main_right_11.jpg");
  SLOT(top_02, L"top_02.jpg");
  SLOT(bottom_17, L"bottom_17.jpg");
  SLOT(main_center_03, L"main_center_03.png");
  SLOT(top_bar1, L"top_bar1.png");
  return out;
}

#undef SLOT

// Replaces images in place, so a pointer copied from a slot earlier, such as a button's face,
// dangles once its step has run; owners must take their faces from the table again. The folder
// needs its trailing separator, as the file name is appended directly.
void LoadSkinSlots(const std::vector<SkinSlot>& steps, const CString& folder) {
  for (const SkinSlot& step : steps) {
    // An Empty step has no file name, so it must be finished before a path is built from it.
    if (step.kind == SkinSlot::Empty) {
      delete *step.slot;
      *step.slot = nullptr;
      continue;
    }
    const std::wstring path = folder.str() + step.file;
    // The test comes before the delete, so a missing file leaves the slot exactly as it was.
    if (step.kind == SkinSlot::LoadWhenPresent && !PathFileExists(path.c_str())) {
      std::fprintf(stderr, "skin: %s not present, slot %s left empty\n", Utf8(path).c_str(), step.name.c_str());
      continue;
    }
    delete *step.slot;
    *step.slot = nullptr;
    // FALSE turns off the colour correction embedded in the file. GDI+ keeps the file locked for
    // as long as the bitmap lives.
    auto* image = new Gdiplus::Bitmap(path.c_str(), FALSE);
    // A failed load stays in the slot as a 0 x 0 image: owners measure and draw it as nothing.
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)
      std::fprintf(stderr, "skin: cannot load %s (slot %s)\n", Utf8(path).c_str(), step.name.c_str());
    *step.slot = image;
  }
}

void LoadMainWndSkin(SkinImages& table, const CString& folder) { LoadSkinSlots(MainWndSkinSlots(table), folder); }
void LoadDialogSkin(SkinImages& table, const CString& folder) { LoadSkinSlots(DialogSkinSlots(table), folder); }
void LoadCrosshairImage(SkinImages& table, const CString& folder) {
  LoadSkinSlots(CrosshairSkinSlots(table), folder);
}

// Shifts the theme images by an offset per channel. The source is read from the file each time,
// not from the slot, so offsets do not add up: a call with dR 20 followed by one with dR 30 ends
// at 30, not 50. The bitmap objects stay the same, so pointers that windows hold remain valid.
void RecolorThemeSlots(SkinImages& table, const CString& folder, int dR, int dG, int dB) {
  for (const SkinSlot& step : ThemeSkinSlots(table)) {
    Gdiplus::Bitmap* slot = *step.slot;
    // An empty slot has no bitmap to write into. One whose own load failed measures 0 x 0 and
    // drops out at the size test below.
    if (!slot) continue;
    const std::wstring path = folder.str() + step.file;
    Gdiplus::Bitmap fresh(path.c_str(), FALSE);
    // A fresh copy of another size (or none) has no pixels to give this slot.
    if (fresh.GetWidth() == 0 || fresh.GetWidth() != slot->GetWidth() || fresh.GetHeight() != slot->GetHeight())
      continue;
    AddColorOffset(slot, &fresh, dR, dG, dB);
  }
}

// Undoes recolouring by loading the files anew. Unlike RecolorThemeSlots it deletes the old
// bitmaps, so windows holding copies of these pointers must fetch them again before they next
// paint.
void RestoreThemeSlots(SkinImages& table, const CString& folder) {
  for (const SkinSlot& step : ThemeSkinSlots(table)) {
    const std::wstring path = folder.str() + step.file;
    // Without its file a slot keeps the image it has, recoloured or not, instead of losing it.
    if (!PathFileExists(path.c_str())) continue;
    delete *step.slot;
    *step.slot = new Gdiplus::Bitmap(path.c_str(), FALSE);
  }
}
