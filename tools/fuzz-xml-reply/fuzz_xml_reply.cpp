// Feeds arbitrary replies (bytes of the system code page) to the XML reply reader.
#include <xercesc/util/PlatformUtils.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/net/XmlReply.h"
#include "platform/core/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Keeps the XML platform started so that each reply does not pay for a full start-up.
  static const bool started = [] {
    xercesc::XMLPlatformUtils::Initialize();
    return true;
  }();
  (void)started;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CString reply(platform::GbkToWide(bytes));
  CString text;
  GetXmlElementText(reply, L"ver", text);
  GetXmlElementText(reply, L"message", text);
  return 0;
}
