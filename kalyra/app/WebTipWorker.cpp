/*
 * Asks the web service whether its tip package has another edition than the local one, and if so
 * downloads the package and notes the edition in a file. UpdateWebTips does this in one pass:
 * local edition from the database, request, checks of the reply, download, edition file.
 * WebTipWorker runs that pass on its own thread with its own copy of the settings. The thread and
 * its owner share cancel_, which is handed to both network calls.
 */
#include "kalyra/app/WebTipWorker.h"

#include <cwctype>
#include <string>

#include "foundation/net/HttpGet.h"
#include "foundation/net/HttpRequest.h"
#include "foundation/net/XmlReply.h"
#include "foundation/storage/Database.h"
#include "foundation/util/TextConversions.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {
constexpr int kMaxEditionLength = 16;

// The host and port of an http address, lower case, without the default port; empty when the
// address is not http.
std::wstring HttpAuthority(const CString& url) {
  std::wstring s = url.str();
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  const std::wstring scheme = L"http://";
  if (s.compare(0, scheme.size(), scheme) != 0) return {};
  // A backslash ends the authority too, since some address parsers read it as a slash.
  const size_t end = s.find_first_of(L"/?#\\", scheme.size());
  std::wstring authority = s.substr(scheme.size(), end == std::wstring::npos ? std::wstring::npos : end - scheme.size());
  // The length test keeps size() - 3 from wrapping around. "host:80" becomes "host", while
  // "host:8080" keeps its port.
  if (authority.size() > 3 && authority.compare(authority.size() - 3, 3, L":80") == 0) authority.resize(authority.size() - 3);
  return authority;
}

// The local edition, after making the table and its first row when they are missing.
bool ReadLocalEdition(const WebTipSettings& settings, CString& edition) {
  SQLite::CADODatabase db;
  try {
    if (db.Open(settings.databasePath, L"") != 0) return false;
    // The key has to be set before the first statement, as an encrypted database cannot be read
    // without it.
    if (!settings.databaseKey.IsEmpty() && db.SetKey(settings.databaseKey) != 0) return false;
    db.Execute(L"Create  Table IF NOT EXISTS advertise ([edition] nvarchar(25));");
    bool empty = false;
    {
      // The record set ends with this block, so the query is closed before the insert below uses
      // the same connection. Only the first row counts.
      SQLite::CADORecordSet rows = db.Query(L"select edition from advertise;");
      empty = rows.IsEof();
      if (!empty) rows.GetStringField(0, edition, CString(L""));
    }
    if (empty) {
      db.Execute(L"Insert into advertise (edition) Values ('1.1');");
      // Matches the row just inserted, so the first run already sends the edition that later runs
      // will read.
      edition = L"1.1";
    }
  } catch (const SQLite::CADOException&) {
    return false;
  }
  return true;
}
}  // namespace

WebTipSettings DefaultWebTipSettings(const CString& databaseKey) {
  const CString folder = GetAppDirectory();
  WebTipSettings s;
  s.databasePath = folder + L"\\RarEruver.db";
  s.databaseKey = databaseKey;
  s.serviceUrl = ServerApiUrl;
  s.packagePath = folder + L"\\ZRWebTip.zip";
  s.editionPath = folder + L"\\ZRWebTip.log";
  return s;
}

CString WebTipRequestBody(const CString& edition) {
  const wchar_t* indent = L"\t\t\t\t\t   ";
  CString body = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  body += indent;
  body += L"<Root>";
  body += indent;
  body += L"<action>ad</action>";
  body += indent;
  body += L"<adver><![CDATA[";
  body += edition;
  body += L"]]></adver>";
  body += indent;
  body += L"</Root>";
  return body;
}

// Tests length and characters, not structure: "2.0.13" passes, "1.1b" and an empty text do not.
bool IsWebTipEdition(const CString& edition) {
  const std::wstring& s = edition.str();
  if (s.empty() || s.size() > static_cast<size_t>(kMaxEditionLength)) return false;
  for (wchar_t c : s)
    if (c != L'.' && (c < L'0' || c > L'9')) return false;
  return true;
}

bool IsServiceHostUrl(const CString& url, const CString& serviceUrl) {
  // The port is part of the comparison, so the same host on another port is refused. If the
  // service address is not http its authority is empty and no address matches.
  const std::wstring host = HttpAuthority(url);
  // "user@host" would reach another host than the one the text starts with.
  return !host.empty() && host.find(L'@') == std::wstring::npos && host == HttpAuthority(serviceUrl);
}

WebTipOutcome UpdateWebTips(const WebTipSettings& settings, const std::atomic<bool>* cancel) {
  CString edition;
  if (!ReadLocalEdition(settings, edition)) return WebTipOutcome::DatabaseFailed;
  CString reply;
  if (HttpRequest(settings.serviceUrl, reply, L"POST", WebTipRequestBody(edition), settings.timeout, cancel) == 0 ||
      reply.IsEmpty())
    return WebTipOutcome::RequestFailed;
  CString newEdition;
  const bool hasEdition = GetXmlElementText(reply, L"ver", newEdition) != 0;
  // Editions are compared as text, not by order: "1.1" and "1.10" differ, and a lower number also
  // leads to a download. An equal edition ends here, before an address is required.
  if (hasEdition && newEdition == edition) return WebTipOutcome::Current;
  CString url;
  if (GetXmlElementText(reply, L"url", url) == 0 || url.IsEmpty()) return WebTipOutcome::NoPackage;
  // The edition goes to a file the pop-up records, the package is unpacked next to the program:
  // neither is taken from a reply that does not look like the service's own.
  if (!hasEdition || !IsWebTipEdition(newEdition)) return WebTipOutcome::BadEdition;
  if (!IsServiceHostUrl(url, settings.serviceUrl)) return WebTipOutcome::ForeignHost;
  if (DownloadToFile(url, settings.packagePath, settings.downloadParts, settings.downloadRate, cancel) == 0)
    return WebTipOutcome::DownloadFailed;
  const std::string line = platform::WideToGbk(newEdition.str()) + "\r\n";
  // Written last, so the file names an edition only after its download succeeded. The database row
  // is left as it was, and a later run compares with it again until the new edition is stored
  // there.
  if (!platform::WriteFileBytes(settings.editionPath, line.data(), line.size())) return WebTipOutcome::EditionNotWritten;
  return WebTipOutcome::Downloaded;
}

// The thread uses cancel_ of this object, so it must have ended before the members go; destroying
// a std::thread that is still joinable would also end the program.
WebTipWorker::~WebTipWorker() { Stop(); }

void WebTipWorker::Start(WebTipSettings settings) {
  // started_ is not reset, so an object runs one update at most, even after Join. The outcome of
  // that update is dropped.
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this, settings = std::move(settings)] { UpdateWebTips(settings, &cancel_); });
}

void WebTipWorker::Stop() {
  // Sets the flag before waiting; the other way round the wait would last until the update ended
  // by itself.
  cancel_ = true;
  Join();
}

void WebTipWorker::Join() {
  // Not joinable before Start or after an earlier join, so Join and Stop can be called again.
  if (thread_.joinable()) thread_.join();
}
