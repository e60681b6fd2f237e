// Feeds arbitrary bytes to the reply-header parsers, the chunked-body decoder and the URL
// splitters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/net/HttpGet.h"
#include "platform/core/CodePage.h"
#include "platform/net/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The downloader's headers are at most 1024 bytes and zero-terminated.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string header = text.substr(0, 1024);
  header.resize(std::char_traits<char>::length(header.c_str()));
  HttpReplyHeader parsed;
  CHttpGet::ParseHeader(header.c_str(), parsed);
  CHttpGet::GetContentLength(header.c_str());

  platform::net::HeaderValue(text, "Content-Length");
  std::string decoded;
  platform::net::DecodeChunked(text, &decoded);
  platform::net::UrlParts parts;
  platform::net::SplitHttpUrl(text, &parts);
  CString host, path, file;
  SplitUrl(CString(platform::GbkToWide(text)), host, path, file);
  return 0;
}
