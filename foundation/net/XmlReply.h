// The web service's XML replies: a thin DOM reader over Xerces-C and the lookup of one element's
// text below "root", with the percent-encoded "message" element standing in when it is missing.
#pragma once
#include <xercesc/util/XercesDefs.hpp>

#include <vector>

#include "platform/core/CString.h"

XERCES_CPP_NAMESPACE_BEGIN
class XercesDOMParser;
class DOMDocument;
class DOMElement;
class DOMNode;
class DOMNodeList;
XERCES_CPP_NAMESPACE_END

class CXercesParseXml {
 public:
  CXercesParseXml() = default;
  CXercesParseXml(const CXercesParseXml&) = delete;
  CXercesParseXml& operator=(const CXercesParseXml&) = delete;
  virtual ~CXercesParseXml();

  // 1, or 0 when the XML platform cannot be started.
  int Init();
  // isText: text is the document itself (parsed from memory in the system code page); else a
  // file path. 1 when a document was read.
  int Parse(const CString& text, bool isText);
  // Elements named tag below the current element (fromCurrent) or in the whole document become
  // the node list of `level` (1-based).
  int SelectElements(const CString& tag, int level, bool fromCurrent);
  int SelectItem(int index, int level);
  // Text content of the first element named tag below the current element; "message" is
  // percent-decoded in the system code page.
  CString GetElementText(const CString& tag);
  void Release();

  int listLength = 0;

 private:
  XERCES_CPP_NAMESPACE_QUALIFIER DOMElement* current_ = nullptr;
  XERCES_CPP_NAMESPACE_QUALIFIER DOMNode* found_ = nullptr;
  XERCES_CPP_NAMESPACE_QUALIFIER XercesDOMParser* parser_ = nullptr;
  XERCES_CPP_NAMESPACE_QUALIFIER DOMDocument* document_ = nullptr;
  std::vector<XERCES_CPP_NAMESPACE_QUALIFIER DOMNodeList*> lists_;
  bool platformStarted_ = false;
};

// 1 when the element's own text came back, 0 when the message text (or nothing) stands in.
int GetXmlElementText(const CString& reply, const CString& name, CString& text);
