// Cost of the typing engine per key, as the keyboard hook pays it: the
// decision for one typed character, including the recomposition of the word.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "engine/key_decision.h"
#include "engine/word_change.h"

namespace quillmar {
namespace {

using Clock = std::chrono::steady_clock;
// Gives the seconds as a double, the form SetIterationTime takes, whatever tick the clock counts
// in.
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Common Vietnamese words as typed in Telex.
constexpr std::u32string_view kTelexWords[] = {
    U"vaf",       U"cuar",     U"cos",     U"laf",      U"khoong",  U"mootj",    U"nhuwng",
    U"cacs",      U"ddeer",    U"trong",   U"nguwowif", U"ddax",    U"nhaf",     U"vowis",
    U"ddwowcj",   U"chor",     U"cho",     U"naof",     U"naay",    U"nawm",     U"ngayf",
    U"ddi",       U"lafm",     U"ra",      U"vieejc",   U"thif",    U"khi",      U"cungx",
    U"neeu",      U"nhw",      U"ddoos",   U"hoj",      U"toi",     U"baan",     U"mafy",
    U"chungs",    U"tooi",     U"banj",    U"anh",      U"chij",    U"em",       U"ongf",
    U"baf",       U"ngwowif",  U"thaays",  U"biets",    U"noisi",   U"nois",     U"duwowcj",
    U"ddaay",     U"roofi",    U"vaanx",   U"cuxng",    U"phari",   U"coons",    U"nhieeuf",
    U"hown",      U"ddeens",   U"saur",    U"theo",     U"muoons",  U"veef",     U"taij",
    U"ddoong",    U"thowif",   U"gian",    U"khacs",    U"moiw",    U"nuwax",    U"chir",
    U"vieetj",    U"nam",      U"tieengs", U"hangf",    U"hoaf",    U"sarn",     U"phaamr",
    U"gias",      U"bao",      U"giao",    U"mai",      U"khachs",  U"ddown",    U"thanh",
    U"toans",     U"chuyeenr", U"khoanr",  U"soos",     U"taif",    U"ngaan",    U"hangf",
    U"dichj",     U"vuj",      U"hoox",    U"trowj",    U"lieen",   U"heej",     U"xin",
    U"chaof",     U"camr",     U"own",     U"quys",     U"vij",     U"ddowij",   U"chuts",
    U"nhes",      U"aj",       U"ddungs",  U"roofi",    U"ngayf",   U"thangs",   U"nawm",
    U"truwowngf", U"hocj",     U"sinh",    U"vieen",    U"coong",   U"ty",       U"giams",
    U"ddoocs",    U"nhaan",    U"vieen",   U"kinh",     U"doanh",   U"thuwowng", U"mai",
    U"ddieenj",   U"thoaij",   U"ddiaj",   U"chir",     U"quaanj",  U"huyeenj",  U"tinhr",
    U"thanhf",    U"phoos",    U"hanf",    U"nooij",    U"hoof",    U"chis",     U"minh",
    U"ddaf",      U"nawngx",   U"ddeep",   U"xaau",     U"toots",   U"toot",     U"moiws",
    U"cux",       U"lowns",    U"nhor",    U"cao",      U"thaaps",  U"daif",     U"ngawns",
    U"nhanh",     U"chaamj",   U"sowms",   U"muoonj",   U"trwowcs", U"sau",      U"giuwax",
    U"beenj",     U"trais",    U"phair",   U"treen",    U"duwowis", U"ngoaif",   U"giwax",
    U"nuwowcs",   U"cows",     U"thuwcj",  U"phaamr",   U"quaf",    U"tawngj",   U"mua",
    U"bans",      U"ddawtj",   U"hangf",   U"nhaanj",   U"tieenf",  U"chuyeenr", U"khoanr",
    U"ngaan",     U"hangf",    U"soos",    U"taif",     U"khoanr",  U"mawtj",    U"theer",
    U"ddieemr",   U"laayj",    U"nhaanh",  U"gioo",     U"phuts",   U"giaay",    U"tuaanf",
    U"thuws",     U"hai",      U"ba",      U"tuw",      U"nawm",    U"sasu",     U"bary",
    U"tasm",      U"chins",    U"muwowif", U"trawm",    U"nghinf",  U"trieeuj",  U"ddoongf",
    U"xins",      U"looxi",    U"camr",    U"own",      U"nhieeuf", U"lawms",    U"hen",
    U"gawpj",     U"laij",     U"sows",    U"ddieenj",  U"thoaij",  U"zalo",     U"email",
};

// Types one word and the space that ends it into a state the caller keeps, so that words follow
// one another as in running text. The change buffer is the caller's too and is reused from word to
// word.
void typeWord(TypingState& s, const TypingOptions& o, std::u32string_view word,
              WordChange& change) {
  // out.inject decides whether a key costs a second step: only then is the old word compared with
  // the new one. The third argument is empty here and a space at the word end below. DoNotOptimize
  // keeps the decision from being dropped because nothing else uses it.
  for (char32_t k : word) {
    KeyOutcome out = decideTypedKey(s, o, TypedKind::character, k);
    if (out.inject) computeWordChange(out.oldWord.view(), out.newWord.view(), {}, change);
    benchmark::DoNotOptimize(out);
  }
  // The space goes through the same call as the letters. BM_TypicalKey does no resetWord between
  // words, so this key is what parts one word from the next in the shared state.
  KeyOutcome end = decideTypedKey(s, o, TypedKind::character, U' ');
  if (end.inject) computeWordChange(end.oldWord.view(), end.newWord.view(), u" ", change);
  benchmark::DoNotOptimize(end);
}

// Per key, word end included: every key of the word list and one space per word.
void BM_TypicalKey(benchmark::State& state) {
  // Built once before the loop, so their construction is no part of the figure.
  TypingState s;
  TypingOptions o;
  WordChange change;
  std::size_t keys = 0;
  // One more than the letters, for the space that typeWord adds: "vaf" counts as 4 keys.
  for (auto word : kTelexWords) keys += word.size() + 1;
  for (auto _ : state) {
    for (auto word : kTelexWords) typeWord(s, o, word, change);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys));
  // kIsRate divides the keys by the elapsed time and kInvert turns that into time per key. The
  // value is in seconds: 1000 keys in 50 microseconds give 5e-8, which the console prints with an
  // SI prefix as 50n.
  state.counters["ns_per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations() * keys),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypicalKey);

// The 64th key of an unbroken run: the longest word the engine ever recomposes.
void BM_Key64OfRun(benchmark::State& state) {
  TypingState s;
  TypingOptions o;
  // The two literals join into 72 characters, of which the first 64 are typed; the timed one,
  // run[63], is the "e" after "ddi". A run cut below 64 characters would be read past its end.
  const std::u32string_view run =
      U"nguwowif"
      U"vieejtnamtruwowngfhocjsinhvieenkinhdoanhthuwowngmaijddieenthoaij";
  for (auto _ : state) {
    // The reset and the first 63 keys stay outside the clock. Without the reset the word of the
    // previous iteration would go on, and the timed key would no longer be the 64th.
    resetWord(s);
    for (std::size_t i = 0; i < 63; ++i) decideTypedKey(s, o, TypedKind::character, run[i]);
    const auto start = Clock::now();
    KeyOutcome out = decideTypedKey(s, o, TypedKind::character, run[63]);
    benchmark::DoNotOptimize(out);
    state.SetIterationTime(seconds(Clock::now() - start));
  }
}
// With UseManualTime the report uses the times given to SetIterationTime; otherwise the 63 keys of
// preparation would be counted too.
BENCHMARK(BM_Key64OfRun)->UseManualTime();

// A word end that runs the English restore: zôm back to zoom.
void BM_WordEndWithRestore(benchmark::State& state) {
  TypingState s;
  TypingOptions o;
  WordChange change;
  for (auto _ : state) {
    resetWord(s);
    for (char32_t k : std::u32string_view(U"zoom")) decideTypedKey(s, o, TypedKind::character, k);
    const auto start = Clock::now();
    KeyOutcome out = decideTypedKey(s, o, TypedKind::character, U' ');
    // Called without a test of out.inject, unlike in typeWord, so the comparison is part of each
    // measured time.
    computeWordChange(out.oldWord.view(), out.newWord.view(), u" ", change);
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(change);
    state.SetIterationTime(seconds(Clock::now() - start));
  }
}
BENCHMARK(BM_WordEndWithRestore)->UseManualTime();

// A word end without a restore: tesla shows its keys, office is listed, zoom
// is put back; one of the three per iteration, in turn.
void BM_WordEndAfterTeslaOfficeZoom(benchmark::State& state) {
  TypingState s;
  TypingOptions o;
  WordChange change;
  constexpr std::u32string_view kWords[] = {U"tesla", U"office", U"zoom"};
  std::size_t n = 0;
  for (auto _ : state) {
    resetWord(s);
    // n runs on across iterations: 0 is tesla, 1 office, 2 zoom, 3 tesla again. The figure is
    // therefore a mean over the three words, not the cost of one.
    for (char32_t k : kWords[n++ % 3]) decideTypedKey(s, o, TypedKind::character, k);
    const auto start = Clock::now();
    KeyOutcome out = decideTypedKey(s, o, TypedKind::character, U' ');
    // Here the test of inject matters: a word end that changes nothing pays for the decision
    // alone.
    if (out.inject) computeWordChange(out.oldWord.view(), out.newWord.view(), u" ", change);
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(change);
    state.SetIterationTime(seconds(Clock::now() - start));
  }
}
BENCHMARK(BM_WordEndAfterTeslaOfficeZoom)->UseManualTime();

// The clock's own cost, to read the two manual-time figures above against.
void BM_ClockOverhead(benchmark::State& state) {
  for (auto _ : state) {
    // The same start and stop as in the other manual-time benchmarks with nothing between them, so
    // each of those figures holds about this much.
    const auto start = Clock::now();
    state.SetIterationTime(seconds(Clock::now() - start));
  }
}
BENCHMARK(BM_ClockOverhead)->UseManualTime();

}  // namespace
}  // namespace quillmar

// Defines main, so it must stand outside the namespaces. The benchmarks above register themselves
// through static objects before main runs.
BENCHMARK_MAIN();
