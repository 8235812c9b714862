// The team folder at the library's limit: 5000 templates and 20 PCs' change
// files. The first merge of a new PC, a round with nothing new beside reading
// library.json alone, and the heap at its peak during the first merge.
// peak_per_library: the highest heap in use during the round minus the heap in
// use just before it (what the round itself holds at its peak, counted by the
// allocation functions of heap_counter.cpp), divided by the size of the
// library.json it wrote.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "bench/heap_counter.h"
#include "library/library_file.h"
#include "library/snippet_id.h"
#include "team/team_ops.h"
#include "team/team_round.h"

namespace quillmar::team {
namespace {

namespace fs = std::filesystem;
constexpr std::int64_t kNow = 1'798'000'000'000;

std::string deviceOf(int pc) {
  char buf[33];
  std::snprintf(buf, sizeof buf, "%032x", pc + 1);
  return buf;
}

struct Folder {
  fs::path root = fs::temp_directory_path() / "quillmar-team-bench";
  fs::path folder = root / "folder";
  std::size_t libraryBytes = 0;
};

// PC 0 published the library; each of the others published it too when it
// joined (`everyoneFull`, the worst case: all started from one backup), then
// edited 50 templates after seeing PC 0's file.
Folder makeFolder(bool everyoneFull) {
  Folder f;
  fs::remove_all(f.root);
  fs::create_directories(f.folder);
  std::vector<std::string> ids;
  std::vector<TemplateValues> values;
  for (int i = 0; i < 5000; ++i) {
    const std::string n = std::to_string(i);
    ids.push_back(asciiLower(newSnippetId()));
    TemplateValues v;
    v.title = "Mẫu trả lời số " + n + " về giao hàng và đổi trả";
    v.trigger = ";mau" + n;
    v.text =
        "Chào {ten_khach},\r\nCảm ơn anh/chị đã đặt hàng. Đơn {ma_don} sẽ được giao trong "
        "hai đến ba ngày làm việc. Phí vận chuyển được miễn cho đơn từ 300.000 đồng.\r\n"
        "Nếu cần đổi trả, anh/chị vui lòng giữ hoá đơn và liên hệ lại trong bảy ngày. Mã "
        "tham chiếu " +
        n + ".\r\nTrân trọng.";
    values.push_back(v);
  }
  const Stamp first{kNow, 0, deviceOf(0)};
  for (int pc = 0; pc < 20; ++pc) {
    ChangeFile file{deviceOf(pc), 1, "Máy quầy " + std::to_string(pc + 1), kNow, false, {}};
    const Stamp own{kNow + 1000 * pc, 0, deviceOf(pc)};
    if (pc == 0 || everyoneFull) {
      for (int i = 0; i < 5000; ++i) {
        Op op;
        op.id = ids[i];
        op.stamp = own;
        op.changed = (1u << kFieldCount) - 1;
        op.values = std::make_shared<const TemplateValues>(values[i]);
        op.deviceName = file.deviceName;
        file.ops.push_back(std::move(op));
      }
    }
    if (pc > 0) {
      for (int i = pc * 50; i < pc * 50 + 50; ++i) {
        Op op;
        op.id = ids[i];
        op.stamp = Stamp{kNow + 1000 * pc + 1, 0, deviceOf(pc)};
        op.changed = 1u << text;
        op.prev[text] = first;
        TemplateValues edited = values[i];
        edited.text += " Sửa trên máy " + std::to_string(pc + 1) + ".";
        op.values = std::make_shared<const TemplateValues>(std::move(edited));
        op.deviceName = file.deviceName;
        file.ops.push_back(std::move(op));
      }
    }
    const std::string bytes = writeChangeFile(file);
    std::FILE* out = std::fopen((f.folder / changeFileName(file.device, 1)).string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  return f;
}

RoundOptions optionsFor(const Folder& f) {
  return RoundOptions{f.folder, f.root / "data", "Máy mới", kNow + 60'000, false};
}

void BM_FirstMerge(benchmark::State& state) {
  Folder f = makeFolder(state.range(0) == 20);
  std::size_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(f.root / "data");
    fs::create_directories(f.root / "data");
    const std::size_t before = heapNow.load();
    heapPeak = before;
    state.ResumeTiming();
    const RoundResult r =
        runRound(optionsFor(f), libraryFileAccess(f.root / "data" / "library.json"));
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    peak = std::max(peak, heapPeak.load() - before);
    state.ResumeTiming();
  }
  f.libraryBytes = fs::file_size(f.root / "data" / "library.json");
  state.counters["library_bytes"] = static_cast<double>(f.libraryBytes);
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_library"] =
      static_cast<double>(peak) / static_cast<double>(f.libraryBytes);
}
BENCHMARK(BM_FirstMerge)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

// The round that compacts: this PC edited one template in each of seven
// rounds after its first merge, each publishing a file; the eighth round,
// with one more edit, finds eight of its own files and writes a snapshot.
// peak_per_library as for the first merge (worst-case folder).
void BM_CompactingRound(benchmark::State& state) {
  Folder f = makeFolder(true);
  fs::create_directories(f.root / "data");
  const LibraryAccess access = libraryFileAccess(f.root / "data" / "library.json");
  RoundOptions o = optionsFor(f);
  runRound(o, access);
  const auto editOne = [&](int k) {
    const LibraryDocument loaded = access.load();
    LibraryDocument next = loaded;
    next.snippets[static_cast<std::size_t>(k)].text += " Sửa lần " + std::to_string(k + 1) + ".";
    if (!access.store(loaded, next)) state.SkipWithError("the library was not stored");
  };
  for (int k = 0; k < 7; ++k) {
    editOne(k);
    o.nowMs += 60'000;
    runRound(o, access);
  }
  std::size_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editOne(7);
    o.nowMs += 60'000;
    const std::size_t before = heapNow.load();
    heapPeak = before;
    state.ResumeTiming();
    const RoundResult r = runRound(o, access);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    peak = std::max(peak, heapPeak.load() - before);
    state.ResumeTiming();
  }
  // This PC's files left in the folder: one snapshot once it compacted.
  std::size_t ownFiles = 0;
  for (const auto& e : fs::directory_iterator(f.folder)) {
    const std::string name = e.path().filename().string();
    bool peer = false;
    for (int pc = 0; pc < 20; ++pc) peer = peer || name.starts_with(deviceOf(pc) + "-");
    if (!peer && e.path().extension() == ".qmops") ++ownFiles;
  }
  f.libraryBytes = fs::file_size(f.root / "data" / "library.json");
  state.counters["own_files_after"] = static_cast<double>(ownFiles);
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_library"] =
      static_cast<double>(peak) / static_cast<double>(f.libraryBytes);
}
BENCHMARK(BM_CompactingRound)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RoundWithNothingNew(benchmark::State& state) {
  Folder f = makeFolder(true);
  fs::create_directories(f.root / "data");
  const LibraryAccess access = libraryFileAccess(f.root / "data" / "library.json");
  runRound(optionsFor(f), access);
  for (auto _ : state) {
    const RoundResult r = runRound(optionsFor(f), access);
    if (r.readFolder) state.SkipWithError("the folder was read again");
  }
}
BENCHMARK(BM_RoundWithNothingNew)->Unit(benchmark::kMillisecond);

// What the round costs at least: library.json read and checked.
void BM_ReadLibraryJsonAlone(benchmark::State& state) {
  Folder f = makeFolder(false);
  fs::create_directories(f.root / "data");
  const LibraryAccess access = libraryFileAccess(f.root / "data" / "library.json");
  runRound(optionsFor(f), access);
  for (auto _ : state) benchmark::DoNotOptimize(access.load());
}
BENCHMARK(BM_ReadLibraryJsonAlone)->Unit(benchmark::kMillisecond);

// For comparison: the library writer alone (build, write, read back) on the
// same library, the floor under the first merge's peak.
void BM_LibraryWriteAlone(benchmark::State& state) {
  Folder f = makeFolder(false);
  fs::create_directories(f.root / "data");
  const LibraryAccess access = libraryFileAccess(f.root / "data" / "library.json");
  runRound(optionsFor(f), access);
  const LibraryDocument doc = access.load();
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = heapNow.load();
    heapPeak = before;
    writeLibraryDocument(f.root / "data" / "copy.json", doc, ReadBack::yes);
    peak = std::max(peak, heapPeak.load() - before);
  }
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_LibraryWriteAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmar::team
BENCHMARK_MAIN();
