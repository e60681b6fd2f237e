/*
 * Drives the real GTK choosers behind the common dialogs on a live display. A modal call does not
 * return until the chooser is answered, so each test first arms an answer with a timer, and the
 * loop inside the modal call then runs it. What the answer sees goes into static variables that
 * are checked after the call returns. The last test needs no chooser: it puts its own xdg-open on
 * the path and reads what that wrote down.
 */
#include <gtk/gtk.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "Display.h"
#include "platform/core/CodePage.h"

namespace display {
namespace {
using CommonDialogs = DisplayTest;

// Only mapped windows count, so a dialog still being built is not found. The type check accepts
// derived types too, which is why a search for GTK_TYPE_DIALOG can also hit dialogs without a file
// chooser. If several match, the last in the list wins.
template <typename T>
T* FindChooser(GType type) {
  T* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
      found = reinterpret_cast<T*>(l->data);
  // The list belongs to the caller, the windows in it do not.
  g_list_free(all);
  return found;
}

// The file chooser inside a visible dialog.
GtkFileChooser* ChooserIn(GtkDialog* d) {
  GList* kids = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(d)));
  GtkFileChooser* found = nullptr;
  for (GList* l = kids; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER(l->data)) found = GTK_FILE_CHOOSER(l->data);
  g_list_free(kids);
  return found;
}

// Answers the chooser of the given type once it is on the screen, from the loop that waits for
// it, as a user would answer it; the answer may wait for the chooser to be ready (false).
void AnswerWhenShown(GType type, std::function<bool(GtkDialog*)> answer) {
  // The timer callback is a plain function and cannot capture, so the wanted type and the answer
  // live in statics. Only one answer can be armed at a time; a second call replaces the first.
  static GType wanted;
  static std::function<bool(GtkDialog*)> pending;
  wanted = type;
  pending = std::move(answer);
  // Without a window the system picks the timer's id and hands it to the callback, which needs it
  // to stop the timer. Until the answer returns true it is tried again every 50 ms.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    GtkDialog* d = FindChooser<GtkDialog>(wanted);
    // For the general dialog type the file chooser must be inside as well, or the answer would
    // work on a null chooser.
    if (!d || (wanted == GTK_TYPE_DIALOG && !ChooserIn(d))) return;
    if (pending(d)) KillTimer(nullptr, id);
  });
}

// The process id keeps runs apart; the test that asked for the folder removes it.
std::filesystem::path Scratch(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST_F(CommonDialogs, TheSaveChooserAnswersWithTheChosenPathWhileTheOwnerWaits) {
  Recorder& rec = NewRecorder();
  const HWND owner = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{50, 50, 250, 150});
  const auto dir = Scratch("kalyra_save_");
  CFileDialog dlg(FALSE, L"png", platform::Utf8ToWide((dir / "照片").string()).c_str(), OFN_OVERWRITEPROMPT,
                  L"图片|*.png;*.jpg|所有文件|*.*||", CWnd::FromHandle(owner));
  static std::vector<std::string> filters;
  static bool ownerEnabled = true;
  static HWND ownerHandle = owner;
  // The static is initialised only on the first run, so a repeated run must set the new window's
  // handle here.
  ownerHandle = owner;
  filters.clear();
  AnswerWhenShown(GTK_TYPE_DIALOG, [](GtkDialog* d) {
    // The answer may run several times before the chooser is ready, and the names would pile up
    // without this.
    filters.clear();
    // Read while the dialog is up; after the modal call the owner is enabled again and the state
    // could no longer be seen.
    ownerEnabled = IsWindowEnabled(ownerHandle) != FALSE;
    GSList* list = gtk_file_chooser_list_filters(ChooserIn(d));
    for (GSList* l = list; l; l = l->next) filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
    g_slist_free(list);
    // The name is typed without an extension, so "结果" must come back as "结果.png" through the
    // default extension given to the dialog.
    gtk_file_chooser_set_current_name(ChooserIn(d), "结果");
    // The folder the program asked for loads in the background.
    gchar* name = gtk_file_chooser_get_filename(ChooserIn(d));
    // No file name yet means the folder is still loading, and accepting now would return no path;
    // the timer tries again.
    if (!name) return false;
    g_free(name);
    gtk_dialog_response(d, GTK_RESPONSE_ACCEPT);
    return true;
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPathName().str(), platform::Utf8ToWide((dir / "结果.png").string()));
  EXPECT_EQ(filters, (std::vector<std::string>{"图片", "所有文件"}));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  std::filesystem::remove_all(dir);
  DestroyWindow(owner);
}

TEST_F(CommonDialogs, TheOpenChooserFiltersWithoutLetterCaseAndMayBeCancelled) {
  CFileDialog dlg(TRUE, nullptr, nullptr, 0, L"照片|*.jpg;*.png||");
  static bool matchesUpper = false, matchesOther = true;
  AnswerWhenShown(GTK_TYPE_DIALOG, [](GtkDialog* d) {
    // The filter is asked directly instead of reading the file list: "脸.PNG" must match "*.png"
    // and "脸.bmp" must not.
    GtkFileFilter* f = gtk_file_chooser_get_filter(ChooserIn(d));
    if (!f) return false;
    GtkFileFilterInfo info{};
    // Tells GTK which field of the structure is filled in.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = "脸.PNG";
    matchesUpper = gtk_file_filter_filter(f, &info);
    info.display_name = "脸.bmp";
    matchesOther = gtk_file_filter_filter(f, &info);
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    return true;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(matchesUpper);
  EXPECT_FALSE(matchesOther);
}

// Every label inside a widget, the toolkit's own children included.
void CollectLabels(GtkWidget* w, std::vector<std::string>* out) {
  // Walks down depth first and keeps the displayed text, without mnemonic underscores.
  if (GTK_IS_LABEL(w)) out->push_back(gtk_label_get_text(GTK_LABEL(w)));
  if (GTK_IS_CONTAINER(w))
    gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* c, gpointer d) { CollectLabels(c, static_cast<std::vector<std::string>*>(d)); }, out);
}

// The program's language reaches the toolkit's own words (the places list), and the folder
// chooser opens centred over its owner, also where no window manager places it. The screen is
// left in folder-chooser.png to be looked at.
TEST_F(CommonDialogs, TheFolderChooserSpeaksTheProgramsLanguageCentredOverItsOwner) {
  if (!std::filesystem::exists("/usr/share/locale/zh_CN/LC_MESSAGES/gtk30.mo")) GTEST_SKIP() << "no Chinese GTK texts";
  // Set before the dialog is built, since its labels take their words while they are created.
  SetThreadUILanguage(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  Recorder& rec = NewRecorder();
  // The centre is ((300 + 900) / 2, (150 + 650) / 2) = (600, 400), the point the checks at the end
  // use.
  const HWND owner = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{300, 150, 900, 650});
  static std::vector<std::string> labels;
  static GdkRectangle placed;
  static int ticks = 0;
  static DisplayTest* test = nullptr;
  test = this;
  ticks = 0;
  labels.clear();
  AnswerWhenShown(GTK_TYPE_DIALOG, [](GtkDialog* d) {
    // The place asked for is taken once the window is mapped; the places fill in on the way.
    if (++ticks < 10) return false;
    labels.clear();
    CollectLabels(GTK_WIDGET(d), &labels);
    // The extents include the window manager's frame and are in screen coordinates; the 40 pixels
    // allowed below leave room for such a frame.
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(d)), &placed);
    test->Screen().SavePng(L"folder-chooser.png");
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    return true;
  });
  FileDialogRequest request;
  request.folder = true;
  std::wstring chosen;
  EXPECT_FALSE(Dialogs().ChooseFile(owner, request, &chosen));
  EXPECT_NE(std::find(labels.begin(), labels.end(), "其他位置"), labels.end()) << "the places list is not in Chinese";
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "Other Locations"), labels.end());
  EXPECT_NEAR(placed.x + placed.width / 2, 600, 40);
  EXPECT_NEAR(placed.y + placed.height / 2, 400, 40);
  DestroyWindow(owner);
}

