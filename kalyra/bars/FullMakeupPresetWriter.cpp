/*
 * Turns history rows into the flat key list of a preset file and saves that list. Each row's name
 * alone decides its kind, its area and its number, by searching for texts the lookup supplies. The
 * component list then feeds the entry builder, which takes strengths and names from the rows but
 * colours mostly from the view's slots. Saving is last and separate: it sees only finished
 * entries, and picks the file from the stored counter. The steps share no state beyond what is
 * passed between them.
 */
#include "kalyra/bars/FullMakeupPresetWriter.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "kalyra/document/ViewSlots.h"
#include "kalyra/presets/PresetFile.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"

namespace {

// Kinds 0 .. 7 by the kind codes of the record names (characters 3 and 4).
constexpr const char* kKindCodeKeys[8] = {"KYBarLeftSaveBtnTip01", "KYBarLeftSaveBtnTip02", "KYBarLeftSaveBtnTip03",
                                          "KYBarLeftSaveBtnTip04", "KYBarLeftSaveBtnTip05", "KYBarLeftSaveBtnTip06",
                                          "KYBarLeftSaveBtnTip07", "KYBarLeftSaveBtnTip08"};

// A name text, by its lookup key, and the area code a foundation row gets when its name holds that
// text.
struct AreaText {
  const char* key;
  int code;
};
// Tested in this order: the first text the name holds gives the area.
constexpr AreaText kAreaTexts[] = {{"KYBarLeftSaveBtnTip100", -4}, {"KYBarLeftSaveBtnTip10", -3},
                                   {"KYBarLeftSaveBtnTip11", -2},  {"KYBarLeftSaveBtnTip12", -1},
                                   {"KYBarLeftSaveBtnTip13", 7},   {"KYBarLeftSaveBtnTip14", 6},
                                   {"KYBarLeftSaveBtnTip15", 5},   {"KYBarLeftSaveBtnTip16", 4},
                                   {"KYBarLeftSaveBtnTip17", 3},   {"KYBarLeftSaveBtnTip18", 2},
                                   {"KYBarLeftSaveBtnTip19", 1}};
// A foundation name with none of the area texts counts as powder area 5. That is a paired area, so
// such a row also takes the row after it.
constexpr int kUnmarkedArea = 5;

// Compares exactly characters 3 and 4 with each kind text; a name too short for them gives a
// shorter or empty code. An empty text is skipped, as it would otherwise equal the empty code of a
// short name. The foundation text is tried only after all eight codes fail, and may stand anywhere
// in the name.
int KindOf(const CString& name, const TextLookup& text) {
  const CString code = name.Mid(std::min(2, name.GetLength()), 2);
  for (int k = 0; k < 8; ++k) {
    const CString t = text(kKindCodeKeys[k]);
    if (!t.IsEmpty() && code == t) return k;
  }
  return NameHas(name, text("KYBarLeftSaveBtnTip09")) ? kPresetFoundationKind : kPresetUnknownKind;
}

int AreaCodeOf(const CString& name, const TextLookup& text) {
  for (const AreaText& a : kAreaTexts)
    if (NameHas(name, text(a.key))) return a.code;
  return kUnmarkedArea;
}

bool IsPairedArea(int code) { return code >= 2 && code <= 5; }

// Lip kinds 4 and 5, liquid foundation (negative codes), powder areas 1, 6 and 7 and unknown rows
// stand alone. A wrong answer here shifts the grouping of the rows that follow.
bool TakesSecondRow(int kind, int areaCode) {
  switch (kind) {
    case 0: case 1: case 2: case 3: case 6: case 7:
      return true;
    case kPresetFoundationKind:
      return IsPairedArea(areaCode);
    default:
      return false;
  }
}

// The piece of the name after the first "--"; the name without its first character without one.
CString AfterDashes(const CString& name) {
  const int at = name.Find(L"--");
  return at >= 0 ? name.Mid(at + 2) : name.Mid(std::min(1, name.GetLength()));
}

// Foundation is numbered by its area code. Kinds 4, 5 and 7 use what follows the separator, or the
// whole name without one; kind 3 falls back to the "--" rule, which the remaining kinds use
// directly.
CString NumberOf(int kind, int areaCode, const CString& name, const TextLookup& text) {
  if (kind == kPresetFoundationKind) {
    CString s;
    s.Format(L"%d", areaCode);
    return s;
  }
  if (kind == 3 || kind == 4 || kind == 5 || kind == 7) {
    const CString separator = text("KYBarLeftSaveBtnTip21");
    const int at = separator.IsEmpty() ? -1 : name.Find(static_cast<const wchar_t*>(separator));
    // The number starts one character after the place where the separator begins.
    if (at >= 0) return name.Mid(at + 1);
    if (kind != 3) return name;
  }
  return AfterDashes(name);
}

CString Int(int v) {
  CString s;
  s.Format(L"%d", v);
  return s;
}

CString Section(int k) {
  CString s;
  s.Format(L"CZ_%d", k);
  return s;
}

// Writes one colour as three keys, lowest byte first, which in a COLORREF is red, then green, then
// blue. RGB(200, 100, 50) with j = 1 gives color0_1=200, color1_1=100 and color2_1=50.
void AddColor(std::vector<PresetEntry>& out, const CString& section, int j, COLORREF color) {
  for (int channel = 0; channel < 3; ++channel) {
    CString key;
    key.Format(L"color%d_%d", channel, j);
    out.push_back({section, key, Int(static_cast<int>((color >> (8 * channel)) & 0xFF))});
  }
}

void AddNamed(std::vector<PresetEntry>& out, const CString& section, const MakeupLayer& source) {
  out.push_back({section, L"CZNAME", source.materialName});
  out.push_back({section, L"Bcolor_change", Int(source.colorChanged)});
}

std::wstring Native(const CString& path) { return path.GetString(); }

// Gives nothing for a missing path or a folder, so the caller has to tell those apart from a file
// that could not be read.
std::optional<std::vector<std::uint8_t>> OldBytes(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return platform::ReadFileBytes(path);
}

// Every entry in one save: the file is replaced whole or left as it was.
bool WriteAll(const std::vector<PresetEntry>& entries, const CString& file) {
  std::vector<ProfileWrite> writes;
  writes.reserve(entries.size());
  for (const PresetEntry& e : entries) writes.push_back({e.section, e.key, e.value});
  return WritePrivateProfileStrings(writes, file) != FALSE;
}

}  // namespace

