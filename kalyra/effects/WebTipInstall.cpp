/*
 * Installs a pending web-tip package in a fixed order: read the edition, check the entry names,
 * unpack into a side folder, copy over the program folder, record the edition. The first step to
 * fail ends the run with its own result. Once found, the edition file is deleted on every path,
 * while the package is deleted only after a full install or when it holds a foreign entry.
 */
#include "kalyra/effects/WebTipInstall.h"

#include <sqlite3.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "foundation/storage/Database.h"
#include "foundation/storage/PackageExtraction.h"
#include "kalyra/app/WebTipWorker.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {

// Compares whole strings without regard to case, as Windows file names do. The size test must come
// first, since std::equal walks the length of a and would run past a shorter b.
bool SameText(const std::wstring& a, const wchar_t* b) {
  const std::wstring other(b);
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Copies every file below `from` into the same place below `to`, overwriting; false when one failed.
bool CopyTreeOver(const std::wstring& from, const std::wstring& to) {
  bool ok = true;
  for (const platform::DirEntry& e : platform::ListDirectory(from.c_str())) {
    const std::wstring source = from + L"\\" + e.name;
    const std::wstring target = to + L"\\" + e.name;
    if (e.isDirectory) {
      if (!FolderExists(target.c_str()) && !platform::CreateDirectories(target.c_str())) {
        ok = false;
        // Skips the whole subtree, which has nowhere to go; its siblings are still copied.
        continue;
      }
      // The call stands before ok so that it runs even after an earlier failure; the other way
      // round, && would skip the remaining folders.
      ok = CopyTreeOver(source, target) && ok;
    } else if (!CopyFile(source.c_str(), target.c_str(), FALSE)) {
      ok = false;
    }
  }
  return ok;
}

// As the reader decides when it unpacks.
bool IsFolderEntry(const ZipEntryInfo& e) {
  const size_t n = std::wcslen(e.name);
  // A name that ends in a slash but carries data counts as a file, so its extension gets checked
  // too.
  return (e.attributes & kZipAttrDirectory) || (n > 0 && (e.name[n - 1] == L'/' || e.name[n - 1] == L'\\') &&
                                                 e.uncompressedSize == 0);
}

enum class PackageEntries { Unreadable, Foreign, TipPagesOnly };

PackageEntries CheckPackageEntries(const std::wstring& packagePath) {
  ZipHandle* zip = ZipOpenFile(packagePath.c_str(), nullptr);
  if (!zip) return PackageEntries::Unreadable;
  ZipEntryInfo entry{};
  PackageEntries result = PackageEntries::TipPagesOnly;
  // Asking for entry -1 returns the number of entries in entry.index.
  const int count = ZipGetEntry(zip, -1, &entry) == kZipOk ? entry.index : -1;
  if (count < 0) result = PackageEntries::Unreadable;
  for (int i = 0; i < count && result == PackageEntries::TipPagesOnly; ++i) {
    if (ZipGetEntry(zip, i, &entry) != kZipOk) result = PackageEntries::Unreadable;
    else if (!IsWebTipPackageEntry(CString(entry.name), IsFolderEntry(entry)))
      result = PackageEntries::Foreign;
  }
  ZipClose(zip);
  return result;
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
  // The message is copied before sqlite3_finalize, which may change the connection's error text.
  // Only SQLITE_DONE counts as success, so a statement that returns a row would throw here.
  std::string text = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db.Handle());
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) throw SQLite::CADOException(rc, text.data(), false);
}

}  // namespace

bool IsWebTipPackageEntry(const CString& name, bool isDirectory) {
  std::vector<std::wstring> steps;
  std::wstring step;
  // The added slash closes the last step, and empty steps are dropped: "ZRWebTip//a.png" gives
  // "ZRWebTip" and "a.png".
  for (const wchar_t c : name.str() + L"/") {
    if (c != L'/' && c != L'\\') {
      step += c;
    } else if (!step.empty()) {
      steps.push_back(std::move(step));
      // A moved-from string has no specified content, so it is cleared before being filled again.
      step.clear();
    }
  }
  if (steps.empty() || !SameText(steps[0], L"ZRWebTip")) return false;
  // A name such as "ZRWebTip/../x.png" begins in the right folder but leads out of it.
  for (const std::wstring& s : steps)
    if (s == L"." || s == L"..") return false;
  // Only what a page shows: no library, program or script lands in the program's reach.
  if (isDirectory) return true;
  if (steps.size() < 2) return false;
  const std::wstring& file = steps.back();
  // The last dot decides, so "page.html.exe" is judged as "exe" and refused; a bare ".html" is
  // refused as well.
  const size_t dot = file.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return false;
  const std::wstring extension = file.substr(dot + 1);
  static const wchar_t* const kPageFiles[] = {L"html", L"htm", L"css", L"png", L"jpg",
                                              L"jpeg", L"gif", L"bmp", L"ico", L"webp"};
  for (const wchar_t* allowed : kPageFiles)
    if (SameText(extension, allowed)) return true;
  return false;
}

void RecordWebTipEdition(SQLite::CADODatabase& db, const CString& edition) {
  db.Execute(L"Create  Table IF NOT EXISTS advertise ([edition] nvarchar(25));");
  bool empty = true;
  {
    // The inner block destroys the record set before the table is written.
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
    // Refers to editionPath, which is declared earlier and so outlives this object.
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
  // Tested before the edition's form, so a malformed edition without a package is reported as
  // PackageMissing.
  if (!PathFileExists(packagePath.c_str())) {
    report.result = WebTipInstallResult::PackageMissing;
    return report;
  }
  if (!IsWebTipEdition(report.edition)) {
    report.result = WebTipInstallResult::BadEdition;
    return report;
  }
  switch (CheckPackageEntries(packagePath)) {
    case PackageEntries::Unreadable:
      report.result = WebTipInstallResult::UnpackFailed;
      return report;
    case PackageEntries::Foreign:
      // Nothing of it is ever laid over the program folder, now or at a later opening.
      DeleteFile(packagePath.c_str());
      report.result = WebTipInstallResult::ForeignEntry;
      return report;
    case PackageEntries::TipPagesOnly:
      break;
  }
  // Files left from an interrupted run would otherwise be copied along, although the entry check
  // never saw them.
  DeleteDirectoryTree(unpackFolder.c_str());
  ZipExtractor extractor;
  const bool unpacked = extractor.ExtractAll(packagePath.c_str(), (unpackFolder + L"\\").c_str());
  const bool copied = unpacked && CopyTreeOver(unpackFolder, dir);
  // Runs before either result is examined, so the side folder is removed on failure too.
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
    // Recorded only once all files are in place, so a failed copy never leaves the new edition in
    // the table. If recording fails, the copied files and the package both stay.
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
