#include "kalyra/presets/UserPresetManager.h"

#include <algorithm>
#include <string>

#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"

PresetManagerLayout LayoutPresetManager(int w, int h) {
  PresetManagerLayout l;
  for (int i = 0; i < kManagerPresetsPerPage; ++i) {
    const int left = 70 + 170 * (i % 3), top = 50 + 146 * (i / 3);
    l.slots[i] = CRect(left, top, left + 130, top + 118);
  }
  l.upButton = CRect(210, h - 70, 265, h - 45);
  l.downButton = CRect(320, h - 70, 375, h - 45);
  l.deleteButton = CRect(660, 80, 740, 108);
  l.closeButton = CRect(w - 120, h - 70, w - 65, h - 45);
  l.leftPane = CRect(3, 0, 600, h - 2);
  l.rightPane = CRect(600, 0, w - 3, h - 2);
  return l;
}

void UserPresetList::Load(const PresetBrowserModel& browser) {
  counts = ReadPresetCounts();
  thumbnails.clear();
  names.clear();
  const int first = counts.total - counts.user;
  // Only the presets the browser can hold are listed: a counter file may claim any number.
  const int end = std::min(counts.total, kPresetCapacity);
  for (int n = 0; first + n < end; ++n) {
    thumbnails.push_back(browser.Thumbnail(first + n));
    names.push_back(ReadPresetName(first + n));
  }
  lastPage = std::max(0, (Count() - 1) / kManagerPresetsPerPage);
}

int UserPresetList::SlotPreset(int slot) const {
  if (slot < 0 || slot >= kManagerPresetsPerPage) return -1;
  const int p = page * kManagerPresetsPerPage + slot;
  return p < Count() ? p : -1;
}

bool UserPresetList::ClickSlot(int slot) {
  const int p = SlotPreset(slot);
  if (p < 0 || !thumbnails[static_cast<size_t>(p)]) return false;
  selection = p;
  return true;
}

bool UserPresetList::PreviousPage() {
  if (page <= 0) return false;
  --page;
  return true;
}

bool UserPresetList::NextPage() {
  if (page >= lastPage) return false;
  ++page;
  return true;
}

namespace {

CString CounterFile() { return CString((platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\qznum.ini").c_str()); }

CString Failure(const wchar_t* what, const CString& path) {
  return CString(what) + CString(platform::ShownPath(path.GetString()).c_str());
}

// Files i+1 .. last were moved down to i .. last-1; moves them back up, from the first one.
bool MoveUp(int index, int last) {
  bool ok = true;
  for (int f = last; f > index; --f)
    ok = MoveFile(PresetFilePath(f - 1), PresetFilePath(f)) && ok;
  return ok;
}

bool WriteCounters(const PresetCounts& c) {
  const CString counter = CounterFile();
  // A counter file that is gone is not made anew with two keys.
  if (!PathFileExists(counter)) return false;
  const std::wstring total = std::to_wstring(c.total), user = std::to_wstring(c.user);
  const ProfileWrite writes[] = {{L"QZTotalNum", L"qztotalnum", total.c_str()},
                                 {L"DIYTotalNum", L"diytotalnum", user.c_str()}};
  // Both counters change together or not at all: one save replaces the file.
  return WritePrivateProfileStrings(writes, counter) != FALSE;
}

}  // namespace

PresetDeletion DeleteUserPresetFile(int index, const PresetCounts& counts) {
  PresetDeletion d;
  if (counts.user <= 0 || index < counts.total - counts.user || index >= counts.total) {
    d.message = L"没有这个自定义全妆。";
    return d;
  }
  const int last = counts.total - 1;
  // The deleted file is first put aside, so every later step can still be undone.
  const CString aside = PresetFilePath(index) + L".del";
  DeleteFile(aside);
  if (!MoveFile(PresetFilePath(index), aside)) {
    d.message = Failure(L"全妆文件无法删除，什么都没有改动：", PresetFilePath(index));
    return d;
  }
  for (int f = index + 1; f <= last; ++f) {
    if (MoveFile(PresetFilePath(f), PresetFilePath(f - 1))) continue;
    const bool back = MoveUp(index, f - 1) && MoveFile(aside, PresetFilePath(index));
    d.message = Failure(back ? L"全妆文件无法改号，什么都没有改动：" : L"全妆文件无法改号，也无法复原，请检查：",
                        PresetFilePath(f));
    return d;
  }
  if (!WriteCounters({counts.total - 1, counts.user - 1})) {
    const bool back = MoveUp(index, last) && MoveFile(aside, PresetFilePath(index));
    d.message = Failure(back ? L"无法写入全妆计数，什么都没有改动：" : L"无法写入全妆计数，全妆文件也无法复原，请检查：",
                        CounterFile());
    return d;
  }
  // Files and counters agree now; a leftover copy under the aside name is never read.
  DeleteFile(aside);
  d.ok = true;
  return d;
}
