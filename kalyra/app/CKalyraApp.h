// The application object: brings the program up in a fixed order and keeps what the whole run
// shares (the program folder, the global database, the language type, whether today saw a start).
#pragma once
#include <memory>
#include <string>

#include "kalyra/app/Edition.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/App.h"

namespace platform {
class SingleInstance;
}
namespace SQLite {
class CADODatabase;
}
class FaceLandmarkObject;
class FrameServices;
struct ProgramContext;

class CKalyraApp : public CWinApp {
 public:
  CKalyraApp();
  ~CKalyraApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  // TRUE when no other instance runs; otherwise the running one is asked to come to the front.
  BOOL EnsureSingleInstance();
  // Opens and keys the global database; false when the database refused.
  bool OpenSettingsDatabase();
  // Gives the main frame's view the default model picture when it has no photo.
  void LoadDefaultModel(FaceLandmarkObject& landmarkObject);
  // The text of a key in the current language, empty when the key is missing.
  CString GetLanguageText(const CString& key);
  CString ReadLanguageString(const CString& section, const CString& key, const CString& defaultText);

  Gdiplus::GdiplusStartupInput gdiplusInput;
  UINT_PTR gdiplusToken = 0;
  CString databaseKey;
  CString version = L"1.0";
  int LanguageType = 0;  // 0 Simplified, 1 Traditional, 2 English: the section of the language file
  int sameDayStart = 0;
  // Whether the installed edition is the newest and the updater's key; the left bar is handed it.
  Edition edition;
  // Where the single-instance lock lives (empty: the user's runtime folder); tests point it elsewhere.
  std::string instanceLockFolder;
  // What the main frame asks of the layers above it; the program sets it before the frame is made
  // (null: nothing).
  FrameServices* frameServices = nullptr;
  // The context the program hands its windows; start-up gives it the program folder and the
  // language (null: nothing).
  ProgramContext* context = nullptr;

 private:
  void ReportStartupProblems();
  std::unique_ptr<platform::SingleInstance> instanceLock_;
  CString startupProblems_;  // what went wrong on the way up, shown once when the window is up
};

// The program folder with its trailing backslash; data paths append a suffix that starts with one.
extern CString AppFolderPath;
// The global database, open for the whole run once start-up opened it.
extern SQLite::CADODatabase* globalDatabase;

// The window property that marks the main window, and the name of the single-instance lock.
inline constexpr const wchar_t* kInstanceName = L"Kalyra";
// Brings the top-level window that carries the property to the front, restored when minimised.
// False when no window carries it.
bool ActivateWindowWithProperty(const wchar_t* property);
