/*
 * Stands in for the user at file, colour and message boxes: each request is recorded first, then
 * takes the next answer from the queue of its kind. The providers are installed for the lifetime
 * of the object, and the message box callback holds a pointer to it, so the destructor must take
 * them out.
 */
#include "platform/backend/headless/ScriptedDialogs.h"

namespace platform::headless {

ScriptedDialogs::ScriptedDialogs() {
  AfxSetCommonDialogProvider(this);
  AfxSetMessageBoxProvider([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
    messageBoxTexts.push_back(text);
    if (boxes_.empty()) return 0;
    const int id = boxes_.front();
    boxes_.pop_front();
    return id;
  });
}

ScriptedDialogs::~ScriptedDialogs() {
  AfxSetCommonDialogProvider(nullptr);
  AfxSetMessageBoxProvider(nullptr);
}

// An unscripted dialog counts as cancelled, so that a test never hangs on it.
bool ScriptedDialogs::ChooseFile(HWND owner, const FileDialogRequest& request, std::wstring* path) {
  fileRequests.push_back(request);
  chooserOwners.push_back(owner);
  if (files_.empty()) return false;
  auto answer = std::move(files_.front());
  files_.pop_front();
  // A scripted cancel uses up its place in the queue and leaves the caller's path untouched.
  if (!answer) return false;
  *path = *answer;
  return true;
}

bool ScriptedDialogs::ChooseColor(HWND owner, const ColorDialogRequest& request, COLORREF* color) {
  colorRequests.push_back(request);
  chooserOwners.push_back(owner);
  if (colors_.empty()) return false;
  auto answer = colors_.front();
  colors_.pop_front();
  if (!answer) return false;
  *color = *answer;
  return true;
}

bool ScriptedDialogs::Open(const std::wstring& verb, const std::wstring& target) {
  opened.emplace_back(verb, target);
  return true;
}

}  // namespace platform::headless
