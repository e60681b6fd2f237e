/*
 * Turns an XML reply into a DOM tree and reads element text out of it. Init starts the platform
 * and builds the parser, Parse fills the document, SelectElements stores a node list, SelectItem
 * makes one of its nodes current, and GetElementText searches below that node. A step whose
 * predecessor left nothing returns 0 or empty text, which lets GetXmlElementText chain them
 * without checking. The parser owns the document and its nodes, so Release drops those pointers
 * together with it.
 */
#include "foundation/net/XmlReply.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include <memory>
#include <mutex>
#include <string>

#include "foundation/util/PercentDecode.h"
#include "foundation/util/TextConversions.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

using namespace xercesc;

namespace {
// Start-up and clean-up of the XML platform are counted by the library but not thread-safe.
std::mutex g_platformLock;

// Fatal errors end the parse (the library's default handler throws them); the validation
// complaints of a reply without a grammar are ignored.
class ReplyErrorHandler : public HandlerBase {
 public:
  void error(const SAXParseException&) override {}
  void warning(const SAXParseException&) override {}
};
ReplyErrorHandler g_errorHandler;

// The DOM and its readers (text content, teardown) recurse once per level, so a reply nested
// thousands deep would overflow the stack after it parsed; counting as the elements arrive
// stops such a reply, and one with a flood of elements or of text (entities repeat their text
// wherever they are used), before its tree is built.
constexpr int kMaxDepth = 256;
constexpr long kMaxElements = 50000;
// 4 << 20 is 4194304 UTF-16 units, summed over the whole document and not per element.
constexpr XMLSize_t kMaxTextUnits = XMLSize_t{4} << 20;

// Not derived from a library exception, so it passes through the parser to the catch-all in Parse.
struct ReplyTooLarge {};

// Each callback counts first and hands on to the base class afterwards, so the node that breaks a
// limit is never added to the tree.
class BoundedDomParser : public XercesDOMParser {
 public:
  void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const prefix,
                    const RefVectorOf<XMLAttr>& attributes, const XMLSize_t attributeCount, const bool isEmpty,
                    const bool isRoot) override {
    // Depth 256 still passes and 257 throws. endElement lowers the depth again, while the element
    // count only grows.
    if (++depth_ > kMaxDepth || ++elements_ > kMaxElements) throw ReplyTooLarge();
    // An empty element ends inside this call, through endElement.
    XercesDOMParser::startElement(decl, urlId, prefix, attributes, attributeCount, isEmpty, isRoot);
  }
  void endElement(const XMLElementDecl& decl, const unsigned int urlId, const bool isRoot,
                  const XMLCh* const prefix) override {
    --depth_;
    XercesDOMParser::endElement(decl, urlId, isRoot, prefix);
  }
  void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdataSection) override {
    text_ += length;
    if (text_ > kMaxTextUnits) throw ReplyTooLarge();
    XercesDOMParser::docCharacters(chars, length, cdataSection);
  }
  // Resetting here lets one parser read several replies, even after a parse that was thrown out of
  // halfway with depth_ still raised.
  void startDocument() override {
    depth_ = 0;
    elements_ = 0;
    text_ = 0;
    XercesDOMParser::startDocument();
  }

 private:
  int depth_ = 0;
  long elements_ = 0;
  XMLSize_t text_ = 0;
};

