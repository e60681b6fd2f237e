#include "kalyra/effects/WebTipInstall.h"

#include <sqlite3.h>

#include <string>

#include "foundation/storage/Database.h"
#include "foundation/storage/PackageExtraction.h"
#include "kalyra/app/WebTipWorker.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {

// Copies every file below `from` into the same place below `to`, overwriting; false when one failed.
bool CopyTreeOver(const std::wstring& from, const std::wstring& to) {
  bool ok = true;
  for (const platform::DirEntry& e : platform::ListDirectory(from.c_str())) {
    const std::wstring source = from + L"\\" + e.name;
    const std::wstring target = to + L"\\" + e.name;
    if (e.isDirectory) {
      if (!FolderExists(target.c_str()) && !platform::CreateDirectories(target.c_str())) {
        ok = false;
        continue;
      }
      ok = CopyTreeOver(source, target) && ok;
    } else if (!CopyFile(source.c_str(), target.c_str(), FALSE)) {
      ok = false;
    }
  }
  return ok;
}

CString FirstLine(const std::vector<std::uint8_t>& bytes) {
  std::string line(bytes.begin(), bytes.end());
  const size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  return CString(platform::GbkToWide(line));
}

void RunBound(SQLite::CADODatabase& db, const wchar_t* sql, const std::string& value) {
  sqlite3_stmt* statement = db.Compile(sql);
  sqlite3_bind_text(statement, 1, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(statement);
  std::string text = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db.Handle());
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw SQLite::CADOException(rc, text.data(), false);
}

}  // namespace

void RecordWebTipEdition(SQLite::CADODatabase& db, const CString& edition) {
  db.Execute(L"Create  Table IF NOT EXISTS advertise ([edition] nvarchar(25));");
  bool empty = true;
  {
    SQLite::CADORecordSet rows = db.Query(L"select edition from advertise;");
    empty = rows.IsEof();
  }
  const std::string value = platform::WideToUtf8(edition.str());
  // An empty table would never hold the edition, and the same package would come at every start.
  RunBound(db, empty ? L"Insert into advertise (edition) Values (?);" : L"Update advertise set edition = ?;", value);
}

WebTipInstallReport InstallPendingWebTip(const CString& folder, SQLite::CADODatabase& db) {
  WebTipInstallReport report;
  const std::wstring dir = folder.str();
  const std::wstring editionPath = dir + L"\\ZRWebTip.log";
  const std::wstring packagePath = dir + L"\\ZRWebTip.zip";
  const std::wstring unpackFolder = dir + L"\\ZRWebTip_bak";
  if (!PathFileExists(editionPath.c_str())) return report;
  // From here on the edition file goes, whatever happens: a package installs at most once.
  struct DropEdition {
    const std::wstring& path;
    ~DropEdition() { DeleteFile(path.c_str()); }
  } dropEdition{editionPath};
  // An edition is a short line; anything else is not the worker's file.
  const auto bytes = platform::ReadFileBytes(editionPath.c_str(), 4096);
  if (!bytes) {
    report.result = WebTipInstallResult::BadEdition;
    return report;
  }
  report.edition = FirstLine(*bytes);
  if (!PathFileExists(packagePath.c_str())) {
    report.result = WebTipInstallResult::PackageMissing;
    return report;
  }
  if (!IsWebTipEdition(report.edition)) {
    report.result = WebTipInstallResult::BadEdition;
    return report;
  }
  DeleteDirectoryTree(unpackFolder.c_str());
  ZipExtractor extractor;
  const bool unpacked = extractor.ExtractAll(packagePath.c_str(), (unpackFolder + L"\\").c_str());
  const bool copied = unpacked && CopyTreeOver(unpackFolder, dir);
  DeleteDirectoryTree(unpackFolder.c_str());
  if (!unpacked) {
    report.result = WebTipInstallResult::UnpackFailed;
    return report;
  }
  if (!copied) {
    report.result = WebTipInstallResult::CopyFailed;
    return report;
  }
  try {
    RecordWebTipEdition(db, report.edition);
  } catch (const SQLite::CADOException& e) {
    report.result = WebTipInstallResult::DatabaseFailed;
    report.message = CString(platform::Utf8ToWide(e.errorMessage()));
    return report;
  }
  DeleteFile(packagePath.c_str());
  report.result = WebTipInstallResult::Installed;
  return report;
}
