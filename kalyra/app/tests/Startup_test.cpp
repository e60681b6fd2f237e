// The whole start on the in-memory desktop, from a program folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/storage/ConfigStore.h"
#include "foundation/storage/Database.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

namespace {

// Every test gets a temporary program folder holding a link to lankor.dat, plus a recorder that
// stands in for message boxes. A test adds the model picture or removes the link before
// StartAndClose, which leaves its findings in main, photo and shot.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // A "%" in the folder's name must reach AppFolderPath unchanged.
    std::string pattern = (std::filesystem::temp_directory_path() / "kalyra 100%d%s-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in pattern's own buffer, so pattern can't be
    // const.
    root = mkdtemp(pattern.data());
    std::filesystem::create_symlink(KALYRA_SOURCE_DIR "/lankor/model/lankor.dat", root / "lankor.dat");
    folder = platform::ProgramPath(root.string()) + L"\\";
    platform::SetProgramFolderForTesting(folder);
    // The working folder belongs to the whole process, so it is kept here and put back in
    // TearDown.
    savedFolder = std::filesystem::current_path();
    // The provider captures this fixture and must be cleared in TearDown, before the fixture is
    // gone. Answering IDOK at once keeps a message box from holding up the test.
    AfxSetMessageBoxProvider([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    AfxSetMessageBoxProvider(nullptr);
    platform::SetProgramFolderForTesting(L"");
    std::filesystem::current_path(savedFolder);
    // Runs after the working folder has been moved back out of root. remove_all deletes the
    // lankor.dat link itself, not the file it points to.
    std::filesystem::remove_all(root);
  }

  void WriteModelPicture(int width, int height) {
    std::filesystem::create_directories(root / "Default Pic");
    Gdiplus::Bitmap b(width, height, PixelFormat32bppARGB);
    // Neighbouring pixels differ, so a window that really shows the photo has far more colours
    // than one with only a frame and a white view.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        b.SetPixel(x, y, Gdiplus::Color(255, static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>(x + y)));
    Gdiplus::CLSID jpeg;
    ASSERT_TRUE(Gdiplus::FindEncoderByMime(L"image/jpeg", &jpeg));
    b.Save(platform::Utf8ToWide((root / "Default Pic" / "model-default.jpg").string()).c_str(), &jpeg, nullptr);
  }

  // Starts, checks the main window, closes it and runs the loop to its end.
  void StartAndClose(CKalyraApp& app) {
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.m_pMainWnd, nullptr);
    // The handle is copied because it is still needed for IsWindow after the close.
    main = app.m_pMainWnd->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_NE(GetProp(main, kInstanceName), nullptr);
    desktop.Pump();
    shot = desktop.Window(main);
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    view = frame->view;
    ASSERT_NE(view, nullptr);
    // The size is copied while the window is open, so the tests need not touch the view after the
    // close; 0 x 0 stands for no photo.
    photo = view->workPhoto ? std::make_pair(static_cast<int>(view->workPhoto->GetWidth()),
                                             static_cast<int>(view->workPhoto->GetHeight()))
                            : std::make_pair(0, 0);
    // SendMessage returns only once the close has been handled, so the window can be checked right
    // away.
    SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(GetLeftBar(), nullptr);  // the closed frame is no longer the main window
  }

  int ColoursIn(const platform::headless::Image& image) const {
    std::set<COLORREF> seen;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) seen.insert(image.At(x, y));
    return static_cast<int>(seen.size());
  }

  std::filesystem::path root, savedFolder;
  std::wstring folder;
  platform::headless::HeadlessDesktop desktop;
  std::vector<std::wstring> messages;
  HWND main = nullptr;
  CKalyraView* view = nullptr;
  std::pair<int, int> photo;
  platform::headless::Image shot;
};

TEST_F(Startup, TheMainWindowShowsTheDefaultModelAndTheSettingsAreWritten) {
  // One pixel more than 300 x 400 each way: the work photo is expected to come out at 300 x 400,
  // not at the file's size.
  WriteModelPicture(301, 401);
  CKalyraApp app;
  app.instanceLockFolder = root.string();
  // Put to 0 first, so the language checked below can't be left over from an earlier test in this
  // process.
  SetThreadUILanguage(0);
  StartAndClose(app);
  // The platform's own dialogs speak the language of the texts.
  EXPECT_EQ(GetThreadUILanguage(), MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  EXPECT_EQ(desktop.UiLanguage(), MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  EXPECT_TRUE(messages.empty()) << platform::WideToUtf8(messages.empty() ? L"" : messages[0]);
  EXPECT_EQ(AppFolderPath.str(), folder);
  EXPECT_EQ(photo, std::make_pair(300, 400));
  EXPECT_GT(ColoursIn(shot), 1000);  // the photo, not just a frame around white
  EXPECT_EQ(app.LanguageType, 0);
  EXPECT_EQ(app.version, CString(L"3.1"));
  EXPECT_EQ(app.sameDayStart, 0);
  CString stored;
  ReadConfigValue(L"ShopInfo", L"Version", stored, L"");
  EXPECT_EQ(stored, CString(L"3.1"));  // also on the very first run
  ReadConfigValue(L"ShopInfo", L"bInit", stored, L"");
  EXPECT_EQ(stored, CString(L"1"));
  ASSERT_NE(globalDatabase, nullptr);
  EXPECT_TRUE(globalDatabase->IsOpen());
  EXPECT_TRUE(std::filesystem::exists(root / "RarEruver.db"));
  // The database is reached through a global and its file lies in root, so it is closed before
  // TearDown deletes the folder.
  globalDatabase->Close();
}

TEST_F(Startup, WithoutTheModelPictureTheProgramSaysSoOnceAndGoesOnWithAnEmptyView) {
  // Only the link goes; the model picture was never written here, and the single message must name
  // both files.
  std::filesystem::remove(root / "lankor.dat");
  CKalyraApp app;
  app.instanceLockFolder = root.string();
  StartAndClose(app);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(L"model-default.jpg"), std::wstring::npos);
  EXPECT_NE(messages[0].find(L"lankor.dat"), std::wstring::npos);
  EXPECT_EQ(photo, std::make_pair(0, 0));
  globalDatabase->Close();
}

}  // namespace
