#include "kalyra/bars/FeatureController.h"

#include "kalyra/app/CKalyraApp.h"

CString MaterialFolderOf(const wchar_t* name) { return AppFolderPath + L"\\Shangzhuang\\" + name; }
