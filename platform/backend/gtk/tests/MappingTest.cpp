/*
 * Checks the functions that translate between the Win32 side and GTK or X: keys, cursors, window
 * styles, file patterns, web addresses, pixels, window placement, held input and languages. Most
 * tests are tables whose rows go through one loop, with a trace or a streamed message naming the
 * row that failed. No window is opened, so the expected results are plain values worked out by
 * hand. Tests that need files make them under the temporary directory and remove them at the end,
 * while the last test changes the locale and LANGUAGE of the whole process.
 */
#include <gdk/gdk.h>
#include <libintl.h>
#include <unistd.h>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <array>
#include <filesystem>
#include <fstream>
#include "platform/backend/gtk/Mapping.h"
#include "platform/core/CodePage.h"
#include "platform/win/Windows.h"

using namespace platform::gtk;

// The virtual key names the key and the character what it types, so both letter cases of A give
// 'A', and an ampersand still counts as the 7 key. With Control held a letter becomes its control
// character, its capital less 64: A is 65 - 64 = 1 and Z is 90 - 64 = 26. Control with a comma
// types nothing, and a Chinese character has no virtual key at all, only its text.
TEST(GtkMapping, KeysBecomeVirtualKeysAndCharacters) {
  struct Case {
    unsigned keyval;
    bool control;
    int vk;
    wchar_t ch;
  } cases[] = {
      {GDK_KEY_a, false, 'A', L'a'},          {GDK_KEY_A, false, 'A', L'A'},
      {GDK_KEY_a, true, 'A', 1},              {GDK_KEY_Z, true, 'Z', 26},
      {GDK_KEY_7, false, '7', L'7'},          {GDK_KEY_ampersand, false, '7', L'&'},
      {GDK_KEY_Return, false, VK_RETURN, L'\r'}, {GDK_KEY_KP_Enter, false, VK_RETURN, L'\r'},
      {GDK_KEY_Escape, false, VK_ESCAPE, 27}, {GDK_KEY_BackSpace, false, VK_BACK, 8},
      {GDK_KEY_ISO_Left_Tab, false, VK_TAB, L'\t'}, {GDK_KEY_space, false, VK_SPACE, L' '},
      {GDK_KEY_Left, false, VK_LEFT, 0},      {GDK_KEY_KP_Down, false, VK_DOWN, 0},
      {GDK_KEY_Delete, false, VK_DELETE, 0},  {GDK_KEY_F4, false, VK_F4, 0},
      {GDK_KEY_Shift_R, false, VK_SHIFT, 0},  {GDK_KEY_Control_L, false, VK_CONTROL, 0},
      {GDK_KEY_Alt_L, false, VK_MENU, 0},     {GDK_KEY_KP_3, false, 0x63, L'3'},
      {GDK_KEY_comma, false, 0xBC, L','},     {GDK_KEY_Page_Down, false, VK_NEXT, 0},
      {GDK_KEY_comma, true, 0xBC, 0},         {0x1000000 + 0x4E2D, false, 0, L'中'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyval);
    EXPECT_EQ(VirtualKey(c.keyval), c.vk);
    // The Unicode value comes from GDK as it would for a real event; keys such as Return and
    // Escape still have to yield their control characters.
    EXPECT_EQ(KeyCharacter(c.keyval, gdk_keyval_to_unicode(c.keyval), c.control), c.ch);
  }
}

// The names are the CSS cursor names that GDK looks up in the cursor theme. A null cursor and one
// loaded from a module's own resources have no such name and must fall back to "default", never to
// a null string.
TEST(GtkMapping, StockCursorsHaveNamesAndOthersAreArrows) {
  EXPECT_STREQ(CursorName(LoadCursor(nullptr, IDC_HAND)), "pointer");
  EXPECT_STREQ(CursorName(LoadCursor(nullptr, IDC_SIZEALL)), "move");
  EXPECT_STREQ(CursorName(LoadCursor(nullptr, IDC_SIZENWSE)), "nwse-resize");
  EXPECT_STREQ(CursorName(LoadCursor(nullptr, IDC_IBEAM)), "text");
  EXPECT_STREQ(CursorName(nullptr), "default");
  EXPECT_STREQ(CursorName(LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(130))), "default");
}

