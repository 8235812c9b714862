// The library at its limit (5000 templates, no pictures): load, save, search,
// and one transfer QR payload.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "library/library_file.h"
#include "library/placeholders.h"
#include "library/snippet_id.h"
#include "library/text_encoding.h"
#include "qr/vietqr_payload.h"

namespace quillmar {
namespace {

// Builds the 5000 templates in memory. Number, trigger and id differ from one to the next, while
// the text is nearly the same, so the file size stays steady between runs.
std::vector<Snippet> fullLibrary() {
  std::vector<Snippet> list;
  for (int i = 0; i < 5000; ++i) {
    Snippet s;
    const std::string n = std::to_string(i);
    s.title = utf8ToUtf16("Mẫu trả lời số " + n + " về giao hàng và đổi trả");
    s.trigger = utf8ToUtf16(";mau" + n);
    s.text = utf8ToUtf16(
        "Chào {ten_khach},\r\nCảm ơn anh/chị đã đặt hàng. Đơn {ma_don} sẽ được giao trong "
        "hai đến ba ngày làm việc. Phí vận chuyển được miễn cho đơn từ 300.000 đồng.\r\n"
        "Nếu cần đổi trả, anh/chị vui lòng giữ hoá đơn và liên hệ lại trong bảy ngày. "
        "Mã tham chiếu " +
        n + ".\r\nTrân trọng.");
    s.id = newSnippetId();
    // The first nine templates get slots 1 to 9 (i = 0 gives 1, i = 8 gives 9); from i = 9 on the
    // value is 0.
    s.hotkeySlot = i < 9 ? i + 1 : 0;
    list.push_back(std::move(s));
  }
  return list;
}

// The values are given by position, so their order must follow the fields of QrProfile.
const QrProfile kProfile{"970436", "0123456789", "NGUYEN VAN A", "50000", "", true};

// Load and save share this path. BM_Load writes the file itself before reading, so it does not
// depend on BM_Save having run.
std::filesystem::path scratchFile() {
  const auto dir = std::filesystem::temp_directory_path() / "quillmar-bench";
  std::filesystem::create_directories(dir);
  return dir / "library.json";
}

void BM_Load(benchmark::State& state) {
  const auto path = scratchFile();
  writeJsonAtomically(path, buildLibraryJson(toDocument(fullLibrary(), kProfile)));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    // The timed part is the whole way from disk to a list of Snippets: read, parse, convert.
    std::vector<Snippet> list = fromDocument(parseLibraryDocument(readJsonFile(path)));
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  const auto path = scratchFile();
  const std::vector<Snippet> list = fullLibrary();
  for (auto _ : state) {
    // The conversion to a document and to JSON is timed along with the write; only building the
    // list is left out.
    writeJsonAtomically(path, buildLibraryJson(toDocument(list, kProfile)));
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state) {
  const std::vector<Snippet> list = fullLibrary();
  std::size_t hits = 0;
  for (auto _ : state) {
    // Reset in each pass, so the counter shows the hits of one search and not their sum. Only the
    // last template contains 4999, and its text has "tham chiếu" with accents, so a search that
    // ignores accents reports 1.
    hits = 0;
    for (const Snippet& s : list) hits += matchesSearch(s, u"tham chieu 4999") ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

void BM_Payload(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(buildVietQrPayload(kProfile, "CAM ON VA HEN GAP LAI"));
  }
}
BENCHMARK(BM_Payload);

}  // namespace
}  // namespace quillmar

// A text of distinct placeholder names ({a0000} {a0001} ...), `range(0)` bytes.
void BM_ExtractPlaceholders(benchmark::State& state) {
  std::string text;
  // Stops once the size is reached, so the text can run a few bytes over; the byte rate below
  // therefore uses text.size() and not the argument.
  for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i) {
    // The number is not padded: {a0}, {a1}, then {a10}. No name repeats, so the extraction cannot
    // shrink its list by dropping duplicates.
    text += "{a" + std::to_string(i) + "} ";
  }
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::extractPlaceholders(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ExtractPlaceholders)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
