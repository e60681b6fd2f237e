/*
 * Checks how text is taken from XML replies, first through GetXmlElementText and then through the
 * CXercesParseXml reader step by step. The one-call form returns 1 with the element's text, or 0
 * with the reply's decoded message or nothing. Other cases feed it entities, deep nesting and very
 * large replies, which must end in a plain failure. The reader keeps its parser, document and
 * numbered element lists between calls, so its steps depend on their order: Init, Parse,
 * SelectElements, SelectItem, GetElementText.
 */
#include "foundation/net/XmlReply.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/storage/tests/StoreTestFolder.h"
#include "platform/core/CodePage.h"

namespace {

TEST(XmlReply, ElementTextOrTheMessage) {
  // "更新失败" in the system code page, percent-encoded.
  const wchar_t* message = L"%B8%FC%D0%C2%CA%A7%B0%DC";
  // The rows fix the lookup rules. The search starts at an element spelled exactly "root", finds
  // the name at any depth below it and takes the first match, so "2" wins over "3". An empty
  // element counts as absent and gives way to the message. In a message %41 becomes "A", broken
  // escapes such as %G1 stay as written, and %00 ends the text.
  const struct {
    std::wstring reply;
    const wchar_t* name;
    const wchar_t* text;
    int result;
  } cases[] = {
      {L"<root><ver>1.2</ver><url>http://h/p.zip</url></root>", L"ver", L"1.2", 1},
      {L"<?xml version=\"1.0\"?><root><ver>1.2</ver></root>", L"url", L"", 0},
      {std::wstring(L"<root><ver></ver><message>") + message + L"</message></root>", L"ver", L"更新失败", 0},
      {L"<root><a><b><url>http://h/x.zip</url></b></a></root>", L"url", L"http://h/x.zip", 1},
      {L"<Root><ver>1.2</ver></Root>", L"ver", L"", 0},
      {L"<top><root><ver>2</ver></root><root><ver>3</ver></root></top>", L"ver", L"2", 1},
      {L"<root><ver>1.2</ver>", L"ver", L"", 0},  // malformed
      {L"not xml at all", L"ver", L"", 0},
      {L"", L"ver", L"", 0},
      {L"<root><ver>a<![CDATA[<b>]]>c</ver></root>", L"ver", L"a<b>c", 1},
      {L"<?xml version=\"1.0\" encoding=\"GBK\"?><root><ver>中文版</ver></root>", L"ver", L"中文版", 1},
      {L"<root><message>100% sure %G1 %4G %41</message></root>", L"ver", L"100% sure %G1 %4G A", 0},
      {L"<root><message>cut%00here</message></root>", L"ver", L"cut", 0},
  };
  for (const auto& c : cases) {
    // The old text must be gone after a failure as well, unlike HttpRequest, which keeps the
    // response when an exchange fails.
    CString text(L"previous");
    EXPECT_EQ(GetXmlElementText(CString(c.reply), CString(c.name), text), c.result) << platform::WideToUtf8(c.reply);
    EXPECT_EQ(text, CString(c.text)) << platform::WideToUtf8(c.reply);
  }
}

TEST(XmlReply, RepliesCannotReachOutsideOrExpandWithoutLimit) {
  StoreTestFolder folder;
  std::ofstream(folder.path() / "secret.txt") << "SECRET";
  const std::wstring external = L"<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x SYSTEM \"file://" +
                                platform::Utf8ToWide((folder.path() / "secret.txt").string()) +
                                L"\">]><root><ver>&x;</ver></root>";
  CString text;
  // The result is left unchecked on purpose of the rule tested: whether the parse fails or the
  // entity comes out empty, the file's content must not appear in the text.
  GetXmlElementText(CString(external), L"ver", text);
  EXPECT_EQ(text.Find(L"SECRET"), -1);

  std::wstring bomb = L"<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\">";
  std::wstring previous = L"a";
  // Each entity names the one before it ten times. With a at 10 characters, b stands for 100 and
  // j, the tenth, for 10,000,000,000, all from a reply of well under a thousand characters.
  for (char name = 'b'; name <= 'j'; ++name) {
    bomb += L"<!ENTITY ";
    bomb += static_cast<wchar_t>(name);
    bomb += L" \"";
    for (int i = 0; i < 10; ++i) bomb += L"&" + previous + L";";
    bomb += L"\">";
    previous = std::wstring(1, static_cast<wchar_t>(name));
  }
  bomb += L"]><root><ver>&j;</ver></root>";
  text = L"";
  EXPECT_EQ(GetXmlElementText(CString(bomb), L"ver", text), 0);
  EXPECT_TRUE(text.IsEmpty());
}

TEST(XmlReply, ReaderSteps) {
  CXercesParseXml reader;
  EXPECT_EQ(reader.SelectElements(L"root", 1, false), 0);  // no parser, no document
  ASSERT_EQ(reader.Init(), 1);
  // An empty reply fails to parse and leaves no document to select from.
  EXPECT_EQ(reader.Parse(L"", true), 0);
  EXPECT_EQ(reader.SelectElements(L"root", 1, false), 0);
  // The second argument tells Parse whether it gets the XML itself (true) or the path of a file
  // (false).
  ASSERT_EQ(reader.Parse(L"<root><item><n>1</n></item><item><n>2</n></item></root>", true), 1);
  EXPECT_EQ(reader.SelectElements(L"item", 1, false), 1);
  EXPECT_EQ(reader.listLength, 2);
  // Takes the item at index 1, counted from zero, of list 1, so the text read next is "2".
  EXPECT_EQ(reader.SelectItem(1, 1), 1);
  EXPECT_EQ(reader.GetElementText(L"n"), CString(L"2"));
  // Searches below the current item instead of the whole document: of the two n elements only the
  // one in the second item is found, and it goes into list 2.
  EXPECT_EQ(reader.SelectElements(L"n", 2, true), 1);
  EXPECT_EQ(reader.listLength, 1);
  // List 1 holds two items, so index 2 is just past its end; list 3, tried next, was never filled.
  EXPECT_EQ(reader.SelectItem(2, 1), 0);
  EXPECT_EQ(reader.SelectItem(0, 3), 0);
  EXPECT_EQ(reader.GetElementText(L"n"), CString());  // no current element after a failed select

  StoreTestFolder folder;
  std::ofstream(folder.path() / "reply.xml") << "<root><ver>7</ver></root>";
  // The same reader takes a second document without another Init.
  ASSERT_EQ(reader.Parse(CString(folder.Program("reply.xml")), false), 1);
  reader.SelectElements(L"root", 1, false);
  reader.SelectItem(0, 1);
  EXPECT_EQ(reader.GetElementText(L"ver"), CString(L"7"));
  reader.Release();
  // Release drops the document, so selecting fails as it did before Init.
  EXPECT_EQ(reader.SelectElements(L"root", 1, false), 0);
}

}  // namespace

