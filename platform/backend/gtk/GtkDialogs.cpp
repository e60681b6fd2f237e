/*
 * Answers the kit's requests for file, folder and colour dialogs with GTK widgets, hands documents
 * and addresses to the desktop's handler, and passes page requests on to the hosted web views.
 * Both dialogs take the same path: build the GTK dialog over the owner's top-level window, hold a
 * reference, wait in a nested loop of the kit until a response or destruction, read the widget,
 * then destroy it. The constructor registers the object as dialog provider and hooks the web views
 * into the desktop, so the desktop must outlive it; the destructor undoes both.
 */
#include "platform/backend/gtk/GtkDialogs.h"
#include <gtk/gtk.h>
#include <spawn.h>
#include <cmath>
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/Mapping.h"
#include "platform/backend/gtk/WebViews.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

// POSIX leaves this declaration to the program; the spawned handler gets the same environment as
// the program.
extern char** environ;

namespace platform::gtk {
namespace {
// Shared between RunModal's stack frame and the signal handlers. The response starts as cancel, so
// a dialog destroyed before any response reads as cancelled.
struct Answer {
  bool done = false;
  int response = GTK_RESPONSE_CANCEL;
};

void OnResponse(GtkDialog*, gint id, gpointer data) {
  auto* a = static_cast<Answer*>(data);
  a->response = id;
  a->done = true;
}

// A dialog that goes with its owner's window counts as cancelled.
void OnGone(GtkWidget*, gpointer data) { static_cast<Answer*>(data)->done = true; }

// Runs a GTK dialog modally over its owner on the kit's own nested loop, so that the program's
// timers and posted calls keep running meanwhile.
int RunModal(GtkWidget* dialog, HWND owner) {
  Answer answer;
  // The handlers point at the local answer, so they must be gone before this function returns;
  // ChooseFile also runs the same dialog repeatedly and connects afresh each time.
  const gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &answer);
  const gulong gone = g_signal_connect(dialog, "destroy", G_CALLBACK(OnGone), &answer);
  const HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // An owner that was already disabled is left alone here and below, so a dialog opened under
  // another modal state does not enable it too early.
  const bool disable = top && IsWindowEnabled(top);
  if (disable) EnableWindow(top, FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_widget_show(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  platform::win::RunNestedLoop([&] { return answer.done; });
  // Destruction during the loop already drops the handlers, hence the check. The dialog pointer
  // itself stays valid only because the callers hold a reference.
  for (gulong h : {handler, gone})
    if (g_signal_handler_is_connected(dialog, h)) g_signal_handler_disconnect(dialog, h);
  // The owner may have been destroyed while the nested loop ran.
  if (disable && IsWindow(top)) EnableWindow(top, TRUE);
  return answer.done ? answer.response : GTK_RESPONSE_CANCEL;
}

// The owner may be a child control, but only top-level windows have a GTK window, so its root is
// looked up. Null gives a dialog without a parent.
GtkWindow* OwnerWindow(GtkDesktop& desktop, HWND owner) {
  GtkWidget* w = owner ? desktop.WindowOf(GetAncestor(owner, GA_ROOT)) : nullptr;
  return w ? GTK_WINDOW(w) : nullptr;
}

// GLib has collected the exit status by the time this runs; only the pid remains to be closed.
void ReapChild(GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }
}  // namespace

GtkDialogs::GtkDialogs(GtkDesktop& desktop) : desktop_(desktop), views_(std::make_unique<WebViews>(desktop)) {
  AfxSetCommonDialogProvider(this);
  // The desktop holds one function for each of these hooks, so setting them replaces what was
  // there. Both capture this object, which is why the destructor clears them before the views go.
  desktop_.SetBeforeWait([this] { views_->Follow(); });
  desktop_.SetTopLevelGone([this](HWND top) { views_->TopLevelGone(top); });
}

GtkDialogs::~GtkDialogs() {
  // A provider installed later by someone else stays in place.
  if (AfxGetCommonDialogProvider() == this) AfxSetCommonDialogProvider(nullptr);
  desktop_.SetBeforeWait(nullptr);
  desktop_.SetTopLevelGone(nullptr);
}

// The chooser widget sits in a plain dialog: the stock file chooser dialog holds back a
// programmatic or early answer until its own checks finish, and asks about overwriting in its own
// words; here the answer is taken as given and the overwrite question is the program's own.
bool GtkDialogs::ChooseFile(HWND owner, const FileDialogRequest& request, std::wstring* path) {
  const bool open = request.open;
  const std::string title =
      !request.title.empty() ? platform::WideToUtf8(request.title) : request.folder ? "选择文件夹" : open ? "打开" : "另存为";
  GtkWidget* dialog = gtk_dialog_new_with_buttons(title.c_str(), OwnerWindow(desktop_, owner),
                                                  GTK_DIALOG_DESTROY_WITH_PARENT, "取消", GTK_RESPONSE_CANCEL,
                                                  request.folder ? "选择" : open ? "打开" : "保存", GTK_RESPONSE_ACCEPT,
                                                  nullptr);
  g_object_ref(dialog);  // kept until the answer is read, even when the owner's window goes first
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 720, 480);
  GtkWidget* widget = gtk_file_chooser_widget_new(request.folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : open         ? GTK_FILE_CHOOSER_ACTION_OPEN
                                                                 : GTK_FILE_CHOOSER_ACTION_SAVE);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), widget, TRUE, TRUE, 0);
  // Activating a file in the list gives the same answer as the accept button, so it passes through
  // the same checks below.
  g_signal_connect_swapped(widget, "file-activated", G_CALLBACK(+[](GtkDialog* d) {
                             gtk_dialog_response(d, GTK_RESPONSE_ACCEPT);
                           }), dialog);
  gtk_widget_show(widget);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
  // The answer is read as a file name, which only local files have.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const auto& [text, patterns] : request.filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, platform::WideToUtf8(text).c_str());
    for (const std::wstring& p : SplitPatterns(patterns)) gtk_file_filter_add_pattern(f, CaseInsensitivePattern(p).c_str());
    gtk_file_chooser_add_filter(chooser, f);
  }
  // Centred on the program, also where no window manager places it.
  gtk_window_set_position(GTK_WINDOW(dialog), owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // Stays false until a start folder has been accepted by the chooser; the fallback below depends
  // on it.
  bool placed = false;
  if (request.folder && !request.fileName.empty()) {
    const std::string native = platform::NativePath(request.fileName);
    if (g_file_test(native.c_str(), G_FILE_TEST_IS_DIR))
      placed = gtk_file_chooser_set_current_folder(chooser, native.c_str());
  } else if (!request.fileName.empty()) {
    const std::string native = platform::NativePath(request.fileName);
    gchar* dir = g_path_get_dirname(native.c_str());
    gchar* base = g_path_get_basename(native.c_str());
    // A bare name such as "a.png" has the directory part ".", so no folder is set from it and the
    // fallback picks one, while a save dialog still suggests "a.png".
    if (std::string(dir) != "." && g_file_test(dir, G_FILE_TEST_IS_DIR))
      placed = gtk_file_chooser_set_current_folder(chooser, dir);
    if (open) {
      if (g_file_test(native.c_str(), G_FILE_TEST_EXISTS)) gtk_file_chooser_set_filename(chooser, native.c_str());
    } else {
      gtk_file_chooser_set_current_name(chooser, base);
    }
    g_free(dir);
    g_free(base);
  }
  // Not the recently used list, which is empty on a new desktop.
  if (!placed) {
    // The pictures folder can be null when the user has none configured.
    const std::string start = ChooserStartFolder(lastFolder_, g_get_user_special_dir(G_USER_DIRECTORY_PICTURES),
                                                 g_get_home_dir());
    if (!start.empty()) gtk_file_chooser_set_current_folder(chooser, start.c_str());
  }
  bool chosen = false;
  // Each "continue" below rejects the answer and runs the same dialog again, keeping its folder
  // and filters. Any response but accept leaves the loop with the path untouched.
  while (RunModal(dialog, owner) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    if (!name) continue;  // nothing chosen yet: the chooser stays
    const std::string native = name;
    g_free(name);
    if (request.folder) {
      if (!g_file_test(native.c_str(), G_FILE_TEST_IS_DIR)) continue;
      *path = platform::Utf8ToWide(native);
      chosen = !path->empty();
      lastFolder_ = native;
      break;
    }
    // Accepting a folder in a file dialog enters it instead of returning it.
    if (g_file_test(native.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, native.c_str());
      continue;
    }
    if (open && (request.flags & OFN_FILEMUSTEXIST) && !g_file_test(native.c_str(), G_FILE_TEST_EXISTS)) continue;
    if (!open && (request.flags & OFN_OVERWRITEPROMPT) && g_file_test(native.c_str(), G_FILE_TEST_EXISTS)) {
      // Hidden so that the question stands alone; if the answer is not yes, RunModal shows the
      // dialog again.
      gtk_widget_hide(dialog);
      const std::wstring question = L"“" + platform::Utf8ToWide(native) + L"”已存在。\n要替换它吗？";
      if (AfxMessageBoxIn(owner, question.c_str(), L"另存为", MB_YESNO | MB_ICONWARNING) != IDYES) continue;
    }
    *path = platform::Utf8ToWide(native);
    chosen = !path->empty();
    gchar* folder = g_path_get_dirname(native.c_str());
    // Remembered for the next dialog whose request does not lead to a folder.
    lastFolder_ = folder;
    g_free(folder);
    break;
  }
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return chosen;
}

