// The save dialog on the in-memory desktop: its defaults, the folder and name checks, the JPEG
// export, the project file with its numbered photo copies, and a message for every failure with
// the dialog left open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CPopOutTipSave.h"
#include "kalyra/app/PhotoSaving.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::HeadlessDesktop;

// Turns a host path into the backslash form the program works with.
CString P(const fs::path& p) { return CString(platform::ProgramPath(p.string()).c_str()); }

// The caller owns the bitmap. Clear sets alpha too, so a colour with alpha 0 gives a fully
// transparent layer.
Gdiplus::Bitmap* Solid(int w, int h, Gdiplus::Color c) {
  auto* b = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics(b).Clear(c);
  return b;
}

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened reads as an
// empty string, so a test that needs the file itself checks for it separately.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder nobody may write into: for root, whom permission bits do not stop, the process file
// system.
fs::path ReadOnlyFolder(const fs::path& root) {
  if (geteuid() == 0) return "/proc";
  const fs::path f = root / "locked";
  fs::create_directories(f);
  // Reading and entering stay allowed, so the folder still counts as an existing one. The save
  // then gets past the folder check and fails only when it writes, which is a different message.
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec);
  return f;
}

TEST(SaveFolder, TheRootAndExistingFoldersPassEverythingElseFails) {
  const fs::path root = fs::temp_directory_path() / ("kalyra_folders_" + std::to_string(getpid()));
  fs::create_directories(root / "x");
  fs::create_directories("abc");  // a relative name that exists in the working folder
  std::ofstream(root / "file.txt") << "not a folder";
  // The root in program form. The cases append their endings to it, while one case passes the same
  // folder in the host's own slash form to show that both are accepted.
  const std::wstring r = P(root).str();
  const struct {
    std::wstring folder;
    bool usable;
  } cases[] = {
      {L"\\", true},                // this platform's drive root
      {L"/", true},
      {L"C:\\", false},             // no drive letters here
      {r + L"\\x", true},
      {platform::Utf8ToWide((root / "x").string()), true},
      {r + L"\\x\\", false},        // a trailing separator names no folder
      {r + L"\\x/", false},
      {L"abc", false},              // relative, even where it exists
      {L"x", false},
      {r + L"\\missing", false},
      {r + L"\\file.txt", false},   // a file is no folder
      {r + L"\\x\n", false},
      {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SaveFolderUsable(CString(c.folder.c_str())), c.usable) << platform::WideToUtf8(c.folder);
  fs::remove_all(root);
  fs::remove_all("abc");
}

// The first row leaves all fields empty and expects the folder to be named, so the folder is asked
// for before the name and format. A format the dialog does not offer, such as .png, is answered
// like a missing one. Only an unusable folder asks for its field to be cleared.
TEST(SaveFields, EachFailureNamesItsMessageAndTheFieldToFix) {
  const std::wstring ok = P(fs::temp_directory_path()).str();
  const struct {
    const wchar_t *folder, *name, *format;
    const char* key;
    SaveField focus;
    bool clear;
  } cases[] = {
      {L"", L"", L"", "KYPopOutTipSaveTip02", SaveField::Folder, false},
      {ok.c_str(), L"", L".jpg", "KYPopOutTipSaveTip02", SaveField::Name, false},
      {ok.c_str(), L"n", L"", "KYPopOutTipSaveTip02", SaveField::Format, false},
      {L"C:\\", L"n", L".jpg", "KYPopOutTipSaveTip03", SaveField::Folder, true},
      {ok.c_str(), L"a/b", L".jpg", "KYPopOutTipSaveTip06", SaveField::Name, false},
      {ok.c_str(), L"a\\b", L".olmk", "KYPopOutTipSaveTip06", SaveField::Name, false},
      {ok.c_str(), L"a\nb", L".jpg", "KYPopOutTipSaveTip06", SaveField::Name, false},
      {ok.c_str(), L"a?", L".jpg", "KYPopOutTipSaveTip06", SaveField::Name, false},
      {ok.c_str(), L"Kalyra001", L".png", "KYPopOutTipSaveTip02", SaveField::Format, false},
      {ok.c_str(), L"妆容 1", L".olmk", nullptr, SaveField::None, false},
  };
  for (const auto& c : cases) {
    const SaveCheck check = CheckSaveFields(c.folder, c.name, c.format);
    // EXPECT_STREQ takes two null pointers as equal, so the last row can state with nullptr that
    // its fields pass.
    EXPECT_STREQ(check.messageKey, c.key) << platform::WideToUtf8(c.name);
    EXPECT_EQ(check.focus, c.focus) << platform::WideToUtf8(c.name);
    EXPECT_EQ(check.clearFolder, c.clear) << platform::WideToUtf8(c.name);
  }
  // The root already ends in a separator and gets no second one; another folder gets one put
  // before the name.
  EXPECT_EQ(SaveTargetPath(L"\\", L"a", L".jpg").str(), L"\\a.jpg");
  EXPECT_EQ(SaveTargetPath(L"\\tmp\\x", L"a", L".olmk").str(), L"\\tmp\\x\\a.olmk");
}

TEST(SaveEncoders, TheJpegEncoderIsFoundByItsExactMimeType) {
  Gdiplus::CLSID clsid{};
  EXPECT_GE(GetEncoderClsid(L"image/jpeg", &clsid), 0);
  // Stays zeroed through both failed lookups, which shows that a failure answers -1 and leaves the
  // caller's value alone.
  Gdiplus::CLSID untouched{};
  EXPECT_EQ(GetEncoderClsid(L"image/jpg", &untouched), -1);
  EXPECT_EQ(GetEncoderClsid(L"IMAGE/JPEG", &untouched), -1);
  EXPECT_TRUE(untouched == Gdiplus::CLSID{});
  // Without the encoder nothing is written and the export says so.
  const fs::path target = fs::temp_directory_path() / ("kalyra_encoder_" + std::to_string(getpid()) + ".jpg");
  std::unique_ptr<Gdiplus::Bitmap> photo(Solid(8, 8, Gdiplus::Color(255, 1, 2, 3)));
  // The export answers a message key on failure and nullptr on success. The MIME type is an
  // optional last argument, given here only to make the encoder lookup fail.
  EXPECT_STREQ(ExportPhotoJpeg(P(target), photo.get(), L"image/x-none"), "KYPopOutTipSaveTip08");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_STREQ(ExportPhotoJpeg(P(target), nullptr), "KYPopOutTipSaveTip01");
  EXPECT_EQ(ExportPhotoJpeg(P(target), photo.get()), nullptr);
  EXPECT_TRUE(fs::exists(target));
  fs::remove(target);
}

// Each test gets its own program folder under the temporary directory, with language texts,
// counter folder and output folder. DoModal blocks until the dialog closes, so everything done to
// an open dialog is queued with desk.Script beforehand and runs inside the modal loop.
class SaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kalyra_save_" + std::to_string(getpid()));
    // Process numbers are reused, so a folder left by an earlier run could otherwise bring in old
    // copies and counters.
    fs::remove_all(root);
    fs::create_directories(root / "Language");
    fs::create_directories(root / "tmpProFile");
    fs::create_directories(root / "Result Saved");
    fs::create_directories(root / "out");
    std::ofstream ini(root / "Language" / "Language.ini", std::ios::binary);
    ini << "\xEF\xBB\xBF[Simplified]\r\n";
    // Each message gets a short text, so that KYPopOutTipSaveTip03 is shown as T03 and a test can
    // tell from the box which key was used.
    for (int i = 1; i <= 9; ++i) ini << "KYPopOutTipSaveTip0" << i << "=T0" << i << "\r\n";
    ini << "KYBarLeftSaveBtnTip01=眼影\r\n";
    // Closing flushes the texts to disk before a dialog looks them up.
    ini.close();
    // AppFolderPath is shared by the whole process, so TearDown has to put the old value back for
    // the tests that follow.
    savedAppFolder = AppFolderPath;
    // The trailing backslash belongs to the value, since file names are appended to it directly.
    AppFolderPath = P(root) + L"\\";
    own.context.programFolder = AppFolderPath;
    platform::SetProgramFolderForTesting(AppFolderPath.str());
    // A grey photo; red makeup at (4..32, 4..32); a green edit mark at (40..50, 8..18).
    view.workPhoto.reset(Solid(64, 48, Gdiplus::Color(255, 90, 90, 90)));
    view.makeupOverlay.reset(Solid(64, 48, Gdiplus::Color(0, 0, 0, 0)));
    Gdiplus::Graphics(view.makeupOverlay.get())
        .FillRectangle(new_brush(Gdiplus::Color(255, 220, 20, 30)), 4, 4, 28, 28);
    view.editOverlay.reset(Solid(64, 48, Gdiplus::Color(0, 0, 0, 0)));
    Gdiplus::Graphics(view.editOverlay.get()).FillRectangle(new_brush(Gdiplus::Color(255, 0, 255, 0)), 40, 8, 10, 10);
  }
  void TearDown() override {
    AppFolderPath = savedAppFolder;
    platform::SetProgramFolderForTesting(L"");
    std::error_code e;
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    fs::remove_all(root, e);
  }
  // Drawing takes a plain pointer; the fixture keeps the brush until the test ends, so callers
  // never delete it.
  Gdiplus::SolidBrush* new_brush(Gdiplus::Color c) {
    brushes.push_back(std::make_unique<Gdiplus::SolidBrush>(c));
    return brushes.back().get();
  }

  // Works only while the dialog is open, because the button's place is read from its window. It
  // clicks the centre in screen coordinates, and moves the pointer there first as a user would.
  void ClickButton(CPopOutTipSave& d, int id) {
    CRect r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    desk.MoveTo(r.CenterPoint().x, r.CenterPoint().y);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
  }
  void ClickSave(CPopOutTipSave& d) { ClickButton(d, IDC_SAVE_OK); }
  // Fills the fields, clicks save and expects the dialog to close with OK.
  void Save(CPopOutTipSave& d, const std::function<void()>& fill) {
    // The view is set before DoModal, since the click on save happens within that call.
    d.view = &view;
    desk.Script([&] {
      fill();
      ClickSave(d);
    });
    EXPECT_EQ(d.DoModal(), IDOK);
  }
  // Fills the fields and clicks save; the dialog must still be open afterwards (check runs there),
  // then its cancel button closes it. Answers the message boxes shown.
  std::vector<std::wstring> Fail(CPopOutTipSave& d, const std::function<void()>& fill,
                                 const std::function<void()>& check = [] {}) {
    d.view = &view;
    // The message list grows through the whole test. Remembering its length lets Fail return only
    // the new texts: a third failure in one test starts at 2 and returns just its own.
    const size_t before = dialogs.messageBoxTexts.size();
    // The answer has to be waiting before the box appears, because the box is modal and nothing
    // else would close it.
    dialogs.AnswerMessageBox(IDOK);
    bool open = false;
    desk.Script([&] {
      fill();
      ClickSave(d);
    });
    // This second step can see the dialog only if the failed save left it open. If the save had
    // closed it, DoModal would not answer IDCANCEL.
    desk.Script([&] {
      open = true;
      check();
      ClickButton(d, IDC_SAVE_CANCEL);
    });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(open) << "the dialog closed after a failed save";
    return {dialogs.messageBoxTexts.begin() + static_cast<std::ptrdiff_t>(before), dialogs.messageBoxTexts.end()};
  }
  // Format 0 is .jpg and 1 is .olmk, the order of the list. The folder goes in as a program path,
  // the form the checks accept alongside the system's own.
  static void SetFields(CPopOutTipSave& d, const fs::path& folder, const wchar_t* name, int format) {
    d.folderEdit.SetWindowText(P(folder));
    d.nameEdit.SetWindowText(name);
    d.formatList.SetCurSel(format);
  }
  // The empty default makes a missing counter read as an empty text, so it cannot be mistaken for
  // a counter of 0.
  std::string Counter() {
    wchar_t buffer[32] = {};
    GetPrivateProfileString(L"TotalNum", L"totalnum", L"", buffer, 32, P(root / "tmpProFile" / "filenum.ini"));
    return platform::WideToUtf8(buffer);
  }

  // Declared first and so destroyed last, after the view and the program context that the tests
  // use on it.
  HeadlessDesktop desk{1024, 768};
  platform::headless::ScriptedDialogs dialogs;
  CKalyraView view;
  OwnProgramContext own;
  fs::path root;
  CString savedAppFolder;
  std::vector<std::unique_ptr<Gdiplus::SolidBrush>> brushes;
};