TEST_F(CommonDialogs, AChooserWhoseOwnerGoesEndsAsCancelled) {
  Recorder& rec = NewRecorder();
  static HWND owner = nullptr;
  owner = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{50, 50, 250, 150});
  CFileDialog dlg(TRUE, nullptr, nullptr, 0, nullptr, CWnd::FromHandle(owner));
  // No response is sent to the dialog. Destroying the owner alone must end the modal call,
  // otherwise the test would hang here.
  AnswerWhenShown(GTK_TYPE_DIALOG, [](GtkDialog*) {
    DestroyWindow(owner);
    return true;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(IsWindow(owner));
}

TEST_F(CommonDialogs, TheColourChooserStartsFromTheGivenColourAndReturnsTheChosenOne) {
  CColorDialog dlg(RGB(10, 20, 30), CC_FULLOPEN);
  static GdkRGBA initial{};
  AnswerWhenShown(GTK_TYPE_COLOR_CHOOSER_DIALOG, [](GtkDialog* d) {
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(d), &initial);
    // In bytes this is 0.2 * 255 = 51, 0.4 * 255 = 102 and 255, the colour expected from the
    // dialog.
    const GdkRGBA chosen{0.2, 0.4, 1.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(d), &chosen);
    gtk_dialog_response(d, GTK_RESPONSE_OK);
    return true;
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetColor(), RGB(51, 102, 255));
  EXPECT_NEAR(initial.red * 255, 10, 0.01);
  EXPECT_NEAR(initial.green * 255, 20, 0.01);
  EXPECT_NEAR(initial.blue * 255, 30, 0.01);
}

TEST_F(CommonDialogs, ShellExecuteHandsAddressesAndDocumentsToXdgOpen) {
  // A stand-in xdg-open first on the path writes down what it was given.
  const auto dir = Scratch("kalyra_open_");
  const auto log = dir / "opened.txt";
  {
    // The inner block closes the script before it is run; an executable still open for writing
    // cannot be started.
    std::ofstream s(dir / "xdg-open");
    s << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
  }
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  std::ofstream(dir / "Readme.TXT") << "x";
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  const std::wstring document = platform::Utf8ToWide(dir.string()) + L"\\readme.txt";
  // ShellExecute reports success with a value above 32; it says only that the start worked, not
  // that the program has finished.
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(
                ShellExecute(nullptr, L"open", L"http://127.0.0.1:9/页面?a=1", nullptr, nullptr, SW_SHOWNORMAL)),
            32u);
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(ShellExecute(nullptr, L"open", document.c_str(), nullptr, nullptr, 1)),
            32u);
  std::string lines;
  EXPECT_TRUE(RunUntil([&] {
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    lines = ss.str();
    // Two complete lines mean both children have written. Until the file exists the text is empty
    // and the count is 0.
    return std::count(lines.begin(), lines.end(), '\n') == 2;
  }));
  setenv("PATH", oldPath.c_str(), 1);
  // Each child runs on its own: the order of the two lines is not fixed.
  EXPECT_NE(lines.find("http://127.0.0.1:9/页面?a=1\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find((dir / "Readme.TXT").string() + "\n"), std::string::npos) << lines;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace display