// Walks the list once, and a component that takes a second row moves the index past it. Rows of
// kinds 0, 0, 4 therefore give two components, not three. The second row is taken by position,
// without looking at its own kind.
std::vector<PresetComponentRows> ClassifyPresetRows(const MakeupLayerList& rows, const TextLookup& text) {
  std::vector<PresetComponentRows> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const MakeupLayer* row = rows[i];
    if (!row) continue;
    PresetComponentRows c;
    c.kind = KindOf(row->name, text);
    if (c.kind == kPresetFoundationKind) {
      // The all-areas powder row stands for areas that have rows of their own.
      if (NameHas(row->name, text("KYBarLeftSaveBtnTip20"))) continue;
      c.areaCode = AreaCodeOf(row->name, text);
    }
    c.first = row;
    if (TakesSecondRow(c.kind, c.areaCode) && i + 1 < rows.size()) c.second = rows[++i];
    c.number = NumberOf(c.kind, c.areaCode, row->name, text);
    out.push_back(c);
  }
  return out;
}

// Expects components whose first row is set, as ClassifyPresetRows leaves them; one without it
// gets only its style and number. The rows must still be alive, since the components only point to
// them.
std::vector<PresetEntry> PresetFileEntries(const CString& name, const std::vector<PresetComponentRows>& components,
                                           const PresetColorSources& sources) {
  std::vector<PresetEntry> out;
  out.push_back({L"Name", L"CZNAME", name});
  out.push_back({L"TotalNum", L"totalnum", Int(static_cast<int>(components.size()))});
  // Without slots the colours come from a default-built set, so the same keys are still written.
  const ViewSlots fallback;
  const ViewSlots& slots = sources.slots ? *sources.slots : fallback;
  for (size_t k = 0; k < components.size(); ++k) {
    const PresetComponentRows& c = components[k];
    const CString section = Section(static_cast<int>(k));
    out.push_back({section, L"CZSTYLE", Int(c.kind)});
    out.push_back({section, L"CZNUM", c.number});
    if (!c.first) continue;
    const MakeupLayer& first = *c.first;
    // For a component whose second row is missing, the first row supplies the name and colour flag
    // too.
    const MakeupLayer& second = c.second ? *c.second : first;
    switch (c.kind) {
      case 0: {
        // Name and colour flag come from the second row, strength from the first, and the colours
        // from the slot layer rather than either row.
        AddNamed(out, section, second);
        const MakeupLayer& shadow = slots.eyeShadowLayer[0];
        // Only three colours exist per layer, whatever number of parts the template has.
        const int count = std::clamp(shadow.partCount, 1, 3);
        out.push_back({section, L"color_num", Int(count)});
        for (int j = 0; j < count; ++j) AddColor(out, section, j, shadow.colors[j]);
        out.push_back({section, L"colorA", Int(first.strength)});
        break;
      }
      case 1:
      case 2:
      case 3: {
        AddNamed(out, section, second);
        const MakeupLayer& source =
            c.kind == 1 ? slots.eyelinerLayer[0] : c.kind == 2 ? slots.eyelashLayer[0] : slots.browLayer[0];
        AddColor(out, section, 0, source.colors[0]);
        out.push_back({section, L"colorA", Int(first.strength)});
        break;
      }
      case 4:
      case 5:
        AddColor(out, section, 0, slots.lipLayer.colors[0]);
        out.push_back({section, L"colorA", Int(first.strength)});
        break;
      // Unlike the other kinds, this one takes its colour and its strength from the second row and
      // reads no slot.
      case 6:
        AddNamed(out, section, second);
        AddColor(out, section, 0, second.colors[0]);
        out.push_back({section, L"colorA", Int(second.strength)});
        break;
      case 7: {
        // Any colour mode other than 2 is written as a single colour.
        const int count = sources.blushColorCount == 2 ? 2 : 1;
        out.push_back({section, L"color_num", Int(count)});
        for (int j = 0; j < count; ++j) AddColor(out, section, j, slots.blushLayer[0].colors[j]);
        out.push_back({section, L"colorA", Int(first.strength)});
        break;
      }
      case kPresetFoundationKind: {
        const int area = c.areaCode;
        // Liquid areas share the one foundation layer, while areas 1 to 7 index their own powder
        // layer. The range test keeps any other code, such as 0, from being used as an index.
        const COLORREF color = area < 0 ? slots.foundationLayer.colors[0]
                               : area >= 1 && area <= 7 ? slots.powderLayer[area].colors[0]
                                                        : slots.foundationLayer.colors[0];
        AddColor(out, section, 0, color);
        out.push_back({section, L"colorA", Int(first.strength)});
        break;
      }
      // An unknown kind keeps the style and number written above, so its section exists and the
      // total still matches.
      default:
        break;
    }
  }
  return out;
}

