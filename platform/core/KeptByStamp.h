// What was read from files, kept by each file's stamp while the file stays as it was read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/File.h"

namespace platform {

// Several things read from one file are told apart by their `Part`. A file that changes is read
// again; what was read of a file that may still be changing (see SettledBefore) is used once and
// not kept. The oldest entry goes when `capacity` is reached. Safe to use from several threads.
template <class Value, class Part = int>
class KeptByStamp {
 public:
  explicit KeptByStamp(size_t capacity) : capacity_(capacity) {}

  // read(): the part's value, or nullopt when the file gives none (nothing is kept then).
  // copy(value): what a caller is handed of a kept value, and what is kept of a fresh one.
  template <class Read, class Copy>
  std::optional<Value> Get(const std::wstring& path, const Part& part, Read&& read, Copy&& copy) {
    const std::optional<FileStamp> before = StatFile(path.c_str());
    if (before) {
      std::lock_guard<std::mutex> hold(lock_);
      for (const Entry& e : kept_)
        if (e.path == path && e.part == part && e.stamp == *before) return copy(e.value);
    }
    const std::int64_t readStart = RealTimeNs();
    std::optional<Value> value = read();
    if (!value || !before) return value;
    const std::optional<FileStamp> after = StatFile(path.c_str());
    if (after && *before == *after && SettledBefore(*after, readStart)) {
      std::lock_guard<std::mutex> hold(lock_);
      // The part's earlier read and whatever was read of an older version of the file go.
      std::erase_if(kept_, [&](const Entry& e) { return e.path == path && (e.part == part || !(e.stamp == *after)); });
      if (kept_.size() >= capacity_) kept_.pop_front();
      kept_.push_back(Entry{path, part, *after, copy(*value)});
    }
    return value;
  }
  // Values that are plain copies.
  template <class Read>
  std::optional<Value> Get(const std::wstring& path, const Part& part, Read&& read) {
    return Get(path, part, std::forward<Read>(read), [](const Value& v) { return v; });
  }

  size_t Size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return kept_.size();
  }

 private:
  struct Entry {
    std::wstring path;
    Part part;
    FileStamp stamp;
    Value value;
  };
  const size_t capacity_;
  mutable std::mutex lock_;
  std::deque<Entry> kept_;
};

}  // namespace platform
