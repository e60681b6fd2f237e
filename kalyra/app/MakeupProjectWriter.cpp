#include "kalyra/app/MakeupProjectWriter.h"

#include <algorithm>
#include <string>

namespace {

std::wstring Text(const ProjectTextLookup& text, const char* key) { return text ? text(key).str() : std::wstring(); }

bool Has(const std::wstring& name, const std::wstring& part) {
  return !part.empty() && name.find(part) != std::wstring::npos;
}

// 1 left ("左"), 2 right ("右"), 0 neither: the marks the left bar puts into two-sided record names.
int Side(const MakeupLayer* layer) {
  const std::wstring& n = layer->name.str();
  if (n.find(L'左') != std::wstring::npos) return 1;
  if (n.find(L'右') != std::wstring::npos) return 2;
  return 0;
}

bool TwoRecords(const ProjectRecordKind& k) {
  if (k.kind == 8) return k.areaCode >= 2 && k.areaCode <= 5;
  return k.kind != 4 && k.kind != 5;
}

// The record after a two-sided one is its partner only when it is the same feature on the other
// side; anything else (the partner was deleted from the list) stands by itself.
bool IsPartner(const MakeupLayer* a, const MakeupLayer* b, const ProjectRecordKind& ka, const ProjectTextLookup& text) {
  if (!b) return false;
  const ProjectRecordKind kb = ClassifyProjectRecord(b->name, text);
  if (kb.skip || kb.kind != ka.kind || kb.areaCode != ka.areaCode) return false;
  const int sa = Side(a), sb = Side(b);
  return (sa == 1 && sb == 2) || (sa == 2 && sb == 1);
}

// Values are single-line: a line break would end the key early and start a bogus one.
std::wstring OneLine(std::wstring value) {
  for (wchar_t& c : value)
    if (c < 0x20 || c == 0x7F) c = L' ';
  return value;
}

struct Writer {
  std::wstring out;
  void Section(const std::wstring& name) { out += L"[" + name + L"]\r\n"; }
  void Key(const std::wstring& key, const std::wstring& value) { out += key + L"=" + OneLine(value) + L"\r\n"; }
  void Key(const std::wstring& key, long long value) { Key(key, std::to_wstring(value)); }
  void Colour(int p, COLORREF c) {
    const std::wstring n = std::to_wstring(p);
    Key(L"color0_" + n, static_cast<long long>(c & 0xFF));
    Key(L"color1_" + n, static_cast<long long>((c >> 8) & 0xFF));
    Key(L"color2_" + n, static_cast<long long>((c >> 16) & 0xFF));
  }
};

struct Component {
  const MakeupLayer* record;  // the record that starts it (the left one of a pair)
  const MakeupLayer* other;   // its partner, or the record itself
  ProjectRecordKind kind;
  std::wstring number;
};

std::vector<Component> Components(const MakeupProjectInput& in, const ProjectTextLookup& text) {
  std::vector<Component> list;
  const auto& r = in.records;
  for (size_t i = 0; i < r.size(); ++i) {
    const MakeupLayer* record = r[i];
    if (!record) continue;
    const ProjectRecordKind k = ClassifyProjectRecord(record->name, text);
    if (k.skip) continue;
    Component c{record, record, k, ProjectRecordNumber(record->name, k, text).str()};
    if (TwoRecords(k) && i + 1 < r.size() && IsPartner(record, r[i + 1], k, text)) {
      // The left record starts the component, whichever of the two came first.
      const MakeupLayer* next = r[i + 1];
      if (Side(record) == 2) {
        c.record = next;
        c.other = record;
      } else {
        c.other = next;
      }
      c.number = ProjectRecordNumber(c.record->name, k, text).str();
      ++i;
    }
    list.push_back(std::move(c));
  }
  return list;
}

void WriteComponent(Writer& w, const Component& c, const MakeupProjectInput& in) {
  static const ViewSlots kEmpty;
  const ViewSlots& s = in.slots ? *in.slots : kEmpty;
  const int kind = c.kind.kind;
  w.Key(L"CZSTYLE", kind);
  // Every lip record is named after the lip template applied last, whichever lip mode it
  // belongs to; the slot itself knows its own template.
  if ((kind == 4 || kind == 5) && c.record->styleIndex >= 0)
    w.Key(L"CZNUM", static_cast<long long>(c.record->styleIndex));
  else
    w.Key(L"CZNUM", c.number);
  if (kind == -1) return;
  const bool named = kind <= 3 || kind == 6;
  if (named) {
    w.Key(L"CZNAME", c.other->materialName.str());
    w.Key(L"Bcolor_change", c.other->colorChanged);
  }
  int strength = c.record->strength;
  switch (kind) {
    case 0: {
      const MakeupLayer& left = s.eyeShadowLayer[0];
      w.Key(L"color_num", left.partCount);
      for (int p = 0; p < std::min(left.partCount, 3); ++p) w.Colour(p, left.colors[p]);
      break;
    }
    case 1: w.Colour(0, s.eyelinerLayer[0].colors[0]); break;
    case 2: w.Colour(0, s.eyelashLayer[0].colors[0]); break;
    case 3: w.Colour(0, s.browLayer[0].colors[0]); break;
    case 4:
    case 5: w.Colour(0, s.lipLayer.colors[0]); break;  // the liner is drawn in the lip colour
    case 6:
      w.Colour(0, c.other->colors[0]);
      strength = c.other->strength;
      break;
    case 7: {
      // The file counts the blush's colours: the fill's value.
      const int colours = static_cast<int>(in.blushFillMode);
      w.Key(L"color_num", colours);
      for (int p = 0; p < std::clamp(colours, 0, 2); ++p) w.Colour(p, s.blushLayer[0].colors[p]);
      break;
    }
    case 8: {
      const int code = c.kind.areaCode;
      const MakeupLayer& layer = code < 0 ? s.foundationLayer : s.powderLayer[std::clamp(code, 1, 7)];
      w.Colour(0, layer.colors[0]);
      break;
    }
    default: break;
  }
  w.Key(L"colorA", strength);
  // Readers of the first format replay every foundation as liquid; this key, which they do not
  // read, lets a reader bring back the powder of its area.
  if (kind == 8 && c.kind.areaCode >= 1 && c.kind.areaCode <= 7) w.Key(L"CZPOWDER", c.kind.areaCode);
  // Lips a preset drew look otherwise than the lips tab draws the same template: this key, which
  // readers of the first format do not read, lets a reader draw them as the preset did.
  if ((kind == 4 || kind == 5) && in.presetLips[kind - 4]) w.Key(L"CZPRESET", 1);
}

}  // namespace

