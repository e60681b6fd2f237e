// Installing a web-tip package the web-tip worker left next to the program: the package
// "ZRWebTip.zip" is unpacked into "ZRWebTip_bak" and laid over the program folder (checked first:
// it may only bring the pages, pictures and styles of the "ZRWebTip" folder), and the edition from "ZRWebTip.log" is recorded in the table
// `advertise` so that the worker does not fetch the same package again.
#pragma once
#include "platform/core/CString.h"

namespace SQLite {
class CADODatabase;
}

enum class WebTipInstallResult {
  NoEditionFile,   // nothing pending
  PackageMissing,  // edition file without package: discarded
  BadEdition,      // the edition file does not hold an edition: discarded, package kept
  UnpackFailed,    // unreadable package or a name leaving the folder: nothing copied
  ForeignEntry,    // an entry a tip page does not use, or outside the tip folder: package dropped
  CopyFailed,      // the unpacked files could not all be laid over the program folder
  DatabaseFailed,  // files installed, edition not recorded; message says why
  Installed,
};

struct WebTipInstallReport {
  WebTipInstallResult result = WebTipInstallResult::NoEditionFile;
  CString edition;
  CString message;  // the database's error text for DatabaseFailed
};

// True for a zip entry name (as the reader reports it) a web-tip package may bring: a folder
// below "ZRWebTip", or a page, picture or style sheet in one.
bool IsWebTipPackageEntry(const CString& name, bool isDirectory);

// folder: the program folder without a trailing backslash. Never throws.
WebTipInstallReport InstallPendingWebTip(const CString& folder, SQLite::CADODatabase& db);

// Records the edition in `advertise` (made when missing; a row is added when it has none), the
// edition passed only as a bound value. Throws SQLite::CADOException.
void RecordWebTipEdition(SQLite::CADODatabase& db, const CString& edition);
