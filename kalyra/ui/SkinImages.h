// The global table of skin bitmaps every self-drawn window paints with, filled once at start-up
// from "SkinBag\Default\MainWnd\", "SkinBag\Default\DialogSkin\" and "Res Folder\".
// A slot is named after its file's stem; a numbered series is an array whose element i holds
// number first + i. Windows read the slots directly and never free them.
#pragma once
#include <array>
#include <string>
#include <vector>
#include "platform/core/CString.h"
#include "platform/gdiplus/Gdiplus.h"

using SkinImage = Gdiplus::Bitmap*;

struct SkinImages {
  // MainWnd: main frame pieces.
  SkinImage logo{}, top_02{}, main_left_08{}, main_right_11{}, bottom_17{}, tip_icon{}, pbbj_1{}, pbbj_2{},
      pbbj_3{}, pbbj_4{}, makeup{}, btn_blue{}, btn_blue2{}, btn_white{}, btn_white2{}, top_bar1{};
  // System buttons and the skinned dialog's close button.
  SkinImage close_normal{}, close_hover{}, close_down{}, restore_normal{}, restore_hover{}, restore_down{},
      maximize_normal{}, maximize_hover{}, maximize_down{}, minimize_normal{}, minimize_hover{}, minimize_down{},
      pop_close_normal{}, pop_close_hover{}, pop_close_down{};
  std::array<SkinImage, 4> zuhe{};
  SkinImage before_after_handle{}, pz_btnyt_normal{}, pz_btnyt_down{}, pz_btnyt_hover{}, wc_btn_normal1{},
      wc_btn_down1{}, wc_btn_over1{}, qx_btn_normal1{}, qx_btn_down1{}, qx_btn_over1{}, btn_bg4{}, btn_green{};
  std::array<SkinImage, 4> menu_b_tool{};  // "menu_b8" .. "menu_b11"
  std::array<SkinImage, 11> left_tab{};
  std::array<SkinImage, 8> menu_b{};
  SkinImage pic_1{}, pic_1_1{}, btn_bg6{}, ico_dq{}, main_right_13{}, main_left_12{}, main_center_03{}, icon_nav{},
      non2{}, non1{}, non3{}, hdt_bk1{}, bg_tab1_out{}, bg_tab1_on{}, ysy1{}, ysy2{}, mrgw1{}, mrgw2{}, tcck_bg{},
      closebtn{}, gzq_bg4{}, yanjing{}, r_top{}, r_center{}, r_down{}, combox_2{}, czcz_d_s{}, czcz_d1{},
      ss_btn_o{}, ds_btn_n{}, bg_btn_xz{}, bg_btn_xz_over{}, menu_bg_over{}, btn_bg_ralt1{}, list{},
      left_vertical_list{};
  std::array<SkinImage, 11> icon_nav_n{};
  std::array<SkinImage, 8> top_menu_icon{};
  SkinImage bg_bar{};
  std::array<SkinImage, 11> btn{}, btn_over{}, btn_down{};
  SkinImage Attention{};

  // DialogSkin: the dialog frame.
  SkinImage pop_top_l{}, pop_top_m{}, pop_top_r{}, pop_right{}, pop_bottom_r{}, pop_bottom_m{}, pop_bottom_l{},
      pop_left{};
  SkinImage bg_left_bar{}, left_vertical{}, left_btn_out{}, left_btn_on{}, left_btn_over{}, left_close{},
      go_right{}, button_open{}, button_close_normal{}, button_close_hover{}, button_close_normal_02{},
      button_close_hover_02{}, button_close_down_02{}, btn_dlg_bg{}, btn_dlg_bg_over1{}, btn_Selected_normal{},
      btn_Selected_on{}, btnbg_bj1{}, btnbg_bj2{}, btn_bg_kt_normal{}, btn_bg_kt_on{}, btn_bg5_n{}, btn_bg5_h{},
      tab_vertical_out{}, tab_vertical_over{}, tab_vertical_on{};
  std::array<SkinImage, 9> icon_ks{};
  SkinImage bg_ks2{}, bar_default{}, bar_load{}, bar_dot{}, color_01{}, color_02{}, color_03{}, select_01{},
      select_02{}, right_tab_bg_over{}, right_tab_bg{};
  std::array<SkinImage, 15> icon_Cosmetology{};
  SkinImage btnbg_bj1_2{}, btn_bg_Pop1{}, Example{};
  std::array<SkinImage, 5> icon_Cards{};
  std::array<SkinImage, 6> icon_Frame{};
  SkinImage icon_Triangle_blue{};
  std::array<SkinImage, 5> icon_Scene{};
  std::array<SkinImage, 11> icon_Accessories{};
  std::array<SkinImage, 3> icon_Font{};
  std::array<SkinImage, 9> icon_FontStyle{};
  SkinImage lsbg_05{}, lsbg_03{};
  std::array<SkinImage, 2> icon_change{};
  std::array<SkinImage, 5> icon_fla_pic{};
  SkinImage btn_Matting{}, btn_Matting_over{}, icon_cancel{}, icon_cancel1{}, icon_cancel2{}, icon_confirm{},
      icon_confirm1{}, icon_confirm3{}, icon_help1{}, ralt_bg1{};
  std::array<SkinImage, 6> ralt_ico{};
  SkinImage left_arrow{}, right_arrow{}, tab_s1{}, tab_s2{}, bg_ks1{}, bg_ks1_over{}, facerecog_03{}, model_mini{},
      facerecog_07{}, toolbar{};
  std::array<SkinImage, 4> dlg_btn_normal{}, dlg_btn_down{}, dlg_btn_over{}, dlg_icon{};

  // Res Folder.
  SkinImage Crosshair{};

  // Deletes every image and empties every slot (tests and tools; the program never calls it).
  void FreeAll();
};

// One step of a loader, in loading order: what goes into which slot.
struct SkinSlot {
  enum Kind {
    Load,            // always loaded; a missing file leaves a 0 x 0 image
    LoadWhenPresent, // loaded only when the file exists; otherwise the slot stays as it was
    Empty,           // the slot is emptied (its image deleted) before its group is loaded again
  };
  std::string name;  // "logo", "left_tab[4]"
  SkinImage* slot = nullptr;
  std::wstring file;  // below the loader's folder
  Kind kind = Load;
};

std::vector<SkinSlot> MainWndSkinSlots(SkinImages& table);
std::vector<SkinSlot> DialogSkinSlots(SkinImages& table);
std::vector<SkinSlot> CrosshairSkinSlots(SkinImages& table);

// Runs the steps with the folder (ending in a backslash) in front of each file name. A file that
// is missing or cannot be decoded is named on stderr; its slot gets what the step kind says.
void LoadSkinSlots(const std::vector<SkinSlot>& steps, const CString& folder);

// The start-up loaders on a table.
void LoadMainWndSkin(SkinImages& table, const CString& folder);
void LoadDialogSkin(SkinImages& table, const CString& folder);
void LoadCrosshairImage(SkinImages& table, const CString& folder);

// The six main-frame slots that the colour themes change, in their order, with their files.
std::vector<SkinSlot> ThemeSkinSlots(SkinImages& table);
// Each theme slot that holds an image gets the file's fresh pixels plus the offsets (clamped, alpha
// kept), so themes never add up. A file that cannot be read leaves its slot as it was.
void RecolorThemeSlots(SkinImages& table, const CString& folder, int dR, int dG, int dB);
// Each theme file that exists is loaded afresh into its slot.
void RestoreThemeSlots(SkinImages& table, const CString& folder);
