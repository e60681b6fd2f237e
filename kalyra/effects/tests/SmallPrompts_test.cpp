// The preset-name prompt and the no-face pop-up on the in-memory desktop with the program folder's
// skins and texts. Shots go to /tmp/shots-i63 when that folder exists, else to build-test/effects-shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/effects/CPopOutRecoFail.h"
#include "kalyra/effects/CPopOutSuggestion.h"
#include "kalyra/effects/CPopoutSaveMakeupTip.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

namespace {

namespace fs = std::filesystem;

// Gives a test its own desktop, scripted message boxes and program context, with the skins loaded
// from the real program folder. AppFolderPath is a global shared with other tests, so it is saved
// and put back.
class SmallPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = KALYRA_RUNTIME_DIR;
    // The skip returns from here with shots still empty, and TearDown runs all the same.
    if (!fs::exists(runtime / "Language/Language.ini") || !fs::exists(runtime / "SkinBag/Default/MainWnd/cxtc_bg.png"))
      GTEST_SKIP() << "no program folder with skins and texts";
    shots = fs::exists("/tmp/shots-i63") ? fs::path("/tmp/shots-i63") : runtime.parent_path() / "effects-shots";
    fs::create_directories(shots);
    savedFolder = AppFolderPath;
    // The trailing backslash is needed because the skin paths below are appended directly.
    AppFolderPath = CString((platform::ProgramPath(runtime.string()) + L"\\").c_str());
    own.context.programFolder = AppFolderPath;
    CreateSkinPens(own.pens);
    LoadMainWndSkin(own.images, AppFolderPath + L"SkinBag\\Default\\MainWnd\\");
    LoadDialogSkin(own.images, AppFolderPath + L"SkinBag\\Default\\DialogSkin\\");
  }
  void TearDown() override {
    // Empty shots mean SetUp was skipped: savedFolder was never filled, and restoring it would
    // wipe the global path.
    if (shots.empty()) return;
    own.images.FreeAll();
    AppFolderPath = savedFolder;
  }
  void ClickWindow(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, which the desktop's mouse calls take, so no
    // conversion is needed here.
    const CPoint c = r.CenterPoint();
    desk.MoveTo(c.x, c.y);
    desk.Click(c.x, c.y);
    desk.Pump();
  }
  void ClickClient(CWnd& w, CPoint p) {
    // The pop-up's areas are rectangles in its client area, not child windows, so the point is
    // converted first. It was passed by value and the caller's copy stays as it is.
    w.ClientToScreen(&p);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
    desk.Pump();
  }
  bool Shot(CWnd& w, const std::string& name) {
    // Pending messages are handled first so that the picture shows the window's current state.
    desk.Pump();
    return desk.SaveWindowShot(w.m_hWnd, platform::Utf8ToWide((shots / name).string()));
  }

  fs::path runtime, shots;
  CString savedFolder;
  platform::headless::HeadlessDesktop desk;
  platform::headless::ScriptedDialogs dialogs;
  OwnProgramContext own;
};

TEST_F(SmallPrompts, TheNamePromptRefusesAnEmptyNameAndTakesAnyOtherAsItStands) {
  struct Case {
    const wchar_t* typed;
    INT_PTR result;
    const wchar_t* name;  // what the opener reads
    size_t messages;
  } cases[] = {
      {L"", IDCANCEL, L"", 1},  // refused with the prompt's text, then cancelled
      {L" ", IDOK, L" ", 0},    // one blank is a name
      {L"我的晚妆", IDOK, L"我的晚妆", 0},
  };
  const std::wstring tip = own.context.Text(L"KYPopOutSaveMakeupTip01").GetString();
  // With an empty tip, the comparison below would also accept a message box without text.
  ASSERT_FALSE(tip.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.typed));
    // The recorder is shared by the cases, so it is emptied to count only this case's messages.
    dialogs.messageBoxTexts.clear();
    CPopoutSaveMakeupTip prompt(own.context);
    // The script is handed over before DoModal, which does not return until the prompt closes; the
    // steps run while it is open, so they can use its controls.
    desk.Script([&] {
      desk.Type(c.typed);
      if (std::wstring(c.typed) == L"我的晚妆") {
        EXPECT_TRUE(Shot(prompt, "name-prompt.png"));
      }
      // The answer is set before the click, because the message box opens while the click is being
      // handled.
      dialogs.AnswerMessageBox(IDOK);
      ClickWindow(prompt.okButton);
      // A refused OK must leave the prompt open; Cancel then ends it, which gives the case its
      // IDCANCEL.
      if (c.result == IDCANCEL) {
        EXPECT_TRUE(::IsWindow(prompt.m_hWnd));
        ClickWindow(prompt.cancelButton);
      }
    });
    EXPECT_EQ(prompt.DoModal(), c.result);
    EXPECT_EQ(std::wstring(prompt.presetName.GetString()), c.name);
    // Stops the test on a wrong count, so the index 0 below is never read from an empty list.
    ASSERT_EQ(dialogs.messageBoxTexts.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(dialogs.messageBoxTexts[0], tip);
    }
  }
}