TEST_F(SaveDialog, ItOpensWithTheDefaultNameFolderAndFormatAndEnterDoesNotCloseIt) {
  CPopOutTipSave d(own.context);
  bool open = false;
  CString folder, name, format;
  desk.Script([&] {
    d.folderEdit.GetWindowText(folder);
    d.nameEdit.GetWindowText(name);
    format = d.formatList.SelectedText();
    d.nameEdit.SetFocus();
    desk.Key(VK_RETURN);
  });
  // Runs after the Enter key of the first step. Reaching it with the dialog there to take Escape
  // shows that Enter did not close it; the result is then IDCANCEL.
  desk.Script([&] {
    open = true;
    desk.Key(VK_ESCAPE);
  });
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_TRUE(open);
  EXPECT_EQ(name.str(), L"Kalyra001");
  // Shown as the system writes paths, not in the program's backslash form.
  EXPECT_EQ(folder.str(), platform::Utf8ToWide((root / "Result Saved").string()));
  EXPECT_EQ(format.str(), L".jpg");
  EXPECT_EQ(d.formatList.GetCount(), 2);
}

TEST_F(SaveDialog, TheChosenFolderReplacesTheFolderAndKeepsTheTypedName) {
  CPopOutTipSave d(own.context);
  // Queued before the click, because the chooser is modal and takes its answer from here.
  dialogs.AnswerFile(platform::Utf8ToWide((root / "out").string()));
  CString folder, name;
  HWND shown = nullptr;
  desk.Script([&] {
    // Kept for the owner check below, as the dialog's window is gone once DoModal returns.
    shown = d.m_hWnd;
    d.nameEdit.SetWindowText(L"晚宴");
    CRect r;
    d.GetDlgItem(IDC_SAVE_CHOOSE)->GetWindowRect(&r);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
    // The click returns only after the chooser has been answered, so both fields can be read in
    // the same step.
    d.folderEdit.GetWindowText(folder);
    d.nameEdit.GetWindowText(name);
    desk.Key(VK_ESCAPE);
  });
  d.DoModal();
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_TRUE(dialogs.fileRequests[0].folder);
  EXPECT_EQ(dialogs.fileRequests[0].title, L"T04");
  // Owned by the dialog, so the chooser opens centred over it rather than at the screen's corner.
  ASSERT_EQ(dialogs.chooserOwners.size(), 1u);
  EXPECT_EQ(dialogs.chooserOwners[0], shown);
  EXPECT_EQ(folder.str(), platform::Utf8ToWide((root / "out").string()));
  EXPECT_EQ(name.str(), L"晚宴");
}