// Meant to be called repeatedly: a call that finds no open dialog, or finds the file not yet
// selected, returns false, and a later call answers once the selection matches. Save and folder
// choosers are passed over.
bool GtkDialogs::AnswerShownFileChooser(const std::wstring& path, const std::function<void()>& beforeAnswer) {
  GtkDialog* dialog = nullptr;
  GtkFileChooser* chooser = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l && !chooser; l = l->next) {
    // Unmapped dialogs are skipped, and the chooser must sit directly in the content area, as
    // ChooseFile packs it.
    if (!GTK_IS_DIALOG(l->data) || !gtk_widget_get_mapped(GTK_WIDGET(l->data))) continue;
    GList* kids = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(l->data))));
    for (GList* k = kids; k; k = k->next)
      if (GTK_IS_FILE_CHOOSER(k->data) &&
          gtk_file_chooser_get_action(GTK_FILE_CHOOSER(k->data)) == GTK_FILE_CHOOSER_ACTION_OPEN) {
        dialog = GTK_DIALOG(l->data);
        chooser = GTK_FILE_CHOOSER(k->data);
      }
    g_list_free(kids);
  }
  g_list_free(all);
  if (!chooser) return false;
  const std::string native = platform::NativePath(path);
  gchar* current = gtk_file_chooser_get_filename(chooser);
  const bool selected = current && native == current;
  g_free(current);
  if (!selected) {
    // The folder loads in the background; the selection shows once it has.
    gtk_file_chooser_set_filename(chooser, native.c_str());
    return false;
  }
  if (beforeAnswer) beforeAnswer();
  // The response handler runs within this call and marks the answer done; RunModal's loop then
  // ends and ChooseFile reads the selection.
  gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  return true;
}

