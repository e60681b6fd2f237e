// The web-tip update: once a day, after the preset thumbnails, the web service is asked for the
// newest edition of the web-tip pages; a newer one is downloaded next to the program with its
// edition file, which the web-tip pop-up installs later. It runs on a thread of its own with its
// own database connection and reports nothing.
#pragma once
#include <atomic>
#include <thread>

#include "platform/core/CString.h"

struct WebTipSettings {
  CString databasePath;  // the global database
  CString databaseKey;
  CString serviceUrl;    // the web service's address
  CString packagePath;   // "ZRWebTip.zip" in the program folder
  CString editionPath;   // "ZRWebTip.log" in the program folder
  int downloadParts = 1;
  int downloadRate = 50;
  int timeout = 3;  // seconds, for the request
};

// The program folder's files, the service address and the application's database key.
WebTipSettings DefaultWebTipSettings(const CString& databaseKey);

// The request the service expects, for the local edition.
CString WebTipRequestBody(const CString& edition);
// An edition the program records: 1 to 16 digits and dots.
bool IsWebTipEdition(const CString& edition);
// True when url is an http address on the same host and port as the service's.
bool IsServiceHostUrl(const CString& url, const CString& serviceUrl);

enum class WebTipOutcome {
  DatabaseFailed,   // no request was sent
  RequestFailed,    // network, status or empty reply
  Current,          // the service's edition is the local one
  NoPackage,        // no address in the reply
  BadEdition,       // the service's edition is missing or not digits and dots
  ForeignHost,      // the package address is not on the service's host
  DownloadFailed,
  EditionNotWritten,
  Downloaded,
};

// One update attempt (table `advertise` made and filled with "1.1" when missing). A set cancel
// flag ends the request to the service or the download soon, as a failure.
WebTipOutcome UpdateWebTips(const WebTipSettings& settings, const std::atomic<bool>* cancel = nullptr);

// The thread of one attempt. Closing the program must not wait for a slow download: Stop (and
// the destructor) cancel the attempt and wait for its thread.
class WebTipWorker {
 public:
  WebTipWorker() = default;
  ~WebTipWorker();
  WebTipWorker(const WebTipWorker&) = delete;
  WebTipWorker& operator=(const WebTipWorker&) = delete;

  // Starts an attempt unless one was started before (at most one per program run).
  void Start(WebTipSettings settings);
  bool Started() const { return started_; }
  // Waits for the attempt to end (a worker never started returns at once).
  void Join();
  // Cancels a running attempt and waits for it.
  void Stop();

 private:
  std::atomic<bool> cancel_{false};
  std::thread thread_;
  bool started_ = false;
};
