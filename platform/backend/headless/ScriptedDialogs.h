// Scripted answers for the common dialogs, message boxes and the shell in headless tests, and a
// record of what was asked.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include "platform/mfc/App.h"

namespace platform::headless {

class ScriptedDialogs : public CommonDialogProvider {
 public:
  // Installs itself as the provider of the common dialogs and message boxes.
  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The next file dialog answers with this path (nullopt: the user cancels).
  void AnswerFile(std::optional<std::wstring> path) { files_.push_back(std::move(path)); }
  void AnswerColor(std::optional<COLORREF> color) { colors_.push_back(color); }
  // The next message box answers at once with this button; without one it is shown as a dialog.
  void AnswerMessageBox(int id) { boxes_.push_back(id); }

  std::vector<FileDialogRequest> fileRequests;
  std::vector<ColorDialogRequest> colorRequests;
  std::vector<HWND> chooserOwners;  // of the file and colour requests, in order
  std::vector<std::wstring> messageBoxTexts;
  std::vector<std::pair<std::wstring, std::wstring>> opened;  // (verb, target)
  std::vector<std::pair<HWND, std::wstring>> navigated;

  bool ChooseFile(HWND owner, const FileDialogRequest& request, std::wstring* path) override;
  bool ChooseColor(HWND owner, const ColorDialogRequest& request, COLORREF* color) override;
  bool Open(const std::wstring& verb, const std::wstring& target) override;
  void Navigate(HWND host, const std::wstring& url) override { navigated.emplace_back(host, url); }

 private:
  std::deque<std::optional<std::wstring>> files_;
  std::deque<std::optional<COLORREF>> colors_;
  std::deque<int> boxes_;
};

}  // namespace platform::headless