TEST_F(SaveDialog, TheJpegHoldsTheMakeupButNoEditMarks) {
  CPopOutTipSave d(own.context);
  Save(d, [&] { SetFields(d, root / "out", L"Kalyra001", 0); });
  const fs::path file = root / "out" / "Kalyra001.jpg";
  ASSERT_TRUE(fs::exists(file));
  std::unique_ptr<Gdiplus::Bitmap> saved(Gdiplus::Bitmap::FromFile(P(file)));
  ASSERT_EQ(saved->GetWidth(), 64u);
  ASSERT_EQ(saved->GetHeight(), 48u);
  // The tolerance of 16 allows for JPEG loss. The points sampled lie well inside their areas, away
  // from edges where compression mixes neighbouring colours: (16, 16) in the makeup, (45, 13) in
  // the middle of the edit mark.
  const auto near = [&](int x, int y, int r, int g, int b) {
    Gdiplus::Color c;
    saved->GetPixel(x, y, &c);
    // JPEG keeps colour at a coarser grain than brightness.
    EXPECT_NEAR(c.GetR(), r, 16) << x << "," << y;
    EXPECT_NEAR(c.GetG(), g, 16) << x << "," << y;
    EXPECT_NEAR(c.GetB(), b, 16) << x << "," << y;
  };
  near(16, 16, 220, 20, 30);  // makeup
  near(45, 13, 90, 90, 90);   // under the edit mark: the photo
  near(5, 40, 90, 90, 90);
  // Written under a temporary name and renamed: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 1);
}