bool GtkDialogs::ChooseColor(HWND owner, const ColorDialogRequest& request, COLORREF* color) {
  GtkWidget* dialog = gtk_color_chooser_dialog_new("颜色", OwnerWindow(desktop_, owner));
  g_object_ref(dialog);
  GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog);
  gtk_color_chooser_set_use_alpha(chooser, FALSE);
  // GTK takes channels as 0..1 and COLORREF holds bytes: 128 becomes about 0.502, and the rounding
  // below brings it back to 128.
  const GdkRGBA initial{GetRValue(request.initial) / 255.0, GetGValue(request.initial) / 255.0,
                        GetBValue(request.initial) / 255.0, 1.0};
  gtk_color_chooser_set_rgba(chooser, &initial);
  if (request.flags & CC_FULLOPEN) g_object_set(dialog, "show-editor", TRUE, nullptr);
  bool chosen = false;
  // The stock colour dialog answers with OK, not the ACCEPT used by the file dialog. On any other
  // response the caller's colour is left as it was.
  if (RunModal(dialog, owner) == GTK_RESPONSE_OK) {
    GdkRGBA c;
    gtk_color_chooser_get_rgba(chooser, &c);
    auto byte = [](double v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    *color = RGB(byte(c.red), byte(c.green), byte(c.blue));
    chosen = true;
  }
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return chosen;
}

// Every verb opens the target with the desktop's handler.
bool GtkDialogs::Open(const std::wstring&, const std::wstring& target) {
  std::string arg = platform::WideToUtf8(target);
  // Text that WebAddress gives back unchanged goes out as it is; anything else is treated as a
  // file path.
  if (WebAddress(target) != arg) arg = platform::NativePath(target);  // a document in the program's form
  // The target is a single argument with no shell between, so spaces in it need no quoting.
  char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
  pid_t pid = 0;
  // True means that the launcher started, not that it managed to open the target.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // Without the watch the finished child would remain a zombie; it is collected when the GLib main
  // loop runs.
  g_child_watch_add(pid, ReapChild, nullptr);
  return true;
}

void GtkDialogs::Navigate(HWND host, const std::wstring& url) { views_->Navigate(host, url); }

bool GtkDialogs::WebViewsAvailable() { return WebViews::Available(); }

bool GtkDialogs::Page(HWND host, PageState* out) const { return views_->Page(host, out); }

}  // namespace platform::gtk
