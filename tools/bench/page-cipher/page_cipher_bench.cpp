// The page cipher's cost: one page enciphered and deciphered per page size, and a keyed database
// against a plain one doing the same inserts and reads (compare the two in one run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/storage/Database.h"
#include "foundation/storage/PageCipher.h"
#include "platform/core/CodePage.h"

namespace {

// Measures the page codec by itself, the derivation of a key from a passphrase, and a whole
// database round trip with and without a key. The first two call PageCodec directly on memory,
// while the round trip goes through the database classes and a temporary file, so it includes SQL
// and file work.
void BM_EncipherPage(benchmark::State& state) {
  PageCodec codec;
  codec.encrypted = codec.hasReadKey = codec.hasWriteKey = true;
  // 9 is the length of the text without its terminator, as is 36 in BM_DeriveKey.
  codec.GenerateReadKey("bench key", 9);
  codec.CopyKey(true);
  const int size = static_cast<int>(state.range(0));
  std::vector<unsigned char> page(static_cast<size_t>(size), 0x5A);
  std::uint32_t number = 1;
  for (auto _ : state) {
    // The page number rises with each pass, so no two successive calls get the same one.
    benchmark::DoNotOptimize(codec.Transform(page.data(), number++, PageCodec::ModeWriteDatabase, size));
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_EncipherPage)->Arg(1024)->Arg(4096)->Arg(65536);

void BM_DeriveKey(benchmark::State& state) {
  std::uint8_t key[16];
  for (auto _ : state) PageCodec::DeriveKey("0123456789abcdefghijklmnopqrstuvwxyz", 36, key);
}
BENCHMARK(BM_DeriveKey);

// range(0): 1 keyed, 0 plain.
void BM_DatabaseRoundTrip(benchmark::State& state) {
  const std::string path = "/tmp/kalyra-bench-" + std::to_string(getpid()) + ".db";
  const std::wstring wide = platform::Utf8ToWide(path);
  const wchar_t* key = state.range(0) ? L"bench key of the settings database" : L"";
  for (auto _ : state) {
    // A leftover file would already hold table t, and the create below would fail.
    std::remove(path.c_str());
    SQLite::CADODatabase db;
    db.Open(wide.c_str(), key);
    db.Execute(L"create table t (id integer primary key, body text)");
    // One transaction around all 2000 inserts; otherwise each would commit separately and file
    // syncing would swamp the cipher's cost.
    db.Execute(L"begin");
    for (int i = 0; i < 2000; ++i) db.Execute(L"insert into t (body) values (hex(randomblob(100)))");
    db.Execute(L"commit");
    db.Close();
    // A new connection starts with an empty page cache, so the query must read pages back from the
    // file. The key must be the one used to write them.
    db.Open(wide.c_str(), key);
    SQLite::CADORecordSet rows;
    // sum(length(body)) makes the query read the texts, 200 hex digits per row, not just count
    // rows.
    rows = db.Query(L"select count(*), sum(length(body)) from t");
    int n = 0;
    rows.GetIntField(0, n, 0);
    benchmark::DoNotOptimize(n);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_DatabaseRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