TEST_F(SaveDialog, ProjectSavesTakeNumberedPhotoCopiesAndRaiseTheCounterEachTime) {
  // The counter says 5, but copy 5 already belongs to an earlier project: it is passed over.
  WritePrivateProfileString(L"TotalNum", L"totalnum", L"5", P(root / "tmpProFile" / "filenum.ini"));
  std::ofstream(root / "tmpProFile" / "tmp5.jpg") << "earlier";
  view.eyeShadowLayer[0].name = L"左眼眼影--050103";
  view.eyeShadowLayer[1].name = L"右眼眼影--050103";
  view.eyeShadowLayer[1].materialName = L"dan-03-1.png";
  // The first save finds tmp5.jpg taken, writes tmp6.jpg and leaves the counter at 7; the second
  // writes tmp7.jpg and leaves 8. Both use the same project name, so the second replaces the first
  // project file. Each needs a new dialog, because a successful save closes it.
  for (int save = 0; save < 2; ++save) {
    CPopOutTipSave d(own.context);
    // The records are pointers into the view's layers, so the view has to outlive the dialog. Only
    // layer 1 is given a material name here, and that is the name expected under CZ_0, with a
    // total of 1.
    d.records = {&view.eyeShadowLayer[0], &view.eyeShadowLayer[1]};
    d.presetName = L"晚宴妆";
    Save(d, [&] { SetFields(d, root / "out", L"Kalyra001", 1); });
  }
  EXPECT_EQ(ReadAll(root / "tmpProFile" / "tmp5.jpg"), "earlier");
  EXPECT_TRUE(fs::exists(root / "tmpProFile" / "tmp6.jpg"));
  EXPECT_TRUE(fs::exists(root / "tmpProFile" / "tmp7.jpg"));
  EXPECT_EQ(Counter(), "8");
  // The file reads back through the profile functions and names the newer copy.
  const CString project = P(root / "out" / "Kalyra001.olmk");
  wchar_t buffer[261] = {};
  GetPrivateProfileString(L"ImagePath", L"imagepath", L"", buffer, 261, project);
  EXPECT_EQ(std::wstring(buffer), AppFolderPath.str() + L"tmpProFile\\tmp7.jpg");
  GetPrivateProfileString(L"CZ_0", L"CZNAME", L"", buffer, 261, project);
  EXPECT_EQ(std::wstring(buffer), L"dan-03-1.png");
  GetPrivateProfileString(L"Name", L"CZNAME", L"", buffer, 261, project);
  EXPECT_EQ(std::wstring(buffer), L"晚宴妆");
  // The default of -1 keeps a missing key from passing as a count.
  EXPECT_EQ(GetPrivateProfileInt(L"TotalNum", L"totalnum", -1, project), 1u);
  std::unique_ptr<Gdiplus::Bitmap> copy(Gdiplus::Bitmap::FromFile(P(root / "tmpProFile" / "tmp7.jpg")));
  EXPECT_EQ(copy->GetWidth(), 64u);  // the photo without its makeup
  Gdiplus::Color c;
  copy->GetPixel(16, 16, &c);
  // The makeup would give a red of about 220 at this point; 90 shows that the copy holds the bare
  // photo, so opening the project does not start from a photo with makeup already in it.
  EXPECT_NEAR(c.GetR(), 90, 12);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 1);
}