// A caption always wins: the palette has the tool window style and still belongs to the window
// manager. Without a caption, the tool window style, the no-activate style or the menu class
// "#32768" is each enough on its own, while a bare popup of another class is not.
TEST(GtkMapping, OnlyUncaptionedToolAndMenuWindowsEscapeTheWindowManager) {
  EXPECT_TRUE(IsTransientPopup(WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_LAYERED, L"Tip"));
  EXPECT_TRUE(IsTransientPopup(WS_POPUP, WS_EX_NOACTIVATE, L"Mask"));
  EXPECT_TRUE(IsTransientPopup(WS_POPUP, 0, L"#32768"));
  EXPECT_FALSE(IsTransientPopup(WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, L"Palette"));
  EXPECT_FALSE(IsTransientPopup(WS_POPUP, 0, L"MainFrame"));  // the skinned main window draws its own caption
  EXPECT_FALSE(IsTransientPopup(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, L"#32770"));
}

// Each Latin letter becomes a bracket pair, so "*.jpg" also finds "A.JPG" where matching minds the
// case. Digits, wildcards and Chinese characters have no second case and pass through unchanged.
// Splitting drops the space after a semicolon as well as empty pieces, so ";;" gives no pattern at
// all.
TEST(GtkMapping, FilterPatternsIgnoreLetterCase) {
  EXPECT_EQ(CaseInsensitivePattern(L"*.jpg"), "*.[jJ][pP][gG]");
  EXPECT_EQ(CaseInsensitivePattern(L"*.*"), "*.*");
  EXPECT_EQ(CaseInsensitivePattern(L"照片*.b2"), "照片*.[bB]2");
  EXPECT_EQ(SplitPatterns(L"*.jpg;*.jpeg; *.png"), (std::vector<std::wstring>{L"*.jpg", L"*.jpeg", L"*.png"}));
  EXPECT_EQ(SplitPatterns(L";;"), std::vector<std::wstring>{});
}

TEST(GtkMapping, WebAddressesKeepSchemesAndResolveProgramPaths) {
  EXPECT_EQ(WebAddress(L"http://127.0.0.1:8080/a?b=1"), "http://127.0.0.1:8080/a?b=1");
  EXPECT_EQ(WebAddress(L"file:///tmp/x.html"), "file:///tmp/x.html");
  EXPECT_EQ(WebAddress(L"about:blank"), "about:blank");
  EXPECT_EQ(WebAddress(L""), "");
  // A program path with backslashes and the wrong letter case reaches the file on disk.
  const auto dir = std::filesystem::temp_directory_path() / "kalyra_webaddress" / "Advertise";
  // The names on disk are in mixed case and the request below spells them differently, so on a
  // file system that minds the case the address comes out right only if each part of the path is
  // looked up. The space in the found name must leave as %20.
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Makeup Page.html") << "<p>x</p>";
  const std::wstring asked = platform::Utf8ToWide(dir.parent_path().string()) + L"\\advertise\\makeup page.HTML";
  EXPECT_EQ(WebAddress(asked), "file://" + dir.string() + "/Makeup%20Page.html");
  std::filesystem::remove_all(dir.parent_path());
}

namespace {
// Joins pixels of four bytes each, in the order B, G, R, A, into one flat buffer like those the
// conversion reads and writes.
std::vector<std::uint8_t> Pixels(std::initializer_list<std::array<std::uint8_t, 4>> px) {
  std::vector<std::uint8_t> out;
  for (const auto& p : px) out.insert(out.end(), p.begin(), p.end());
  return out;
}
}  // namespace