CString PresetCounterFilePath() {
  return CString((platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\qznum.ini").c_str());
}

// The old total is the new preset's number: with counters 12 and 3, the file of number 12 is
// written, then the counters become 13 and 4. The preset goes first, so the total never counts a
// file that failed to save. INT_MAX is refused because adding one would overflow.
bool SavePresetWithCounters(const std::vector<PresetEntry>& entries, int* number) {
  const CString counter = PresetCounterFilePath();
  const int total = static_cast<int>(GetPrivateProfileInt(L"QZTotalNum", L"qztotalnum", 0, counter));
  const int own = static_cast<int>(GetPrivateProfileInt(L"DIYTotalNum", L"diytotalnum", 0, counter));
  // A damaged counter would give a number no reader finds, or one of another preset.
  if (total < 0 || own < 0 || total == INT_MAX || own == INT_MAX) return false;
  const CString file = PresetFilePath(total);
  std::wstring folder = Native(file);
  // Keeps everything up to and including the last backslash, which leaves the folder to create.
  folder.erase(folder.find_last_of(L'\\') + 1);
  platform::CreateDirectories(folder.c_str());

  // A stale file of this number keeps the keys it is not given; what it held goes back should
  // the counters not be saved.
  const std::optional<std::vector<std::uint8_t>> previous = OldBytes(file);
  // A file that exists but cannot be read stops the save here, because its old content could not
  // be put back later.
  if (PathFileExists(file) && !previous && !(GetFileAttributes(file) & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (!WriteAll(entries, file)) return false;
  if (!WriteAll({{L"QZTotalNum", L"qztotalnum", Int(total + 1)}, {L"DIYTotalNum", L"diytotalnum", Int(own + 1)}},
                counter)) {
    // Nothing is counted, so the preset file goes back to what it was.
    if (previous)
      platform::WriteFileBytes(file, previous->data(), previous->size());
    else
      DeleteFile(file);
    return false;
  }
  // Set only once both files are saved; on failure the caller's value stays untouched.
  if (number) *number = total;
  return true;
}