TEST_F(SaveDialog, EveryFailureShowsItsMessageAndLeavesTheDialogOpen) {
  {
    // With valid fields the missing photo is the only thing wrong. It is put back at the end of
    // the block, since the later cases share this view.
    view.workPhoto = nullptr;
    CPopOutTipSave d(own.context);
    EXPECT_EQ(Fail(d, [&] { SetFields(d, root / "out", L"Kalyra001", 0); }), std::vector<std::wstring>{L"T01"});
    view.workPhoto.reset(Solid(64, 48, Gdiplus::Color(255, 90, 90, 90)));
  }
  {
    CPopOutTipSave d(own.context);
    bool focused = false;
    EXPECT_EQ(Fail(d, [&] { SetFields(d, root / "out", L"", 0); },
                   [&] { focused = ::GetFocus() == d.nameEdit.m_hWnd; }),
              std::vector<std::wstring>{L"T02"});
    EXPECT_TRUE(focused) << "the focus goes to the empty name";
  }
  {
    CPopOutTipSave d(own.context);
    CString folder = L"unchanged";
    // Only the folder is changed; name and format keep their defaults, so the trailing separator
    // alone causes the failure.
    EXPECT_EQ(Fail(d, [&] { d.folderEdit.SetWindowText(P(root / "out") + L"\\"); },
                   [&] { d.folderEdit.GetWindowText(folder); }),
              std::vector<std::wstring>{L"T03"});
    EXPECT_TRUE(folder.IsEmpty()) << "the unusable folder is emptied";
  }
  {
    CPopOutTipSave d(own.context);
    // A separator in the name would let the file land outside the chosen folder, here one level
    // up.
    EXPECT_EQ(Fail(d, [&] { SetFields(d, root / "out", L"../Kalyra001", 0); }), std::vector<std::wstring>{L"T06"});
  }
  const fs::path locked = ReadOnlyFolder(root);
  // Both formats run against the same folder, since the JPEG export and the project save write
  // their files in different ways but must report the same message.
  for (int format : {0, 1}) {
    CPopOutTipSave d(own.context);
    EXPECT_EQ(Fail(d, [&] { SetFields(d, locked, L"Kalyra001", format); }), std::vector<std::wstring>{L"T07"});
    EXPECT_FALSE(fs::exists(locked / (format ? "Kalyra001.olmk" : "Kalyra001.jpg")));
  }
  // The failed project save left no photo copy behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "tmpProFile"), fs::directory_iterator()), 1);  // filenum.ini
  EXPECT_TRUE(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()) == 0);
  {
    // The counter cannot be written: its copy would be taken again by the next save.
    fs::remove(root / "tmpProFile" / "filenum.ini");
    // A folder in the counter file's place makes the write fail even for root, whom permission
    // bits would not stop. Without a readable counter the numbering starts at 0, so tmp0.jpg is
    // the copy that must be gone.
    fs::create_directories(root / "tmpProFile" / "filenum.ini");
    CPopOutTipSave d(own.context);
    EXPECT_EQ(Fail(d, [&] { SetFields(d, root / "out", L"Kalyra001", 1); }), std::vector<std::wstring>{L"T09"});
    EXPECT_FALSE(fs::exists(root / "out" / "Kalyra001.olmk"));
    EXPECT_FALSE(fs::exists(root / "tmpProFile" / "tmp0.jpg"));
  }
}