TEST_F(SmallPrompts, TheSuggestionFormNeedsAnOpinionAndSendsNothing) {
  struct Case {
    const wchar_t* opinion;
    // Closes the form without trying OK: even with an opinion typed, the result is IDCANCEL and no
    // message appears.
    bool viaClose;
    INT_PTR result;
    size_t messages;
  } cases[] = {
      {L"", false, IDCANCEL, 1},  // refused, then closed by its close button
      {L"多些唇色", false, IDOK, 0},
      {L"多些唇色", true, IDCANCEL, 0},
  };
  const std::wstring tip = own.context.Text(L"KYPopOutSuggestionTip01").GetString();
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.opinion));
    dialogs.messageBoxTexts.clear();
    CPopOutSuggestion form(own.context);
    desk.Script([&] {
      // Typed keys go to the window with the focus, so the edit takes it first.
      form.opinionEdit.SetFocus();
      desk.Type(c.opinion);
      dialogs.AnswerMessageBox(IDOK);
      if (c.viaClose) {
        ClickWindow(form.closeButton);
        // The close button has already ended the form, so the OK button must not be clicked any
        // more.
        return;
      }
      ClickWindow(form.okButton);
      if (c.result == IDCANCEL) {
        EXPECT_TRUE(::IsWindow(form.m_hWnd));
        ClickWindow(form.closeButton);
      }
    });
    EXPECT_EQ(form.DoModal(), c.result);
    ASSERT_EQ(dialogs.messageBoxTexts.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(dialogs.messageBoxTexts[0], tip);
    }
  }
}

TEST_F(SmallPrompts, TheNoFacePopUpReportsWhatWasChosen) {
  using Clicks = std::function<void(CPopOutRecoFail&)>;
  // The clicks run inside the open pop-up; the four numbers are what its result members must hold
  // afterwards. An example is counted from 1, so exampleRects[2] reports 3 and 0 means none was
  // chosen.
  struct Case {
    const char* what;
    Clicks clicks;
    int upper, manual, closed, example;
  } cases[] = {
      // The upper button keeps the pop-up; the close button then ends it: both are reported.
      {"upper, then close",
       [&](CPopOutRecoFail& p) {
         ClickClient(p, p.upperRect.CenterPoint());
         EXPECT_TRUE(::IsWindow(p.m_hWnd));
         EXPECT_TRUE(Shot(p, "no-face.png"));
         ClickClient(p, p.closeRect.CenterPoint());
       },
       1, 0, 1, 0},
      {"lower", [&](CPopOutRecoFail& p) { ClickClient(p, p.lowerRect.CenterPoint()); }, 0, 1, 0, 0},
      {"example picture 3", [&](CPopOutRecoFail& p) { ClickClient(p, p.exampleRects[2].CenterPoint()); }, 0, 0, 0, 3},
      // A click on nothing changes nothing; Escape leaves every result 0.
      {"nothing, then Escape",
       [&](CPopOutRecoFail& p) {
         // This point is meant to lie outside the clickable areas; the pop-up must still be open
         // before Escape is pressed.
         ClickClient(p, CPoint(20, 150));
         EXPECT_TRUE(::IsWindow(p.m_hWnd));
         desk.Key(VK_ESCAPE);
       },
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPopOutRecoFail popup(own.context);
    desk.Script([&] {
      // Checked inside the script, when the window exists: the centre of an empty rectangle would
      // be no valid target, and the button must start below the logo's height.
      ASSERT_FALSE(popup.upperRect.IsRectEmpty());
      ASSERT_GT(popup.upperRect.top, SkinHeight(own.images.logo));
      c.clicks(popup);
    });
    // The return value is not used, since the choice is reported through the members, which
    // outlive the window.
    popup.DoModal();
    EXPECT_EQ(popup.upperButtonHit, c.upper);
    EXPECT_EQ(popup.manualPositioningChosen, c.manual);
    EXPECT_EQ(popup.closeChosen, c.closed);
    EXPECT_EQ(popup.exampleChosen, c.example);
  }
}

}  // namespace