// wchar_t can hold a whole code point here, while the parser wants UTF-16, so values from 0x10000
// up become two units: 0x1F600 gives 0xD83D and 0xDE00.
std::u16string ToXml(const CString& text) {
  std::u16string out;
  for (wchar_t c : text.str()) {
    const auto cp = static_cast<char32_t>(c);
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// The reverse of ToXml. Looking at text[1] stays within the text, since at worst it is the
// terminating zero; a surrogate without its partner is copied as it is. Null gives empty text.
std::wstring FromXml(const XMLCh* text) {
  std::wstring out;
  for (; text && *text; ++text) {
    char32_t c = *text;
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
      ++text;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}
}  // namespace

CXercesParseXml::~CXercesParseXml() {
  lists_.clear();
  Release();
}

// A second call while the parser exists changes nothing, so the platform's start count rises once
// per object until Release.
int CXercesParseXml::Init() {
  if (parser_) return 1;
  try {
    std::lock_guard<std::mutex> guard(g_platformLock);
    XMLPlatformUtils::Initialize("en_US");
    // Set only after a successful start, so that Release balances exactly that start with one
    // Terminate.
    platformStarted_ = true;
  } catch (const XMLException&) {
    return 0;
  }
  parser_ = new BoundedDomParser;
  parser_->setValidationScheme(XercesDOMParser::Val_Always);
  parser_->setDoNamespaces(false);
  parser_->setDoSchema(false);
  parser_->setLoadExternalDTD(false);
  // Replies come from the network: no outside entities, and a cap on entity expansion.
  parser_->setDisableDefaultEntityResolution(true);
  // Built once on first use and shared by all parsers; the parser does not take ownership of it,
  // so deleting a parser leaves it in place.
  static SecurityManager* security = [] {
    auto* s = new SecurityManager;
    s->setEntityExpansionLimit(100);
    return s;
  }();
  parser_->setSecurityManager(security);
  parser_->setErrorHandler(&g_errorHandler);
  return 1;
}

int CXercesParseXml::Parse(const CString& text, bool isText) {
  if (!parser_ || text.IsEmpty()) return 0;
  // These point into the previous tree and must not outlive it, even when the new parse fails.
  document_ = nullptr;
  current_ = nullptr;
  found_ = nullptr;
  lists_.clear();
  try {
    if (isText) {
      std::unique_ptr<char[]> bytes(CStringToAnsiAlloc(text));
      // The last argument, false, leaves the bytes with the unique_ptr, which outlives the source
      // and the parse.
      const MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.get()),
                                     std::char_traits<char>::length(bytes.get()), "Parse", false);
      parser_->parse(source);
    } else {
      parser_->parse(platform::NativePath(text.str()).c_str());
    }
    document_ = parser_->getDocument();
  } catch (...) {
    // XMLException, a fatal SAXParseException, DOM and memory errors, a reply over the bounds:
    // no document.
    parser_->resetDocumentPool();
    document_ = nullptr;
    return 0;
  }
  return document_ ? 1 : 0;
}

// The search covers all descendants, not just children. Finding no element still returns 1, with
// listLength 0; 0 means that there was nothing to search or the level was below 1.
int CXercesParseXml::SelectElements(const CString& tag, int level, bool fromCurrent) {
  if (!document_ || level < 1 || (fromCurrent && !current_)) return 0;
  const std::u16string name = ToXml(tag);
  DOMNodeList* list = fromCurrent ? current_->getElementsByTagName(name.c_str())
                                  : document_->getElementsByTagName(name.c_str());
  if (static_cast<int>(lists_.size()) < level) lists_.push_back(list);
  else lists_[static_cast<size_t>(level - 1)] = list;
  listLength = list ? static_cast<int>(list->getLength()) : 0;
  return 1;
}

// index counts from 0, level from 1. An index past the end clears the current element, so a later
// GetElementText cannot read the previous one; a negative index or an unused level leaves it
// alone.
int CXercesParseXml::SelectItem(int index, int level) {
  if (level < 1 || static_cast<int>(lists_.size()) < level || index < 0) return 0;
  DOMNodeList* list = lists_[static_cast<size_t>(level - 1)];
  DOMNode* node = list ? list->item(static_cast<XMLSize_t>(index)) : nullptr;
  current_ = node && node->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement*>(node) : nullptr;
  return current_ ? 1 : 0;
}

CString CXercesParseXml::GetElementText(const CString& tag) {
  if (!current_ || tag.IsEmpty()) return CString();
  const std::u16string name = ToXml(tag);
  DOMNodeList* list = current_->getElementsByTagName(name.c_str());
  found_ = list ? list->item(0) : nullptr;
  if (!found_) return CString();
  // The text goes through GBK bytes because percent escapes stand for bytes: "%C4%E3" becomes the
  // two bytes of one Chinese character, which GbkToWide then joins.
  std::string bytes = platform::WideToGbk(FromXml(found_->getTextContent()));
  if (tag == L"message") {
    PercentDecode(bytes.data());
    // Decoding in place shortens the text, so the string is cut at its new terminating zero.
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
  }
  return CString(platform::GbkToWide(bytes));
}

// The parser must be deleted before Terminate, as its memory is managed by the running platform. A
// repeated call finds nothing left to do.
void CXercesParseXml::Release() {
  lists_.clear();
  current_ = nullptr;
  found_ = nullptr;
  document_ = nullptr;
  delete parser_;
  parser_ = nullptr;
  if (platformStarted_) {
    std::lock_guard<std::mutex> guard(g_platformLock);
    XMLPlatformUtils::Terminate();
    platformStarted_ = false;
  }
}

int GetXmlElementText(const CString& reply, const CString& name, CString& text) {
  CXercesParseXml reader;
  reader.Init();
  reader.Parse(reply, true);
  int result = 1;
  try {
    reader.SelectElements(L"root", 1, false);
    reader.SelectItem(0, 1);
    text = reader.GetElementText(name);
    // An element that is present but empty counts as missing here, so the message takes its place
    // and the result is 0.
    if (text.IsEmpty()) {
      text = reader.GetElementText(L"message");
      result = 0;
    }
  } catch (const XMLException&) {
    result = 1;
  } catch (const DOMException&) {
    result = 1;
  }
  reader.Release();
  return result;
}