TEST_F(SaveDialog, AProjectSaveThatFailsLeavesTheEarlierProjectAsItWas) {
  // The stream is a temporary and closes at the end of the statement, so the earlier project is on
  // disk before the dialog opens.
  std::ofstream(root / "out" / "Kalyra001.olmk") << "[ImagePath]\r\nimagepath=earlier.jpg\r\n";
  // Without this folder the photo copy cannot be written. The save has to fail before it touches
  // the project file, and it must not create the folder again.
  fs::remove_all(root / "tmpProFile");
  CPopOutTipSave d(own.context);
  EXPECT_EQ(Fail(d, [&] { SetFields(d, root / "out", L"Kalyra001", 1); }), std::vector<std::wstring>{L"T09"});
  EXPECT_EQ(ReadAll(root / "out" / "Kalyra001.olmk"), "[ImagePath]\r\nimagepath=earlier.jpg\r\n");
  EXPECT_FALSE(fs::exists(root / "tmpProFile"));
}

}  // namespace

namespace {

// The dialog with the program's skins and texts, written as save-dialog.png and, with its format
// list dropped, save-dialog-formats.png in the working folder.
TEST(SaveDialogPicture, ItShowsTheSkinnedDialogAndItsFormatList) {
  const fs::path runtime = KALYRA_RUNTIME_DIR;
  // The pictures need the real skins and texts, so the test is skipped, not failed, where they
  // have not been built.
  if (!fs::exists(runtime / "SkinBag/Default/MainWnd/logo.png") || !fs::exists(runtime / "Language/Language.ini"))
    GTEST_SKIP() << "the runtime tree is not built";
  HeadlessDesktop desk{640, 400};
  platform::headless::ScriptedDialogs dialogs;
  // This test does not use the SaveDialog fixture, so it keeps and restores the shared folder path
  // itself.
  const CString saved = AppFolderPath;
  AppFolderPath = P(runtime) + L"\\";
  OwnProgramContext own(AppFolderPath);
  // Both skins are loaded before the dialog is built, so that its first painting already finds the
  // images.
  LoadMainWndSkin(own.images, AppFolderPath + L"SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(own.images, AppFolderPath + L"SkinBag\\Default\\DialogSkin\\");
  CPopOutTipSave d(own.context);
  platform::headless::Image window, dropped;
  desk.Script([&] {
    // Handles the waiting paint messages, so the picture shows a finished window.
    desk.Pump();
    window = desk.Window(d.m_hWnd);
    EXPECT_TRUE(window.SavePng(L"save-dialog.png"));
    // Queued before the click that opens the format list, because the list's menu runs its own
    // loop and the click does not return until it closes. The whole screen is captured, since the
    // menu lies outside the dialog's own picture. Escape then closes the menu and leaves the
    // format unchanged.
    desk.Script([&] {
      dropped = desk.Screen();
      EXPECT_TRUE(dropped.SavePng(L"save-dialog-formats.png"));
      desk.Key(VK_ESCAPE);
    });
    CRect r;
    d.formatList.GetWindowRect(&r);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
    // Moves from .jpg, still selected after Escape, to .olmk.
    desk.Key(VK_DOWN);  // the list keeps the focus after its menu
    EXPECT_EQ(d.formatList.SelectedText().str(), L".olmk");
    d.GetDlgItem(IDC_SAVE_CANCEL)->GetWindowRect(&r);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
  });
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  ASSERT_GT(window.width, 0);
  // A point near the bottom edge shows the plain background. The point near the top right corner
  // must differ from it, which shows that the button's image was found and drawn.
  EXPECT_EQ(window.At(window.width / 2, window.height - 4), RGB(236, 236, 236));
  EXPECT_NE(window.At(window.width - 16, 10), RGB(236, 236, 236)) << "the close button";
  AppFolderPath = saved;
}

}  // namespace