TEST(GtkMapping, ScreenPixelsFollowTheLayeredAttributes) {
  // B, G, R, A: a keyed magenta, a half-transparent red, an opaque grey.
  const auto src = Pixels({{255, 0, 255, 255}, {0, 0, 200, 128}, {90, 90, 90, 255}});
  // Results are premultiplied by alpha once something is see-through. With the constant alpha 128
  // a channel of 200 becomes 200 * 128 / 255 = 100 and one of 90 becomes 45, and the stored alpha
  // is 128. The drawn alpha counts only in the per-pixel row; elsewhere the 128 of the red pixel
  // is ignored. The last two flags of a Composition turn on per-pixel alpha and tell whether a
  // compositor runs.
  struct Case {
    const char* what;
    Composition c;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"plain window: opaque as drawn", {}, Pixels({{255, 0, 255, 255}, {0, 0, 200, 255}, {90, 90, 90, 255}})},
      {"colour key without a compositor: colours stay, the shape cuts",
       {true, LWA_COLORKEY, RGB(255, 0, 255), 255, false, false},
       Pixels({{255, 0, 255, 255}, {0, 0, 200, 255}, {90, 90, 90, 255}})},
      {"colour key with a compositor", {true, LWA_COLORKEY, RGB(255, 0, 255), 255, false, true},
       Pixels({{0, 0, 0, 0}, {0, 0, 200, 255}, {90, 90, 90, 255}})},
      {"constant alpha", {true, LWA_ALPHA, 0, 128, false, true},
       Pixels({{128, 0, 128, 128}, {0, 0, 100, 128}, {45, 45, 45, 128}})},
      {"per-pixel alpha", {true, 0, 0, 255, true, true},
       Pixels({{255, 0, 255, 255}, {0, 0, 100, 128}, {90, 90, 90, 255}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with 7, a value no row expects, so that a byte left unwritten shows up as a
    // difference.
    std::vector<std::uint8_t> out(12, 7);
    ToScreenPixels(src.data(), 3, c.c, 0, 0, 3, 1, out.data(), 12);
    EXPECT_EQ(out, c.expected);
  }
  // Only the asked rectangle is written.
  std::vector<std::uint8_t> out(12, 7);
  // The numbers are edges, not a size: from 1 up to but not including 2. Only the middle pixel is
  // converted, and it lands at its own place in the output, not at the start.
  ToScreenPixels(src.data(), 3, Composition{}, 1, 0, 2, 1, out.data(), 12);
  EXPECT_EQ(out, Pixels({{7, 7, 7, 7}, {0, 0, 200, 255}, {7, 7, 7, 7}}));
}

TEST(GtkMapping, TheShapeOfAKeyedWindowLeavesOutKeyedAndClearPixels) {
  // 4 x 2: row 0 = key, red, red, key; row 1 = red, alpha 0, key, red.
  const auto src = Pixels({{255, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {255, 0, 255, 255},
                           {0, 0, 255, 255}, {0, 0, 255, 0}, {255, 0, 255, 255}, {0, 0, 255, 255}});
  // Only the key is switched on here, so the red pixel with alpha 0 at (1, 1) still belongs to the
  // shape.
  const Composition keyed{true, LWA_COLORKEY, RGB(255, 0, 255), 255, false, false};
  const auto shape = OpaqueShape(src.data(), 4, 2, keyed);
  // Row by row, '#' marks a pixel inside the shape: ".##." for the upper row and "##.#" for the
  // lower one.
  std::string seen;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) seen += shape.Contains(x, y) ? '#' : '.';
  EXPECT_EQ(seen, ".##.##.#");
  // Now the alpha decides and the key does not: the clear pixel at (1, 1) drops out, while the
  // magenta one at (0, 0) stays because no key flag is set.
  const Composition perPixel{true, 0, 0, 255, true, false};
  const auto alphaShape = OpaqueShape(src.data(), 4, 2, perPixel);
  EXPECT_FALSE(alphaShape.Contains(1, 1));
  EXPECT_TRUE(alphaShape.Contains(0, 0));
}

// Without a compositor a see-through layered window is blended over the windows below it; with
// one, or where nothing of the program lies below, it is converted as before.
TEST(GtkMapping, WithoutACompositorSeeThroughPixelsAreBlendedOverTheWindowsBelow) {
  // The window: a keyed pixel and two grey ones, at (10, 5) on the screen.
  const auto src = Pixels({{255, 0, 255, 255}, {100, 100, 100, 255}, {100, 100, 100, 255}});
  // Below: a red window under the first two pixels, covered by a green one under the first.
  const auto red = Pixels({{0, 0, 200, 255}, {0, 0, 200, 255}});
  const auto green = Pixels({{0, 200, 0, 255}});
  // The list runs from the topmost window down, each entry with its pixels, width, height and
  // place on the screen. Nothing lies under the third pixel, at x = 12.
  const std::vector<Underlay> below{{green.data(), 1, 1, POINT{10, 5}}, {red.data(), 2, 1, POINT{10, 5}}};
  // At alpha 200, grey 100 over red 200 gives 100 * 200 / 255 + 200 * 55 / 255 = 122 in the red
  // channel and 78 in the other two. The result is opaque because the blending is already done.
  // With a compositor the same pixel leaves as premultiplied 78 with alpha 200.
  const Composition mask{true, LWA_COLORKEY | LWA_ALPHA, RGB(255, 0, 255), 200, false, false};
  struct Case {
    const char* what;
    Composition c;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"keyed and dimming: the key stays (the shape cuts it), grey over red, grey alone",
       mask, Pixels({{255, 0, 255, 255}, {78, 78, 122, 255}, {100, 100, 100, 255}})},
      {"opaque keyed window: nothing to blend", {true, LWA_COLORKEY, RGB(255, 0, 255), 255, false, false},
       Pixels({{255, 0, 255, 255}, {100, 100, 100, 255}, {100, 100, 100, 255}})},
      {"a compositor blends", {true, LWA_COLORKEY | LWA_ALPHA, RGB(255, 0, 255), 200, false, true},
       Pixels({{0, 0, 0, 0}, {78, 78, 78, 200}, {78, 78, 78, 200}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> out(12, 7);
    // The last argument is the window's own place on the screen; it is what lines its pixels up
    // with those of the windows below.
    ToScreenPixels(src.data(), 3, c.c, 0, 0, 3, 1, out.data(), 12, below, POINT{10, 5});
    EXPECT_EQ(out, c.expected);
  }
  // The topmost window below is the one blended over.
  const auto half = Pixels({{100, 100, 100, 128}});
  std::vector<std::uint8_t> out(4, 7);
  // Half of grey 100 gives 50 in each channel, and green adds 200 * 127 / 255, which makes 150.
  // Red stays at 50, which shows that the red window hidden under the green one adds nothing.
  ToScreenPixels(half.data(), 1, Composition{true, 0, 0, 255, true, false}, 0, 0, 1, 1, out.data(), 4, below,
                 POINT{10, 5});
  EXPECT_EQ(out, Pixels({{50, 150, 50, 255}}));
}

// An empty variable counts like an unset one. Wayland alone is answered with the missing Xwayland,
// and a GDK_BACKEND that forces Wayland is named even though DISPLAY is set. Only a telling part
// of each text is compared, so the wording around it may change.
TEST(GtkMapping, TheReasonWhyNoDisplayOpenedNamesWhatIsMissing) {
  struct Case {
    const char *display, *wayland, *backend, *mentions;
  } cases[] = {
      {nullptr, "wayland-0", nullptr, "Xwayland"},
      {"", "wayland-0", "", "Xwayland"},
      {":5", "wayland-0", nullptr, "\":5\" could not be opened"},
      {":5", nullptr, "wayland", "GDK_BACKEND=wayland"},
      {":5", nullptr, "x11", "\":5\""},
      {nullptr, nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY"},
  };
  for (const Case& c : cases) {
    const std::string why = NoDisplayReason(c.display, c.wayland, c.backend);
    EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
  }
}

TEST(GtkMapping, TheKitFollowsWhereverTheWindowManagerPutsAWindowButNotStaleAnswers) {
  const RECT a{100, 100, 400, 300}, b{150, 120, 450, 320}, moved{50, 100, 350, 300}, framed{104, 128, 404, 328};
  // Each event has just one of the two rectangles set; follow matters only for an answer.
  struct Event {
    const RECT* asked;       // the program places the window (the kit is there at once)
    const RECT* configured;  // the window manager's answer
    bool follow;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"the answer to a request", {{&a, nullptr, false}, {nullptr, &a, false}}},
      {"a move by the window manager", {{&a, nullptr, false}, {nullptr, &a, false}, {nullptr, &moved, true}}},
      {"placed elsewhere from the start", {{&a, nullptr, false}, {nullptr, &framed, true}}},
      {"an overtaken answer is stale", {{&a, nullptr, false}, {&b, nullptr, false}, {nullptr, &a, false}, {nullptr, &b, false}}},
      {"an answer for nothing asked", {{nullptr, &moved, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Placement p;
    // Stands for where the program's side believes the window is. It jumps at once with each
    // request, and with an answer only if that answer is to be followed.
    RECT kit{0, 0, 10, 10};
    for (const Event& e : c.events) {
      if (e.asked) {
        p.Asked(*e.asked);
        kit = *e.asked;
        continue;
      }
      // An answer equal to a request is never followed, even when a newer request has overtaken
      // it, since following it would throw the window back to the old place. A rectangle nobody
      // asked for is the window manager's own decision and is followed.
      const bool follow = p.Configured(*e.configured, kit);
      EXPECT_EQ(follow, e.follow) << e.configured->left << "," << e.configured->top;
      if (follow) kit = *e.configured;
    }
    // Holds for every scenario, so an answer that matches no request also clears the ones still
    // waiting.
    EXPECT_FALSE(p.Pending());
  }
  // Many requests never answered do not make a later move by the window manager look stale.
  Placement p;
  // The last request, i = 19, left the window at {19, 0, 29, 10}, which is passed as the present
  // place.
  for (int i = 0; i < 20; ++i) p.Asked(RECT{i, 0, i + 10, 10});
  EXPECT_TRUE(p.Configured(RECT{500, 500, 510, 510}, RECT{19, 0, 29, 10}));
}

TEST(GtkMapping, AChooserOpensInTheLastFolderElseThePicturesElseHome) {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time out of each other's folders. "gone" is named below
  // but not created.
  const fs::path root = fs::temp_directory_path() / ("kalyra_chooser_" + std::to_string(::getpid()));
  fs::create_directories(root / "last");
  fs::create_directories(root / "pics");
  fs::create_directories(root / "home");
  const std::string last = (root / "last").string(), pics = (root / "pics").string(), home = (root / "home").string(),
                    gone = (root / "gone").string();
  struct Case {
    std::string last;
    const char* pictures;
    const char* home;
    std::string want;
  } cases[] = {
      {last, pics.c_str(), home.c_str(), last},
      {"", pics.c_str(), home.c_str(), pics},
      {gone, pics.c_str(), home.c_str(), pics},  // a folder removed since
      {"", nullptr, home.c_str(), home},          // no pictures folder configured
      {"", gone.c_str(), home.c_str(), home},
      {"", nullptr, nullptr, ""},
  };
  // The candidates are tried in order and one is taken only if it exists; with none left the
  // answer is an empty string.
  for (const Case& c : cases) EXPECT_EQ(ChooserStartFolder(c.last, c.pictures, c.home), c.want) << c.last;
  fs::remove_all(root);
}

// Only motions that follow each other directly are merged. A press, release or key in between ends
// the run, because the pointer must be where it was when that event came: the motion to 4 survives
// since the key follows it, while 5 gives way to 6.
TEST(GtkMapping, HeldInputKeepsItsOrderAndPassesOverMotionsALaterMotionOvertakes) {
  using Kind = DisplayInput::Kind;
  auto pointer = [](int kind, double x) {
    DisplayInput e;
    e.pointer = kind;
    e.x = x;
    return e;
  };
  DisplayInput key;
  key.kind = Kind::Key;
  key.vk = VK_ESCAPE;
  HeldInput held;
  // motion, motion, press, motion, key, motion, motion, release
  for (const DisplayInput& e : {pointer(0, 1), pointer(0, 2), pointer(1, 3), pointer(0, 4), key, pointer(0, 5),
                                pointer(0, 6), pointer(2, 7)})
    held.Hold(e);
  std::vector<std::pair<int, double>> got;  // (pointer kind or -1 for the key, x)
  while (auto e = held.Next()) got.emplace_back(e->kind == Kind::Key ? -1 : e->pointer, e->x);
  // The key's entry has x = 0 because its position was never set.
  const std::vector<std::pair<int, double>> want{{0, 2}, {1, 3}, {0, 4}, {-1, 0}, {0, 6}, {2, 7}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(held.Empty());
  EXPECT_FALSE(held.Next());
}

// Chinese needs the region to tell the two scripts apart, English does not. An empty list means
// there is nothing to set, both for no language and for one without texts.
TEST(GtkMapping, TheProgramsLanguageBecomesTheGettextLanguageList) {
  struct Case {
    LANGID language;
    const char* list;
  } cases[] = {
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), "zh_CN"},
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), "zh_TW"},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "en"},
      {0, ""},
      {MAKELANGID(0x07, 0x01), ""},  // a language the program has no texts in
  };
  for (const Case& c : cases) EXPECT_EQ(GettextLanguage(c.language), c.list) << c.language;
}

// The toolkit's own words follow the program, also from the plain C locale (where gettext ignores
// LANGUAGE) and after a lookup in the other language was cached.
TEST(GtkMapping, TheToolkitsTextsFollowTheLanguageSetAfterStart) {
  if (!std::filesystem::exists("/usr/share/locale/zh_CN/LC_MESSAGES/gtk30.mo")) GTEST_SKIP() << "no Chinese GTK texts";
  // Starts from a known state whatever the user's own environment says.
  unsetenv("LANGUAGE");
  std::setlocale(LC_ALL, "C");
  bindtextdomain("gtk30", "/usr/share/locale");
  // The C locale would otherwise have gettext convert the texts to its own character set, and the
  // comparison below is with UTF-8 bytes.
  bind_textdomain_codeset("gtk30", "UTF-8");
  // Without a translation gettext returns the key itself; this first lookup also fills the cache
  // that the switch must get past.
  EXPECT_STREQ(dgettext("gtk30", "_Cancel"), "_Cancel");
  UseGettextLanguage(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  EXPECT_STREQ(getenv("LANGUAGE"), "zh_CN");
  EXPECT_STREQ(dgettext("gtk30", "_Cancel"), "取消(_C)");
  UseGettextLanguage(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  EXPECT_STREQ(dgettext("gtk30", "_Cancel"), "_Cancel");
  UseGettextLanguage(0);  // nothing to say: the last language stays
  EXPECT_STREQ(getenv("LANGUAGE"), "en");
}