ProjectRecordKind ClassifyProjectRecord(const CString& name, const ProjectTextLookup& text) {
  const std::wstring& n = name.str();
  ProjectRecordKind k;
  // The kind code stands in the third and fourth characters.
  const std::wstring code = n.size() >= 3 ? n.substr(2, 2) : std::wstring();
  static const char* const kinds[] = {"KYBarLeftSaveBtnTip01", "KYBarLeftSaveBtnTip02", "KYBarLeftSaveBtnTip03",
                                      "KYBarLeftSaveBtnTip04", "KYBarLeftSaveBtnTip05", "KYBarLeftSaveBtnTip06",
                                      "KYBarLeftSaveBtnTip07", "KYBarLeftSaveBtnTip08"};
  for (int i = 0; i < 8; ++i) {
    const std::wstring t = Text(text, kinds[i]);
    if (!t.empty() && code == t) {
      k.kind = i;
      return k;
    }
  }
  if (!Has(n, Text(text, "KYBarLeftSaveBtnTip09"))) return k;
  if (Has(n, Text(text, "KYBarLeftSaveBtnTip20"))) {
    k.skip = true;
    return k;
  }
  k.kind = 8;
  k.areaCode = 5;
  static const struct {
    const char* key;
    int code;
  } areas[] = {{"KYBarLeftSaveBtnTip100", -4}, {"KYBarLeftSaveBtnTip10", -3}, {"KYBarLeftSaveBtnTip11", -2},
               {"KYBarLeftSaveBtnTip12", -1},  {"KYBarLeftSaveBtnTip13", 7},  {"KYBarLeftSaveBtnTip14", 6},
               {"KYBarLeftSaveBtnTip15", 5},   {"KYBarLeftSaveBtnTip16", 4},  {"KYBarLeftSaveBtnTip17", 3},
               {"KYBarLeftSaveBtnTip18", 2},   {"KYBarLeftSaveBtnTip19", 1}};
  for (const auto& a : areas) {
    if (Has(n, Text(text, a.key))) {
      k.areaCode = a.code;
      break;
    }
  }
  return k;
}

CString ProjectRecordNumber(const CString& name, const ProjectRecordKind& kind, const ProjectTextLookup& text) {
  const std::wstring& n = name.str();
  if (kind.kind == 8) return CString(std::to_wstring(kind.areaCode).c_str());
  if (kind.kind == 4 || kind.kind == 5 || kind.kind == 7) {
    const std::wstring mark = Text(text, "KYBarLeftSaveBtnTip21");
    const size_t at = mark.empty() ? std::wstring::npos : n.find(mark);
    return CString(at == std::wstring::npos ? n.c_str() : n.substr(at + 1).c_str());
  }
  const size_t dash = n.find(L"--");
  if (dash != std::wstring::npos) return CString(n.substr(dash + 2).c_str());
  return CString(n.empty() ? L"" : n.substr(1).c_str());
}

int CountProjectComponents(const MakeupProjectInput& input, const ProjectTextLookup& text) {
  return static_cast<int>(Components(input, text).size());
}

std::wstring MakeupProjectText(const MakeupProjectInput& input, const ProjectTextLookup& text) {
  Writer w;
  w.Section(L"ImagePath");
  w.Key(L"imagepath", input.imagePath.str());
  w.Section(L"Name");
  w.Key(L"CZNAME", input.presetName.str());
  const std::vector<Component> components = Components(input, text);
  w.Section(L"TotalNum");
  w.Key(L"totalnum", static_cast<long long>(components.size()));
  for (size_t k = 0; k < components.size(); ++k) {
    w.Section(L"CZ_" + std::to_wstring(k));
    WriteComponent(w, components[k], input);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int g = 0; g < kLandmarkGroupCount; ++g) {
      const LandmarkGroupInfo& info = GetLandmarkGroupInfo(static_cast<LandmarkGroup>(g));
      w.Section(pass == 0 ? info.landmarkSection : info.controlSection);
      const int first = pass == 0 ? info.landmarkFirst : info.controlFirst;
      const int count = pass == 0 ? info.landmarkCount : info.controlCount;
      for (int m = 0; m < count; ++m) {
        const POINT p = pass == 0 ? input.landmarks[first + m] : input.controlPoints[first + m];
        w.Key(L"X_" + std::to_wstring(m), static_cast<long long>(p.x));
        w.Key(L"Y_" + std::to_wstring(m), static_cast<long long>(p.y));
      }
    }
  }
  return w.out;
}
