// Reading other tools' abbreviation files of 2,000 entries, each format.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/heap_counter.h"
#include "import/import_budget.h"
#include "import/tool_import.h"

namespace quillmar {
namespace {

// The text holds no colon, quote, backslash, backtick or line break, so the four builders below
// can put it into their formats without escaping. A change to the wording has to keep that.
std::string entryText(int i) {
  return "Chào anh/chị, cảm ơn đã đặt hàng. Đơn số " + std::to_string(i) +
         " sẽ được giao trong hai đến ba ngày làm việc, phí vận chuyển được miễn.";
}

// One header line, then one line per entry with a colon between key and text, all ended by CRLF.
std::string macroFile() {
  std::string file = "DO NOT DELETE THIS LINE*** version=1 ***\r\n";
  for (int i = 0; i < 2000; ++i) file += "mau" + std::to_string(i) + ":" + entryText(i) + "\r\n";
  return file;
}

// The replacement is a YAML literal block ("|"), so both text lines need the same indentation,
// deeper than "replace", or the block would end early.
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
    // The comma goes before every entry but the first, as JSON allows none after the last. The
    // doubled backslash puts the two characters \n into the file, which JSON reads as a line
    // break.
    file += std::string(i ? "," : "") + "{\"name\": \"Mẫu " + std::to_string(i) +
            "\", \"keyword\": \"mau" + std::to_string(i) + "\", \"snippet\": \"" + entryText(i) +
            "\\n#{input:ten}\"}";
  }
  return file + "], \"groups\": []}";
}

// The backtick and n are AutoHotkey's escape for a line break inside the text; the real CRLF after
// them ends the hotstring.
std::string autohotkeyFile() {
  std::string file;
  for (int i = 0; i < 2000; ++i)
    file += "::mau" + std::to_string(i) + "::" + entryText(i) + "`n\r\n";
  return file;
}

// The caller builds the file beforehand, so only the reading is timed. The count check makes the
// run report an error if entries are lost, since a reader that drops some would otherwise just
// look faster.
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
// Files made to hang the reading or fill the memory, each beside a plain file
// of the same size and format: the time should stay of the same order.
std::string repeated(std::string_view part, std::size_t bytes) {
  std::string out;
  // Whole parts are appended until the size is reached, so the result can overshoot by up to one
  // part less a byte; the reserve covers that. The part must not be empty, or the loop would not
  // end.
  out.reserve(bytes + part.size());
  while (out.size() < bytes) out += part;
  return out;
}

constexpr std::size_t kTwoMb = 2 << 20;