namespace {

TEST(XmlReply, DeepOrHugeRepliesAreRefusedWithoutCrashing) {
  auto repeat = [](const wchar_t* part, int n) {
    std::wstring s;
    for (int i = 0; i < n; ++i) s += part;
    return s;
  };
  // The rows bracket the limits: 100 levels pass and 300 fail, about 2,000 elements pass and
  // 300,000 fail. In the "300 deep" row the ver element itself is shallow, so the limits apply to
  // the whole reply and not only to the element asked for.
  const struct {
    std::wstring reply;
    const char* what;
    int result;
    const wchar_t* text;
  } cases[] = {
      // Reading the text of a deep element recursed once per level.
      {L"<root><ver>9" + repeat(L"<a>", 200000) + repeat(L"</a>", 200000) + L"</ver></root>", "200,000 deep", 0, L""},
      {L"<root>" + repeat(L"<a>", 300) + repeat(L"</a>", 300) + L"<ver>9</ver></root>", "300 deep", 0, L""},
      {L"<root>" + repeat(L"<b/>", 300000) + L"<ver>9</ver></root>", "300,000 elements", 0, L""},
      {L"<root>" + repeat(L"<a>", 100) + L"<ver>9</ver>" + repeat(L"</a>", 100) + L"</root>", "100 deep", 1, L"9"},
      {L"<root>" + repeat(L"<b/>", 1000) + repeat(L"<c></c>", 1000) + L"<ver>9</ver></root>", "siblings", 1, L"9"},
  };
  for (const auto& c : cases) {
    CString text(L"previous");
    EXPECT_EQ(GetXmlElementText(CString(c.reply), L"ver", text), c.result) << c.what;
    EXPECT_EQ(text, CString(c.text)) << c.what;
  }

  // An entity's elements count where it is used.
  const std::wstring viaEntity = L"<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY d \"" + repeat(L"<a>", 300) +
                                 repeat(L"</a>", 300) + L"\">]><root><ver>9&d;</ver></root>";
  // Text repeated through an entity: 100 uses of 50,000 characters.
  const std::wstring amplified = L"<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY t \"" + repeat(L"t", 50000) +
                                 L"\">]><root><ver>" + repeat(L"&t;", 100) + L"</ver></root>";
  // The first reply gets its depth only once the entity is expanded. The second has just two
  // elements, but its text would grow to 5,000,000 characters, so counting elements alone would
  // not stop it.
  for (const std::wstring* reply : {&viaEntity, &amplified}) {
    CString text;
    EXPECT_EQ(GetXmlElementText(CString(*reply), L"ver", text), 0);
    EXPECT_TRUE(text.IsEmpty());
  }
}

}  // namespace
