// Reading other tools' abbreviation files of 2,000 entries, each format.
#include <benchmark/benchmark.h>

#include <string>

#include "import/macro_import.h"

namespace quillmar {
namespace {

std::string entryText(int i) {
  return "Chào anh/chị, cảm ơn đã đặt hàng. Đơn số " + std::to_string(i) +
         " sẽ được giao trong hai đến ba ngày làm việc, phí vận chuyển được miễn.";
}

std::string macroFile() {
  std::string file = "DO NOT DELETE THIS LINE*** version=1 ***\r\n";
  for (int i = 0; i < 2000; ++i) file += "mau" + std::to_string(i) + ":" + entryText(i) + "\r\n";
  return file;
}

std::string espansoFile() {
  std::string file = "matches:\n";
  for (int i = 0; i < 2000; ++i) {
    file += "  - trigger: \":mau" + std::to_string(i) + "\"\n    replace: |\n      " +
            entryText(i) + "\n      Trân trọng, [[ten]].\n";
  }
  return file;
}

std::string beeftextFile() {
  std::string file = "{\"fileFormatVersion\": 8, \"combos\": [";
  for (int i = 0; i < 2000; ++i) {
    file += std::string(i ? "," : "") + "{\"name\": \"Mẫu " + std::to_string(i) +
            "\", \"keyword\": \"mau" + std::to_string(i) + "\", \"snippet\": \"" + entryText(i) +
            "\\n#{input:ten}\"}";
  }
  return file + "], \"groups\": []}";
}

std::string autohotkeyFile() {
  std::string file;
  for (int i = 0; i < 2000; ++i)
    file += "::mau" + std::to_string(i) + "::" + entryText(i) + "`n\r\n";
  return file;
}

void parse(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    const ToolImport found = parseToolFile(file);
    if (found.templates.size() != 2000) state.SkipWithError("not 2000 templates");
    benchmark::DoNotOptimize(found.templates.data());
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}

void BM_ParseMacroFile(benchmark::State& state) { parse(state, macroFile()); }
void BM_ParseEspanso(benchmark::State& state) { parse(state, espansoFile()); }
void BM_ParseBeeftext(benchmark::State& state) { parse(state, beeftextFile()); }
void BM_ParseAutoHotkey(benchmark::State& state) { parse(state, autohotkeyFile()); }
BENCHMARK(BM_ParseMacroFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEspanso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBeeftext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAutoHotkey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmar

BENCHMARK_MAIN();