// One text of 900,000 bytes gets the anchor "big" and 2,999 more entries refer to it. The file is
// only about 1 MB, but a copy of the text for each of the 3,000 entries would take 2.7 GB.
std::string espansoAliases(char fill) {
  std::string file =
      "matches:\n  - trigger: \":t0\"\n    replace: &big \"" + std::string(900'000, fill) + "\"\n";
  for (int i = 1; i < 3000; ++i) {
    file += "  - trigger: \":t" + std::to_string(i) + "\"\n    replace: *big\n";
  }
  return file;
}

// Unlike parse, this does not check how many templates come back, so a file gives a time whether
// its entries are taken or not.
void parseAny(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    const ToolImport found = parseToolFile(file);
    benchmark::DoNotOptimize(found.templates.data());
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}

// A single hotstring whose text opens about two million braces and closes none. A search for the
// closing brace that starts again at each one would take quadratic time.
void BM_HostileAutoHotkeyBraces(benchmark::State& state) {
  parseAny(state, "::a::" + repeated("{", kTwoMb));
}
void BM_PlainAutoHotkey(benchmark::State& state) {
  parseAny(state, "::a::" + repeated("x", kTwoMb));
}
// The brackets stand inside a quoted scalar, so to YAML they are plain text and not nested lists;
// the load falls on whatever looks for [[...]] fields in the text.
void BM_HostileEspansoBrackets(benchmark::State& state) {
  parseAny(state, "matches:\n  - trigger: a\n    replace: \"" + repeated("[", kTwoMb) + "\"\n");
}
void BM_PlainEspanso(benchmark::State& state) {
  parseAny(state, "matches:\n  - trigger: a\n    replace: \"" + repeated("x", kTwoMb) + "\"\n");
}
// The opening is 8 bytes long, so 2 MB hold 262,144 of them, none closed.
void BM_HostileBeeftextInputs(benchmark::State& state) {
  parseAny(state, "{\"combos\":[{\"keyword\":\"a\",\"snippet\":\"" + repeated("#{input:", kTwoMb) +
                      "\"}]}");
}
void BM_PlainBeeftext(benchmark::State& state) {
  parseAny(state,
           "{\"combos\":[{\"keyword\":\"a\",\"snippet\":\"" + repeated("x", kTwoMb) + "\"}]}");
}
void BM_HostileEspansoAliases(benchmark::State& state) { parseAny(state, espansoAliases('y')); }
void BM_PlainEspansoOneText(benchmark::State& state) {
  // The alias file is built here just for its size. The markup around the text below is 40 bytes
  // (38 before, 2 after), so both files come out equally long.
  const std::size_t size = espansoAliases('y').size();
  parseAny(state, "matches:\n  - trigger: a\n    replace: \"" + repeated("y", size - 40) + "\"\n");
}
// One good row, then about 21 million empty lines, to show what a line costs when it holds
// nothing.
void BM_HostileLineBreaks(benchmark::State& state) {
  parseAny(state, "A\tB\nx\ty\n" + std::string(20 << 20, '\n'));
}
// The same size as above in about 5.2 million lines that have text but no tab, so none of them
// splits into a key and a text.
void BM_HostileLinesWithoutTabs(benchmark::State& state) {
  parseAny(state, "A\tB\nx\ty\n" + repeated("abc\n", 20 << 20));
}
void BM_PlainTabList(benchmark::State& state) {
  parseAny(state, "A\tB\nx\ty\nz\t" + repeated("a", 20 << 20) + "\n");
}
// The shapes that once grew the memory or the time past the file's size, each
// beside a plain file of the same format and size: 4000 entries (within the
// library's number) of texts that fill it.
constexpr std::size_t kRowBytes = 4 << 20;

// Cut to exactly the size asked for. The sentence is pure ASCII, so the cut cannot split a UTF-8
// character.
std::string plainText(std::size_t bytes) {
  return repeated("Chao anh chi, don hang da gui. ", bytes).substr(0, bytes);
}

// Builds 4,000 numbered entries between head and tail. Only the texts share out the bytes, and the
// markup comes on top, so callers that want a certain file size subtract it first. The division
// rounds down: 4 MB give 1,048 bytes a text.
std::string plainEntries(std::string_view head, std::string_view before, std::string_view middle,
                         std::string_view after, std::string_view tail, std::size_t bytes) {
  const std::string text = plainText(bytes / 4000);
  std::string file(head);
  for (int i = 0; i < 4000; ++i) {
    // A non-empty tail marks the JSON form, the one that needs commas between entries; the
    // line-based formats pass an empty tail.
    file += std::string(i && !tail.empty() ? "," : "") + std::string(before) + std::to_string(i) +
            std::string(middle) + text + std::string(after);
  }
  return file + std::string(tail);
}

// Under the limit of block nodes, the most such a file may hold.
constexpr std::size_t kSequenceItems = kMaxBlockNodes - 10;

// Each item is 4 bytes, so this makes exactly kSequenceItems of them. They are bare numbers, not
// mappings with a trigger.
void BM_HostileEspansoSequence(benchmark::State& state) {
  parseAny(state, "matches:\n" + repeated("- 1\n", 4 * kSequenceItems));
}
void BM_PlainEspansoSequence(benchmark::State& state) {
  // The 160,000 bytes taken off are 40 for each of the 4,000 entries, about what the YAML markup
  // and the number add, so the file ends up close to the size of the hostile one.
  parseAny(state, plainEntries("matches:\n", "  - trigger: \":m", "\"\n    replace: \"", "\"\n", "",
                               4 * kSequenceItems - 160'000));
}
// Texts of line breaks, each 4 bytes in library.json, up to a budget of a
// tenth of the library's, beside texts of letters of the same size.
constexpr std::size_t kBudgetTexts = 4998;
// Only the byte limit is lowered; the other limits keep their defaults.
constexpr ImportLimits kTenthOfTheLibrary{.fileBytes = kMaxFileBytes / 10};

std::string budgetFile(char fill) {
  // Each text gets an equal share of the budget after a leading letter, so it does not consist of
  // line breaks alone.
  std::string text = "x" + std::string(kMaxFileBytes / 10 / kBudgetTexts, fill);
  std::string file = "A\tB\n";
  file.reserve(kBudgetTexts * (text.size() + 16));
  for (std::size_t i = 0; i < kBudgetTexts; ++i) {
    // The quotes keep a text with line breaks in one cell. Key, tab, quotes and line end take at
    // most 9 bytes, within the 16 reserved for each entry above.
    file.append("c").append(std::to_string(i)).append("\t\"").append(text).append("\"\n");
  }
  return file;
}

// Like parseAny, but under the given limits and with no picture loader.
void parseWithin(benchmark::State& state, const std::string& file, const ImportLimits& limits) {
  for (auto _ : state) {
    const ToolImport found = parseToolFile(file, {}, nullptr, limits);
    benchmark::DoNotOptimize(found.templates.data());
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}

void BM_HostileBudgetLineBreaks(benchmark::State& state) {
  parseWithin(state, budgetFile('\n'), kTenthOfTheLibrary);
}
void BM_PlainBudgetLetters(benchmark::State& state) {
  parseWithin(state, budgetFile('a'), kTenthOfTheLibrary);
}
// 1 MB of "{}," gives 349,526 empty objects, and the last "{}" without a comma keeps the JSON
// valid. None has a keyword or a snippet.
void BM_HostileBeeftextEmptyCombos(benchmark::State& state) {
  parseAny(state, "{\"combos\": [" + repeated("{},", kRowBytes / 4) + "{}]}");
}
void BM_PlainBeeftextCombos(benchmark::State& state) {
  parseAny(state, plainEntries("{\"combos\": [", "{\"keyword\": \"m", "\", \"snippet\": \"", "\"}",
                               "]}", kRowBytes / 4 - 140'000));
}
void BM_HostileAutoHotkeyDefaults(benchmark::State& state) {
  // 100,000 option letters stand as defaults before 20,000 short hotstrings. Copying or rereading
  // them for each hotstring would handle 2 billion characters for a file of about 329 KB.
  std::string file = "#Hotstring " + std::string(100'000, 'C') + "\n";
  for (int i = 0; i < 20'000; ++i) file += "::h" + std::to_string(i) + "::x\n";
  parseAny(state, file);
}
void BM_PlainAutoHotkeyDefaults(benchmark::State& state) {
  // 290,000 bytes of text plus the markup of 4,000 entries make about 327 KB, close to the file
  // above.
  parseAny(state, plainEntries("", "::h", "::", "\n", "", 290'000));
}
void BM_HostileAutoHotkeyCounts(benchmark::State& state) {
  std::string file;
  for (int i = 0; file.size() < kRowBytes; ++i) {
    // Each text holds eight "{! 9999}", a key with a repeat count. Expanded in full, its 64 bytes
    // would become 79,992 characters.
    file += "::r" + std::to_string(i) + "::" + repeated("{! 9999}", 64) + "\n";
  }
  parseAny(state, file);
}
void BM_PlainAutoHotkeyCounts(benchmark::State& state) {
  parseAny(state, plainEntries("", "::r", "::", "\n", "", kRowBytes));
}
void BM_HostileCsvCommas(benchmark::State& state) {
  // The last row is commas alone: over four million empty fields in a single row.
  parseAny(state, "code,text\na,b\n" + std::string(kRowBytes, ',') + "\n");
}
void BM_PlainCsv(benchmark::State& state) {
  parseAny(state, plainEntries("code,text\n", "c", ",", "\n", "", kRowBytes));
}
void BM_PlainMacroFileLarge(benchmark::State& state) {
  parseAny(state, plainEntries("DO NOT DELETE THIS LINE*** version=1 ***\r\n", "m", ":", "\r\n", "",
                               kRowBytes));
}

// One 15 MB picture named by 60 entries, each spelling its path differently.
void BM_HostilePictureSpellings(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "quillmar-import-bench";
  // The folder has a fixed name under the temporary directory and is removed after the loop, so
  // two runs at the same time would disturb each other.
  std::filesystem::create_directories(folder);
  {
    // The inner scope closes the stream, so the whole picture is on disk before the reading
    // starts. Only the 8-byte signature is PNG; the rest is filler.
    std::ofstream png(folder / "p.png", std::ios::binary);
    const std::string head = "\x89PNG\r\n\x1A\n";
    png << head << std::string(15'000'000, 'p');
  }
  std::string file = "matches:\n";
  std::string spelled = "./p.png";
  // Each entry puts one more "./" in front: ./p.png, then ././p.png, up to sixty of them. All name
  // the same file, but a store keyed by the spelling would hold it 60 times, 900 MB.
  for (int i = 0; i < 60; ++i, spelled = "./" + spelled) {
    file += "  - trigger: \":p" + std::to_string(i) + "\"\n    image_path: \"" + spelled + "\"\n";
  }
  const PictureLoader pictures = pictureLoaderBeside(folder);
  for (auto _ : state) {
    const ToolImport found = parseToolFile(file, pictures);
    benchmark::DoNotOptimize(found.templates.data());
  }
  std::filesystem::remove_all(folder);
}
void BM_PlainEspansoSixtyEntries(benchmark::State& state) {
  std::string file = "matches:\n";
  for (int i = 0; i < 60; ++i) {
    file +=
        "  - trigger: \":p" + std::to_string(i) + "\"\n    replace: \"" + plainText(80) + "\"\n";
  }
  parseAny(state, file);
}

// The largest plain tab list the limits take whole (5000 texts that fill the
// library file), scaled to a fifth, read from disk: the heap's peak beside
// the file's size, which the file and its texts held whole would double.
void BM_LargestPlainTabListFile(benchmark::State& state) {
  constexpr std::size_t kEntries = kMaxSnippets;
  // An equal share of a fifth of the file limit, less 100 bytes per entry, which keeps the texts
  // together below that fifth.
  const std::size_t textBytes = kMaxFileBytes / 5 / kEntries - 100;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "quillmar-import-bench-largest.tsv";
  {
    // The scope ends the stream before file_size is asked; bytes still in its buffer would be
    // missing from the size.
    const std::string text = plainText(textBytes);
    std::ofstream out(file, std::ios::binary);
    out << "code\ttext\n";
    for (std::size_t i = 0; i < kEntries; ++i) out << 't' << i << '\t' << text << '\n';
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(file));
  std::size_t peak = 0;
  for (auto _ : state) {
    // The peak is set back to what is in use now, so that neither the building of the file nor an
    // earlier iteration counts. From here it can only rise, so the difference below cannot wrap.
    // Just memory from operator new is counted.
    const std::size_t before = heapNow.load();
    heapPeak = before;
    const ToolImport found = readToolFile(file);
    peak = std::max(peak, heapPeak.load() - before);
    // A low peak means something only if all entries were really read.
    if (found.templates.size() != kEntries) state.SkipWithError("not every entry taken");
    benchmark::DoNotOptimize(found.templates.data());
  }
  std::filesystem::remove(file);
  state.counters["bytes"] = bytes;
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  // The heap peak as a multiple of the file size: 1 means the reading held as much as one whole
  // file at its highest point.
  state.counters["peak_per_file"] = static_cast<double>(peak) / bytes;
}

// Benchmarks run in the order they are registered, so each hostile file is reported next to its
// plain counterpart. The unit changes only how the times are shown.
BENCHMARK(BM_HostileBudgetLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBudgetLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileEspansoSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEspansoSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileBeeftextEmptyCombos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBeeftextCombos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileAutoHotkeyDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAutoHotkeyDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileAutoHotkeyCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAutoHotkeyCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileCsvCommas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMacroFileLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostilePictureSpellings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEspansoSixtyEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileAutoHotkeyBraces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAutoHotkey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileEspansoBrackets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEspanso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileBeeftextInputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBeeftext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileEspansoAliases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEspansoOneText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileLinesWithoutTabs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTabList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestPlainTabListFile)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ParseMacroFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEspanso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBeeftext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAutoHotkey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmar

BENCHMARK_MAIN();
