#include "kalyra/app/CKalyraApp.h"

#include <cwchar>

#include "foundation/storage/ConfigStore.h"
#include "foundation/storage/Database.h"
#include "foundation/util/TextConversions.h"
#include "kalyra/app/CKalyraDoc.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/app/FaceLandmarkObject.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/renderer/FaceBridge.h"
#include "kalyra/renderer/FaceLibraries.h"
#include "kalyra/ui/LanguageText.h"
#include "kalyra/ui/ProgramContext.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/Path.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Time.h"
#include "platform/win/Module.h"

CString AppFolderPath;
SQLite::CADODatabase* globalDatabase = nullptr;

namespace {
constexpr UINT kDocumentTemplateId = 128;

// Makes the main frame with the services the program handed the application object.
class MainFrameTemplate : public CSingleDocTemplate {
 public:
  explicit MainFrameTemplate(FrameServices* services)
      : CSingleDocTemplate(kDocumentTemplateId, RUNTIME_CLASS(CKalyraDoc), RUNTIME_CLASS(CMainFrame),
                           RUNTIME_CLASS(CKalyraView)),
        services_(services) {}
  CObject* CreateFrameObject() override { return services_ ? new CMainFrame(*services_) : new CMainFrame; }

 private:
  FrameServices* services_;
};
}  // namespace

CKalyraApp::CKalyraApp() : CWinApp(nullptr), databaseKey(ApplicationDatabaseKey()) {
  Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
}

CKalyraApp::~CKalyraApp() {
  if (globalDatabase && globalDatabase->IsOpen()) globalDatabase->Close();
  Gdiplus::GdiplusShutdown(gdiplusToken);
}

BOOL CKalyraApp::InitInstance() {
  if (m_appName.IsEmpty()) {
    // Without a name of its own the program goes by its file's name (message box captions).
    wchar_t modulePath[4096] = {};
    GetModuleFileName(nullptr, modulePath, 4096);
    const std::wstring path = modulePath;
    m_appName = CString(path.substr(path.find_last_of(L'\\') + 1).c_str());
  }
  CString languageType;
  ReadConfigValue(L"Language", L"Type", languageType, L"");
  LanguageType = static_cast<int>(std::wcstol(languageType, nullptr, 10));
  // Every text comes from the Simplified Chinese section, whatever the settings say.
  LanguageType = 0;
  // The toolkit's own dialogs (file choosers) speak the program's language, not the desktop's.
  SetThreadUILanguage(UiLanguageOf(LanguageType));

  if (!EnsureSingleInstance()) {
    AfxMessageBox(L"您已经打开了彩妆软件!", MB_OK);
    return FALSE;
  }

  // The folder of the program file with its backslash, taken as it stands (a "%" stays a "%").
  AppFolderPath = CString(platform::ProgramFolder().c_str());
  // Data files named without a folder ("lankor.dat") are found in the program folder.
  SetCurrentDirectory(AppFolderPath);
  // The skin goes into the context the windows are handed.
  if (context) {
    context->programFolder = AppFolderPath;
    context->languageType = LanguageType;
    CreateSkinPens(context->pens);
    LoadMainWndSkin(context->images, AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
    LoadDialogSkin(context->images, AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
    LoadCrosshairImage(context->images, AppFolderPath + L"\\Res Folder\\");
  }

  std::wstring missingLibrary;
  if (!FaceLibrariesInUse(&missingLibrary)) {
    startupProblems_ += CString((L"人脸库无法载入（" + missingLibrary + L"），自动定位脸部不可用。\n").c_str());
  } else if (!FaceEngineInit()) {
    startupProblems_ += L"人脸识别库无法启动（lankor.dat 或人脸库缺失、损坏），自动定位脸部不可用。\n";
  }
  INITCOMMONCONTROLSEX controls{8, 0xFF};
  InitCommonControlsEx(&controls);

  EnsureFirstRunDefaults(version);
  OpenSettingsDatabase();
  version.Format(L"%.1f", 3.1);
  WriteConfigValue(L"ShopInfo", L"Version", version);

  if (!AfxOleInit()) {
    AfxMessageBox(L"OLE 初始化失败。请确保 OLE 库是正确的版本。");
    return FALSE;
  }
  AfxEnableControlContainer();
  SetRegistryKey(L"应用程序向导生成的本地应用程序");
  LoadStdProfileSettings(4);
  AddDocTemplate(new MainFrameTemplate(frameServices));
  CCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  if (!ProcessShellCommand(commandLine)) return FALSE;

  // The open-photo wizard belongs to the intake layer; without it start-up goes on as after a cancel.
  if (frameServices) frameServices->RunOpenPhotoWizard();
  FaceLandmarkObject landmarkObject;
  LoadDefaultModel(landmarkObject);

  m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
  m_pMainWnd->UpdateWindow();

  SYSTEMTIME now{};
  GetLocalTime(&now);
  sameDayStart = RecordStartDate(now.wMonth, now.wDay);
  ReportStartupProblems();
  return TRUE;
}

int CKalyraApp::ExitInstance() { return CWinApp::ExitInstance(); }

BOOL CKalyraApp::EnsureSingleInstance() {
  instanceLock_ = std::make_unique<platform::SingleInstance>("Kalyra", instanceLockFolder);
  if (instanceLock_->Acquire()) {
    // A later start knocks from its own process; the window is raised on this one's UI thread.
    instanceLock_->OnActivate([] { platform::win::PostToUiThread([] { ActivateWindowWithProperty(kInstanceName); }); });
    return TRUE;
  }
  instanceLock_->NotifyRunning();
  instanceLock_.reset();
  return FALSE;
}

bool CKalyraApp::OpenSettingsDatabase() {
  if (!globalDatabase) globalDatabase = new SQLite::CADODatabase;
  if (globalDatabase->IsOpen()) return true;
  try {
    if (globalDatabase->Open(GetAppDirectory() + L"\\RarEruver.db", L"") != 0) return false;
    if (globalDatabase->SetKey(databaseKey) != 0) {
      globalDatabase->Close();
      return false;
    }
  } catch (const SQLite::CADOException&) {
    globalDatabase->Close();
    return false;
  }
  return true;
}

void CKalyraApp::LoadDefaultModel(FaceLandmarkObject& landmarkObject) {
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  CKalyraView* view = frame ? frame->view : nullptr;
  if (!view) return;
  CString problem;
  if (!GiveViewDefaultModel(*view, frame, landmarkObject, AppFolderPath, &problem))
    startupProblems_ += problem + L"\n程序以空白视图继续。\n";
}

CString CKalyraApp::GetLanguageText(const CString& key) {
  return ReadLanguageString(LanguageSection(LanguageType), key, L"");
}

CString CKalyraApp::ReadLanguageString(const CString& section, const CString& key, const CString& defaultText) {
  return ReadLanguageText(AppFolderPath, section, key, defaultText);
}

void CKalyraApp::ReportStartupProblems() {
  if (startupProblems_.IsEmpty()) return;
  AfxMessageBox(startupProblems_, MB_OK | MB_ICONWARNING);
  startupProblems_.Empty();
}

bool ActivateWindowWithProperty(const wchar_t* property) {
  for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::GetProp(h, property)) continue;
    if (::IsIconic(h)) ::ShowWindow(h, SW_RESTORE);
    ::SetForegroundWindow(h);
    ::SetForegroundWindow(::GetLastActivePopup(h));
    return true;
  }
  return false;
}
