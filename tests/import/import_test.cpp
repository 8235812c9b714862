// Abbreviation files of other tools: what each fixture gives, the encodings,
// the recognition of the format, the limits, and the merge into the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "import/formats.h"
#include "import/import_budget.h"
#include "import/tool_import.h"
#include "library/backup.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/text_encoding.h"
#include "tests/library/test_support.h"

namespace quillmar {
namespace {

using test::errorOf;
namespace fs = std::filesystem;

// An empty name gives the data folder itself, which is how the encoding test points
// pictureLoaderBeside at the place where the pictures lie.
fs::path fixture(std::string_view name) { return fs::path(QUILLMAR_IMPORT_DATA) / name; }

// What one found template must look like, compared by expectFound. The members with defaults stand
// last, so a row may stop after its text when no picture is expected and the code was not changed.
struct Expected {
  std::size_t position;
  std::string trigger;
  std::string title;
  std::string text;
  bool picture = false;
  std::string written = {};  // the code as written, when it changed
};

// One fixture file and everything a reading must give for it. Both lists are in file order, and
// expectFound compares them index by index, so a row put in the wrong place fails even when its
// content is right.
struct FixtureRow {
  std::string_view file;
  ToolFormat format;
  std::vector<Expected> templates;
  // Position and reason of each entry left out. The reasons are views of literals or of named
  // constants, so they stay valid for as long as the static table does.
  std::vector<std::pair<std::size_t, std::string_view>> skipped;
};

const std::vector<FixtureRow>& fixtureRows() {
  static const std::vector<FixtureRow> rows = {
      {"macro.txt",
       ToolFormat::macroFile,
       {{3, ";ch", "ch", "Chào anh/chị, em có thể giúp gì ạ?"},
        {4, ";dc", "dc", "Địa chỉ: 12 Lê Lợi, Quận 1"},
        {5, ";baogia", "baogia", "Kính gửi {ten_khach},\r\nBáo giá gửi kèm.\r\nTrân trọng."},
        {7, ";dt", "dt", "Mã có dấu", false, "đt"},
        {10, ";CH", "CH", "Trùng mã"}},  // letter case makes another code
       {{8, kSkipEmpty}, {9, kSkipNoSeparator}}},
      {"tabs.tsv",
       ToolFormat::tabList,
       {{2, ";ty", "ty", "Cảm ơn anh/chị đã ủng hộ!"},
        {3, ";dh", "dh", "Đơn của {ten_khach}:\r\n- Giao \"nhanh\""},
        {5, ";a_b", "a_b", "Mã có khoảng trắng", false, "a b"}},
       {{6, kSkipNoSeparator}, {7, kSkipEmpty}}},
      {"espanso.yml",
       ToolFormat::espanso,
       {{3, ";chao", "chao", "Xin chào, shop nghe!", false, ":chao"},
        {5, ";dc", "dc", "Địa chỉ:\r\n12 Lê Lợi, Quận 1", false, ":dc"},
        {5, ";diachi", "diachi", "Địa chỉ:\r\n12 Lê Lợi, Quận 1", false, ":diachi"},
        {9, ";hoi", "Hỏi tên", "Chào {ten_khach}, đơn [[ma don]] đã gửi.", false, ":hoi"},
        {12, ";logo", "logo", "", true, ":logo"}},
       {{14, kSkipPicture}, {16, kSkipBadCode}, {18, kSkipEmpty}}},
      {"tools.yml",
       ToolFormat::espanso,
       {{8, ";100", "100", "💯", false, ":100:"},
        {10, ";alpha", "alpha", "α", false, ":alpha:"},
        {12, ";Alpha", "Alpha", "Α", false, ":Alpha:"},
        {14, ";dash", "dash", "—", false, ".dash"},
        {29, ";don", "don", "Đơn {ma_don} của {ten}", false, ":don"},
        {36, ";b", "b", "<b></b>", false, ":b"},
        {38, ";gif", "gif", "", true, ":gif"},
        {42, ";giao", "giao", "Giao {ngay+1} lúc {gio}, số {clipboard}", false, ":giao"}},
       {{16, "dùng biến mydate, app không điền được"},
        {23, "dùng biến clipboard, app không điền được"},
        {25, "dùng biến output, app không điền được"},
        {27, "dùng biến hom_nay, app không điền được"},
        {40, kSkipBadCode},
        {56, "dùng biến t, app không điền được"}}},
      {"beeftext.json",
       ToolFormat::beeftext,
       {{1, ";chao", "Chào khách", "Chào {ten_khach}, cảm ơn anh/chị!"},
        {2, ";baogia", "Báo giá", "Dòng một\r\nDòng hai {clipboard}"},
        {4, ";sig", "Ký hiệu", "Quillmar", false, "#sig"},
        {5, ";CHAO", "Lặp", "lặp lại"},
        {6, ";hen", "Hẹn", "Ngày {ngay} lúc {gio}"}},
       {{3, kSkipEmpty}, {7, "dùng biến dateTime:yyyy, app không điền được"}}},
      {"hotstrings.ahk",
       ToolFormat::autohotkey,
       {{3, ";cty", "cty", "Công ty TNHH Quillmar"},
        {4, ";ms", "ms", "Mã số thuế: 0123456789"},
        {5, ";diachi", "diachi", "Số 12 Lê Lợi,\r\nQuận 1, TP.HCM"},
        {10, ";tk", "tk", "Chào {ten_khach},\r\nCảm ơn {Enter}"},
        {11, ";dh", "dh", "Đơn {ten_khach}\r\nGiao ; hôm nay!"}},
       {{12, kSkipNotText}, {15, kSkipNotText}, {19, kSkipDuplicate}}},
      {"options.ahk",
       ToolFormat::autohotkey,
       {{2, ";brb", "brb", "be right back \r\n"},
        {5, ";cam", "cam", "Cảm ơn!"},
        {7, ";ngoac", "ngoac", "{1}\txong"},
        {10, ";nhieu", "nhieu", "a   bạ"}},
       {{4, kSkipNotText}, {8, "gửi phím {Left 22}"}, {9, "gửi phím {Ctrl Down}"}}},
      {"textexpander.csv",
       ToolFormat::csv,
       {{1, ";ty", "Cảm ơn", "Cảm ơn anh/chị!"},
        {2, ";dh", "Đơn hàng", "Đơn của {ten_khach}:\r\n- Giao \"nhanh\""},
        {4, ";sig", "sig", "Quillmar", false, ",,sig"}},
       {{5, kSkipNoSeparator}}},
      {"header.csv",
       ToolFormat::csv,
       {{2, ";chao", "Chào", "Xin chào!"},
        {3, ";dc", "Địa chỉ", "12 Lê Lợi,\r\nQuận 1", false, "dc;"}},
       {{5, kSkipEmpty}}},
  };
  return rows;
}

// Compares a whole result with its row, both what was taken and what was skipped. Reading from
// disk, parsing from memory and parsing in pieces all go through here, so the three must agree on
// every field checked.
void expectFound(const ToolImport& found, const FixtureRow& row) {
  EXPECT_EQ(found.format, row.format);
  // A different count ends this function before the loops index both lists by the same i. It ends
  // only this function, so the caller goes on with its next encoding or file.
  ASSERT_EQ(found.templates.size(), row.templates.size());
  for (std::size_t i = 0; i < row.templates.size(); ++i) {
    const Expected& e = row.templates[i];
    const FoundTemplate& t = found.templates[i];
    SCOPED_TRACE(e.trigger);
    EXPECT_EQ(t.position, e.position);
    EXPECT_EQ(t.record.trigger, e.trigger);
    EXPECT_EQ(t.record.title, e.title);
    EXPECT_EQ(t.record.text, e.text);
    // A reading gives no ids and no hotkey slots. Ids come later, from recordsToMerge, so a
    // preview that is answered with no has used none.
    EXPECT_EQ(t.record.id, "");
    EXPECT_EQ(t.record.hotkeySlot, 0);
    EXPECT_EQ(t.picture != nullptr, e.picture);
    // The picture is held by the shared pointer checked above, and the record's own field stays
    // empty until recordsToMerge copies the picture into it.
    EXPECT_EQ(t.record.imageData, "");
    EXPECT_EQ(t.writtenCode, e.written);
  }
  ASSERT_EQ(found.skipped.size(), row.skipped.size());
  for (std::size_t i = 0; i < row.skipped.size(); ++i) {
    EXPECT_EQ(found.skipped[i].position, row.skipped[i].first);
    EXPECT_EQ(found.skipped[i].reason, row.skipped[i].second);
  }
}

TEST(ToolImport, EachFixtureGivesItsTemplatesAndSkippedEntries) {
  for (const FixtureRow& row : fixtureRows()) {
    SCOPED_TRACE(row.file);
    expectFound(readToolFile(fixture(row.file)), row);
  }
  // The picture is the file's own bytes until the import makes it PNG.
  const ToolImport espanso = readToolFile(fixture("espanso.yml"));
  // The template with the picture is the last one of espanso.yml, so back() finds it here, and in
  // the list of records to merge as well.
  const FoundTemplate& logo = espanso.templates.back();
  EXPECT_EQ(logo.record.fileExtension, "png");
  const std::string bytes = test::readBytes(fixture("logo.png"));
  ASSERT_TRUE(logo.picture);
  EXPECT_EQ(*logo.picture,
            base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  EXPECT_EQ(recordsToMerge(espanso).back().imageData, *logo.picture);
}

// Encodes text as UTF-16 with its byte order mark in front. Each unit is split into a high and a
// low byte: "ạ" is U+1EA1, written 1E A1 in big endian and A1 1E in little endian. A character
// beyond U+FFFF is already two units after utf8ToUtf16, so it needs no case of its own.
std::string utf16(std::string_view utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : utf8ToUtf16(utf8)) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// The same lines ending in `end` only.
std::string withLineEnds(std::string_view text, std::string_view end) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR followed by LF is one line end, so the LF is passed over. Without this step "a\r\nb"
      // with "\n" would become "a\n\nb", and the positions of all later entries would move.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += end;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(ToolImport, EveryFixtureReadsTheSameInEachEncodingAndLineEnd) {
  for (const FixtureRow& row : fixtureRows()) {
    SCOPED_TRACE(row.file);
    const std::string plain = test::readBytes(fixture(row.file));
    // The bytes are parsed from memory and have no folder of their own, so the loader is told
    // where the fixtures lie. Without it the picture entries could not be found beside the file.
    const PictureLoader pictures = pictureLoaderBeside(fixture(""));
    for (const std::string& bytes :
         {"\xEF\xBB\xBF" + plain, utf16(plain, false), utf16(plain, true),
          withLineEnds(plain, "\r"), withLineEnds(plain, "\n"), withLineEnds(plain, "\r\n")}) {
      SCOPED_TRACE(bytes.substr(0, 2));
      expectFound(parseToolFile(bytes, pictures), row);
      // Read in pieces that split characters, line breaks and quoted fields.
      for (const std::size_t pieceBytes : {1u, 5u, 16u}) {
        SCOPED_TRACE(pieceBytes);
        // A piece of 1 byte cuts inside each character longer than a byte. One of 5 is odd, so in
        // UTF-16 it ends in the middle of a unit, and the decoder must carry the first half over
        // to the next piece.
        expectFound(import_detail::parseInPieces(bytes, pieceBytes, pictures, nullptr, {}), row);
      }
    }
  }
}

TEST(ToolImport, TextsInOtherEncodingsAreRefusedNotGarbled) {
  const struct {
    std::string_view name;
    std::string bytes;
    const char* message;
  } rows[] = {
      {"Windows-1258 without a mark", "DO NOT DELETE THIS LINE*** version=1 ***\nch:Ch\xE0o\n",
       kNotUtf8Message},
      {"UTF-16 without a mark", std::string("c\0h\0:\0x\0", 8), kNotUtf8Message},
      {"a mark, then not UTF-8", "\xEF\xBB\xBF\nab\tc\xFF\n", kNotUtf8Message},
      {"UTF-16 of odd length", "\xFF\xFE\x61\x00\x62", kBrokenUtf16Message},
      {"UTF-16 lone high surrogate", std::string("\xFF\xFE\x00\xD8\x61\x00", 6),
       kBrokenUtf16Message},
      {"UTF-16 lone low surrogate", std::string("\xFE\xFF\xDC\x00", 4), kBrokenUtf16Message},
      {"UTF-16 ending in a high surrogate", std::string("\xFF\xFE\x61\x00\x3D\xD8", 6),
       kBrokenUtf16Message},
      {"UTF-16 two high surrogates", std::string("\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE", 8),
       kBrokenUtf16Message},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The same message is asked for whole and in pieces of 1, 2 and 3 bytes, so a fault that lies
    // across two pieces, such as the halves of a surrogate pair, must be noticed just as it is in
    // one block.
    EXPECT_EQ(errorOf([&] { parseToolFile(row.bytes); }), row.message);
    for (const std::size_t pieceBytes : {1u, 2u, 3u}) {
      EXPECT_EQ(
          errorOf([&] { import_detail::parseInPieces(row.bytes, pieceBytes, {}, nullptr, {}); }),
          row.message)
          << pieceBytes;
    }
  }
  // A pair of surrogates is one character, not an error.
  EXPECT_EQ(decodeToolText(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
  // Wherever it falls in a long file (converted in pieces of 65,536 units).
  for (std::size_t before : {65'534u, 65'535u, 65'536u}) {
    // Counted after the mark, 65,534 units let the pair end exactly with the first piece of
    // 65,536. With 65,535 the high half is the last unit of that piece and the low half the first
    // of the next, and with 65,536 the pair opens the second piece.
    SCOPED_TRACE(before);
    std::string bytes = "\xFF\xFE";
    // The length 2 is given because the second byte is zero, and append would otherwise stop in
    // front of it and add half a unit.
    for (std::size_t i = 0; i < before; ++i) bytes.append("a\0", 2);
    // The units D83D DE00 in little endian, which are U+1F600, or F0 9F 98 80 in UTF-8.
    bytes.append("\x3D\xD8\x00\xDE", 4);
    EXPECT_EQ(decodeToolText(bytes), std::string(before, 'a') + "\xF0\x9F\x98\x80");
    bytes.resize(bytes.size() - 2);  // its low half cut off
    EXPECT_EQ(errorOf([&] { decodeToolText(bytes); }), kBrokenUtf16Message);
  }
}

TEST(ToolImport, AYamlErrorNamesTheSamePlaceReadInPieces) {
  // The YAML library puts back characters it read, here across pieces.
  const std::string text =
      "\n" + std::string(52, 'n') + "\nmatches:\n  - trigger: \":a\"\n    replace: b\n";
  const std::string whole = errorOf([&] { parseToolFile(text); });
  EXPECT_EQ(whole, "yaml-cpp: error at line 3, column 8: illegal map value");
  for (const std::size_t pieceBytes : {1u, 2u, 33u}) {
    EXPECT_EQ(errorOf([&] { import_detail::parseInPieces(text, pieceBytes, {}, nullptr, {}); }),
              whole)
        << pieceBytes;
  }
}

TEST(ToolImport, TheFormatComesFromTheContent) {
  const struct {
    std::string_view text;
    std::optional<ToolFormat> format;  // nothing: refused as unknown
  } rows[] = {
      {";Compatible OpenKey Macro Data file*** version=1 ***\nvn:Việt Nam\n",
       ToolFormat::macroFile},
      {"Abbreviation\tText\nvn\tViệt Nam\n", ToolFormat::tabList},
      {"# comment\nmatches:\n  - trigger: vn\n    replace: Việt Nam\n", ToolFormat::espanso},
      {" \r\n{\"combos\": []}", ToolFormat::beeftext},
      {"#Requires AutoHotkey v2\n:C*:vn::Việt Nam\n", ToolFormat::autohotkey},
      {"", std::nullopt},
      {"vn:Việt Nam\nhn:Hà Nội\n", std::nullopt},  // no header line
      {"{\"version\": 1, \"snippets\": []}", std::nullopt},
      {"{\"combos\": [}", std::nullopt},
      {"matches: {trigger: vn}\n", std::nullopt},
      {"Plain words, one line\nand another\n", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    if (row.format) {
      const ToolImport found = parseToolFile(row.text);
      EXPECT_EQ(found.format, *row.format);
      // Each recognised row holds one entry below its heading, except the Beeftext row, whose list
      // is empty. An empty list is still a recognised file and gives a result with no templates
      // instead of an error.
      EXPECT_EQ(found.templates.size(), *row.format == ToolFormat::beeftext ? 0u : 1u);
    } else {
      // A file that starts like JSON but does not parse, or whose "matches" is a map and not a
      // list, gets the same answer as plain words: it counts as unknown, not as a broken file of a
      // known format.
      EXPECT_EQ(errorOf([&] { parseToolFile(row.text); }), kUnknownFormatMessage);
    }
  }
  // A recognised espanso file that does not parse gives the YAML library's error.
  const std::string broken = errorOf([] { parseToolFile("matches:\n  - [trigger: \"vn\n"); });
  EXPECT_NE(broken, "");
  EXPECT_NE(broken, kUnknownFormatMessage);
}

TEST(ToolImport, TheLibraryLimitsDecideWhatIsSkipped) {
  const std::string code63(63, 'a');
  // Line 2 is kept (64 units with ";"), 3 has 65, 4 a text too long, 5 an
  // empty quoted text, 6 nothing but marks for a code, 7 too many fields.
  std::string fields;
  // The loop runs from 0 to 16 inclusive and so makes 17 different names, "{f0}" to "{f16}". They
  // must differ to count as separate fields.
  for (int i = 0; i <= 16; ++i) fields += "{f" + std::to_string(i) + "}";
  const std::string file = "Abbr\tText\n" + code63 + "\tkept\n" + code63 + "b\tlong code\n" +
                           "t\t" + std::string(kMaxTextBytes + 1, 'x') + "\ns\t\"\"\n:;:\tk\n" +
                           "f\t" + fields + "\n";
  const ToolImport found = parseToolFile(file);
  // One entry out of six is kept. A wrong count stops the test here, before templates[0] is read.
  ASSERT_EQ(found.templates.size(), 1u);
  EXPECT_EQ(found.templates[0].record.trigger, ";" + code63);
  const std::vector<std::pair<std::size_t, std::string_view>> skipped = {
      {3, kSkipBadCode}, {4, kSkipTooLong}, {5, kSkipEmpty}, {6, kSkipBadCode}, {7, kSkipFields}};
  ASSERT_EQ(found.skipped.size(), skipped.size());
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    EXPECT_EQ(found.skipped[i].position, skipped[i].first);
    EXPECT_EQ(found.skipped[i].reason, skipped[i].second);
  }

  // A title beyond the file's limit; a NUL character (only UTF-16 can carry one) dropped.
  const ToolImport named =
      parseToolFile("{\"combos\": [{\"name\": \"" + std::string(kMaxTitleBytes + 1, 'n') +
                    "\", \"keyword\": \"a1\", \"snippet\": \"x\"}]}");
  // An overlong title skips the whole entry. It is not cut to fit, although the code and the text
  // of this entry are in order.
  ASSERT_EQ(named.skipped.size(), 1u);
  EXPECT_EQ(named.skipped[0].reason, kSkipTooLong);
  using namespace std::string_literals;
  // The s suffix makes a string that knows its length, so the zero inside the literal is kept and
  // becomes the unit 0000. A plain literal would end after "Vi".
  const ToolImport nul = parseToolFile(utf16("A\tB\nvn\tVi\0t\n"s, false));
  ASSERT_EQ(nul.templates.size(), 1u);
  EXPECT_EQ(nul.templates[0].record.text, "Vit");
}

TEST(ToolImport, CodesWithOtherToolsMarksBecomeCodes) {
  const struct {
    std::string written;
    // No value and an empty value are different answers. No value means that the code cannot be
    // used and its entry is skipped, while an empty one means that the tool gave no code, and the
    // entry can still be kept without one.
    std::optional<std::string> code;
  } rows[] = {
      {":100:", "100"},
      {".dash", "dash"},
      {"!sig", "sig"},
      {">addr", "addr"},
      {"#tag", "tag"},
      {",,x", "x"},
      {"brb;", "brb"},
      {";chao", "chao"},
      {"::x::", "x"},
      {":thumbs-up:", "thumbs_up"},
      {"đc", "dc"},
      {"huế", "hue"},
      {"hỏi giá", "hoi_gia"},
      {"Đt", "Dt"},
      {"Hue\xCC\x82\xCC\x81", "Hue"},  // decomposed
      {"café ñ", "cafe__"},
      {"名前", std::nullopt},
      {"e.g.", "e_g_"},
      {" Ab9 ", "Ab9"},
      {"", ""},
      {":)", std::nullopt},
      {"__", std::nullopt},
      {":;:", std::nullopt},
      {std::string(63, 'a'), std::string(63, 'a')},
      {std::string(64, 'a'), std::nullopt},
      {"ờ" + std::string(62, 'a'), "o" + std::string(62, 'a')},
      {"€" + std::string(62, 'a'), "_" + std::string(62, 'a')},  // one "_" per character
      {"ờ" + std::string(63, 'a'), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    // Marks at the ends go, Vietnamese letters lose their accents, and other characters become
    // "_": ":thumbs-up:" gives "thumbs_up", and "café ñ" gives "cafe__", one "_" for the space and
    // one for the ñ. What leaves nothing but "_" is refused. The length is counted on the result,
    // so "ờ" with 62 letters is 63 and fits although it has more bytes.
    EXPECT_EQ(codeFromTool(row.written), row.code);
  }
}

TEST(ToolImport, CodesThatMeetOnceMadePlainKeepTheFirst) {
  const ToolImport found = parseToolFile("Abbr\tText\nhuế\tHuế\nhue\tHue\nhỏi giá\tGiá?\n");
  ASSERT_EQ(found.templates.size(), 2u);
  EXPECT_EQ(found.templates[0].record.trigger, ";hue");
  EXPECT_EQ(found.templates[0].record.text, "Huế");
  EXPECT_EQ(found.templates[0].writtenCode, "huế");  // the preview shows it beside ";hue"
  EXPECT_EQ(found.templates[1].record.trigger, ";hoi_gia");
  ASSERT_EQ(found.skipped.size(), 1u);
  EXPECT_EQ(found.skipped[0].position, 3u);
  EXPECT_EQ(found.skipped[0].reason, kSkipDuplicate);
}

// Files made to hang the reading or fill the memory, small enough for a
// test: what the limits leave of them.
TEST(ToolImport, HostileFilesStayWithinTheLimits) {
  auto repeat = [](std::string_view part, std::size_t n) {
    std::string out;
    out.reserve(part.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += part;
    return out;
  };
  std::string tabs = "A\tB\n";
  // Seven entries of 100 bytes, "c0" to "c6". Two rows below read the same file, once under a
  // limit on the number of templates and once under a limit on bytes.
  for (int i = 0; i < 7; ++i) tabs += "c" + std::to_string(i) + "\t" + std::string(100, 'x') + "\n";
  std::string aliases =
      "matches:\n  - trigger: \":t0\"\n    replace: &big \"" + std::string(1000, 'y') + "\"\n";
  // With the first entry this makes 50 codes that share one text of 1000 bytes. The file stays
  // small, but each template made from it would store the text in full, so the budget has to
  // charge it each time.
  for (int i = 1; i < 50; ++i) {
    aliases += "  - trigger: \":t" + std::to_string(i) + "\"\n    replace: *big\n";
  }
  const std::string braces(300'000, '{');
  const struct {
    std::string_view name;
    std::string file;
    // Empty braces take the default limits, and a named member lowers just that one.
    ImportLimits limits;
    std::size_t templates;
    std::size_t skipped;
    std::string_view firstReason;
    std::string text;  // of the first template, when given
  } rows[] = {
      {"unclosed AutoHotkey keys", "::a::" + braces, {}, 1, 0, {}, braces},
      // Only the last "{{}" is a key: a brace.
      {"braces closing at the far end",
       "::a::" + braces + "}",
       {},
       1,
       0,
       {},
       std::string(299'999, '{')},
      {"unclosed espanso lists",
       "matches:\n  - trigger: a\n    replace: \"" + repeat("[", 300'000) + "\"\n",
       {},
       1,
       0,
       {},
       repeat("[", 300'000)},
      {"unclosed espanso variables",
       "matches:\n  - trigger: a\n    replace: \"" + repeat("{{x", 100'000) + "\"\n",
       {},
       1,
       0,
       {},
       repeat("{{x", 100'000)},
      {"unclosed Beeftext inputs",
       "{\"combos\":[{\"keyword\":\"a\",\"snippet\":\"" + repeat("#{input:", 40'000) + "\"}]}",
       {},
       1,
       0,
       {},
       repeat("#{input:", 40'000)},
      {"an unclosed quoted field", "A\tB\na\t\"" + repeat("x\n", 1000), {}, 1, 0, {}, {}},
      {"a count that would grow the text",
       "::a::" + repeat("{Space 9999}", 200),
       {},
       0,
       1,
       kSkipTooLong,
       {}},
      {"more templates than the library holds", tabs, {.templates = 5}, 5, 0, {}, {}},
      // Each record: 200 bytes of keys and id, "c0", ";c0" and its 100 bytes.
      {"texts over the file's size", tabs, {.fileBytes = 1015}, 3, 4, kSkipFileBudget, {}},
      {"one text named by many codes", aliases, {.fileBytes = 11'000}, 9, 41, kSkipFileBudget, {}},
      {"only line breaks", "A\tB\na\tb\n" + std::string(200'000, '\n'), {}, 1, 0, {}, "b"},
      {"lines without tabs",
       "A\tB\na\tb\n" + repeat("ab\n", 150),
       {},
       1,
       150,
       kSkipNoSeparator,
       "b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The byte budgets can be traced by hand. In the tabs file a record costs 200 + 2 + 3 + 100 =
    // 305, so three make 915 and a fourth would pass 1015. An alias costs 200 + 2 + 3 + 1000 =
    // 1205, so nine make 10,845, a tenth would pass 11,000, and the other 41 are skipped.
    const ToolImport found = parseToolFile(row.file, {}, nullptr, row.limits);
    EXPECT_EQ(found.templates.size(), row.templates);
    // skippedCount() counts every skipped entry, while the list holds at most kListedSkipped of
    // them. The two differ on purpose: a file with a huge number of bad lines must not fill the
    // memory with their reasons.
    EXPECT_EQ(found.skippedCount(), row.skipped);
    EXPECT_LE(found.skipped.size(), kListedSkipped);
    // Stopping at the limit on templates is reported by this flag and not as skipped entries. In
    // the row with 5 allowed, the remaining two of the seven lines appear in neither count.
    EXPECT_EQ(found.moreThanLibrary, row.limits.templates == 5);
    if (!row.firstReason.empty() && !found.skipped.empty()) {
      EXPECT_EQ(found.skipped[0].reason, row.firstReason);
    }
    if (!row.text.empty() && !found.templates.empty()) {
      EXPECT_EQ(found.templates[0].record.text, row.text);
    }
  }
}

std::string repeated(std::string_view part, std::size_t n) {
  std::string out;
  out.reserve(part.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += part;
  return out;
}

// The files that once took the memory or the time of a whole machine, small:
// what each gives, read as events or one record at a time.
TEST(ToolImport, LargeShapesOfEachFormatGiveWhatTheyHold) {
  // What a format does not take still has to be walked through correctly. A "combos" list nested
  // under another key is not the file's list, and a "snippet" deep inside "extra" must not replace
  // the "b" of its entry. A bare number in a list counts as an entry that is empty.
  const struct {
    std::string_view name;
    std::string file;
    std::size_t templates;
    std::size_t skipped;
    std::string_view firstReason;
    std::string text = {};  // of the first template, when given
  } rows[] = {
      {"espanso: one long list of numbers", "matches:\n" + repeated("- 1\n", 20'000), 0, 20'000,
       kSkipEmpty},
      {"espanso: values it does not take, deep inside a match",
       "matches:\n  - trigger: a\n    replace: b\n    vars: " + repeated("[", 40) +
           repeated("]", 40) + "\n",
       1,
       0,
       {},
       "b"},
      {"espanso: an anchored match named again",
       "matches:\n  - &m {trigger: a, replace: b}\n  - *m\n  - {trigger: c, replace: *m}\n", 1, 2,
       kSkipDuplicate},
      {"Beeftext: empty combos", "{\"combos\": [" + repeated("{},", 20'000) + "{}]}", 0, 20'001,
       kSkipEmpty},
      {"Beeftext: values it does not take",
       R"({"x": [1, {"combos": [{"keyword": "no"}]}], "combos": [{"keyword": "a", "snippet": "b",
           "extra": {"snippet": "c", "deep": [[[[1]]]]}}, 5]})",
       1, 1, kSkipEmpty, "b"},
      // Options set once, then read by every hotstring below: R keeps "{Space}" as written.
      {"AutoHotkey: many default options",
       "#Hotstring " + repeated("X", 10'000) + "X0R\n" + repeated("::a::{Space}\n", 2000), 1, 1999,
       kSkipDuplicate, "{Space}"},
      {"AutoHotkey: counts no text can hold", "::a::" + repeated("{! 9999}", 101), 0, 1,
       kSkipTooLong},
      {"AutoHotkey: a count that fits", "::a::{! 3}x\n", 1, 0, {}, "!!!x"},
      // Keys, counts and escapes between runs of text, each run put whole.
      {"AutoHotkey: runs between keys",
       "::a::ab{! 3}cd`nef{Space 2}{U+1EA1 2}{Tab}`t{x}gh{Raw}{Enter}`n\n",
       1,
       0,
       {},
       "ab!!!cd\r\nef  ạạ\t\t{x}gh{Enter}\r\n"},
      {"AutoHotkey: a key at each end", "::a::{Space}mid{Enter 2}\n", 1, 0, {}, " mid\r\n\r\n"},
      {"CSV: one record of commas",
       "code,text\na,b\n" + std::string(200'000, ',') + "\n",
       1,
       0,
       {},
       "b"},
      {"CSV: commas, then a value past the columns",
       "code,text\na,b\n" + std::string(20'000, ',') + "x\n", 1, 1, kSkipEmpty, "b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // In the row of runs between keys, "{x}" is no known key and stays as written. "{Raw}" gives
    // no text itself and turns off the keys after it, so "{Enter}" is kept as letters, while the
    // escape "`n" still makes a line break.
    const ToolImport found = parseToolFile(row.file);
    EXPECT_EQ(found.templates.size(), row.templates);
    EXPECT_EQ(found.skippedCount(), row.skipped);
    if (!row.firstReason.empty() && !found.skipped.empty()) {
      EXPECT_EQ(found.skipped[0].reason, row.firstReason);
    }
    // A row without a text leaves it unchecked, so an expected text that is empty cannot be stated
    // in this table.
    if (!row.text.empty() && !found.templates.empty()) {
      EXPECT_EQ(found.templates[0].record.text, row.text);
    }
  }
}

// Counts are measured against what the budget has left before they are
// expanded: the entries past it are skipped without their text made.
TEST(ToolImport, RepeatCountsPastTheBudgetAreSkipped) {
  // Each entry is about a dozen bytes in the file and 9,999 once expanded. All 2000 together would
  // be close to 20 MB of text.
  std::string file;
  for (int i = 0; i < 2000; ++i) file += "::a" + std::to_string(i) + "::{! 9999}\n";
  const ToolImport found = parseToolFile(file, {}, nullptr, {.fileBytes = 100'000});
  // One record costs 200 + 2 + 3 + 9999 = 10,204, so nine take 91,836 of the 100,000. The 8,164
  // left are fewer than the 9,999 of any later text, so none of the remaining 1991 can fit.
  EXPECT_EQ(found.templates.size(), 9u);  // 10,000 bytes and more each
  EXPECT_EQ(found.skippedCount(), 1991u);
  EXPECT_EQ(found.skipped[0].reason, kSkipFileBudget);
}

TEST(ToolImport, DocumentsPastTheirLimitsAreRefused) {
  // One value more than kMaxDocumentNodes. They stand under "x", a key that neither format uses,
  // so this shows that values count towards the limit even when nothing is taken from them.
  const std::string values = repeated("1,", kMaxDocumentNodes) + "1";
  EXPECT_EQ(errorOf([&] { parseToolFile("x: [" + values + "]\nmatches: []\n"); }),
            kTooManyNodesMessage);
  EXPECT_EQ(errorOf([&] { parseToolFile("{\"x\": [" + values + "], \"combos\": []}"); }),
            kTooManyNodesMessage);
  // A hundred lists inside each other are refused, while the 40 levels in the test of large shapes
  // are read past. The limit has to hold inside a part of the match that is ignored as well.
  EXPECT_EQ(errorOf([] {
              parseToolFile("matches:\n  - trigger: a\n    vars: " + repeated("[", 100) +
                            repeated("]", 100) + "\n");
            }),
            kTooDeepMessage);
  EXPECT_EQ(
      errorOf([] {
        parseToolFile("{\"combos\": [{\"x\": " + repeated("[", 100) + repeated("]", 100) + "}]}");
      }),
      kTooDeepMessage);
  // YAML's block items cost the parser memory each: fewer are taken than of
  // the values inside a flow list, which cost it nothing.
  EXPECT_EQ(errorOf([] { parseToolFile("matches:\n" + repeated("- 1\n", kMaxBlockNodes)); }),
            kTooManyNodesMessage);
  // Twice the number of values refused as block items passes when they stand in a flow list. This
  // holds only while 2 * kMaxBlockNodes stays below kMaxDocumentNodes, so a change to either
  // constant has to keep that distance.
  EXPECT_EQ(parseToolFile("x: [" + repeated("1,", 2 * kMaxBlockNodes) +
                          "1]\nmatches:\n  - {trigger: a, "
                          "replace: b}\n")
                .templates.size(),
            1u);
  // Ten fewer than the number refused above are accepted, and each "1" is then counted as a
  // skipped entry.
  EXPECT_EQ(parseToolFile("matches:\n" + repeated("- 1\n", kMaxBlockNodes - 10)).skippedCount(),
            kMaxBlockNodes - 10);
  // Not JSON after all, or no "combos" list: as any file it does not know.
  EXPECT_EQ(errorOf([] { parseToolFile(R"({"combos": [{"keyword": "a"}, )"); }),
            kUnknownFormatMessage);
  // A "combos" that is a map and not a list leaves the file unknown, even though it is valid JSON.
  EXPECT_EQ(errorOf([] { parseToolFile(R"({"combos": {"keyword": "a"}})"); }),
            kUnknownFormatMessage);
}

// The cancel flag is looked at while the document is read, not only between
// its entries: a file of values it does not take stops too.
TEST(ToolImport, CancellingStopsTheReadingOfADocument) {
  // Set before the reading starts, so the first look at the flag must end it. Neither file holds
  // an entry, so a reader that looked only between entries would run to the end and throw nothing.
  std::atomic<bool> cancel{true};
  const std::string espanso = "x: [" + repeated("1, ", 5000) + "1]\nmatches: []\n";
  const std::string beeftext = "{\"x\": [" + repeated("1, ", 5000) + "1], \"combos\": []}";
  for (const std::string& file : {espanso, beeftext}) {
    EXPECT_THROW(parseToolFile(file, {}, &cancel), ImportCancelled);
    // Without the flag the same files read through and give nothing, which shows that the
    // exception above comes from the flag and not from the content.
    EXPECT_EQ(parseToolFile(file).templates.size(), 0u);
  }
}

// What library.json holds: a CR LF is 4 bytes, a quote 2, the keys and id of
// each record, and the library already there.
TEST(ToolImport, TheBudgetCountsWhatTheLibraryFileWillHold) {
  // 400 lines: 1200 bytes of text, 2000 in the file ("x\r\n" each), and 203 more for the record.
  const std::string ahk = "::a::" + repeated("x`n", 400) + "\n::b::" + repeated("x`n", 400);
  // The record costs exactly 2203, that is 2000 for its text, 200 for keys and id, 1 for the title
  // "a" and 2 for ";a". The limit is inclusive: 2203 takes one record and twice that, 4406, takes
  // both.
  EXPECT_EQ(parseToolFile(ahk, {}, nullptr, {.fileBytes = 2200}).templates.size(), 0u);
  EXPECT_EQ(parseToolFile(ahk, {}, nullptr, {.fileBytes = 2203}).templates.size(), 1u);
  EXPECT_EQ(parseToolFile(ahk, {}, nullptr, {.fileBytes = 4406}).templates.size(), 2u);
  // Counts are measured as they will be stored before they are made: "x" and
  // 400 line breaks, lone or in pairs, are 1601 bytes and 801 of text.
  for (const std::string_view keys : {"{Enter 400}", "`r`n{Enter 399}", "`r{Enter 400}",
                                      "{Enter 199}`r{Enter 201}", "{Enter 398}`r`r"}) {
    // Each row makes 400 breaks by another way. A "`r" in front of a line break joins it into one
    // CR LF, so "{Enter 199}`r{Enter 201}" is 199 + 201 and not 401, while in "{Enter 398}`r`r"
    // the two CRs stand alone and are two breaks.
    SCOPED_TRACE(keys);
    const std::string counts = "::a::x" + std::string(keys) + "\n";
    // In the library file each break takes 4 bytes, so the text is 1 + 400 * 4 = 1601 and the
    // record 1601 + 203 = 1804. One byte less must refuse it.
    EXPECT_EQ(parseToolFile(counts, {}, nullptr, {.fileBytes = 1803}).templates.size(), 0u);
    const ToolImport found = parseToolFile(counts, {}, nullptr, {.fileBytes = 1804});
    ASSERT_EQ(found.templates.size(), 1u);
    EXPECT_EQ(found.templates[0].record.text, "x" + repeated("\r\n", 400));
  }

  // The estimate never falls below the writer's bytes, nor far above.
  LibraryDocument document;
  // The empty library written out. Subtracting its size from that of a library with one record
  // leaves what the record adds, indentation included.
  const std::string before = buildLibraryJson(document).dump(2);
  SnippetRecord r;
  r.id = "0123abcd-0123-4567-89ab-0123456789ab";
  r.title = "Báo \"giá\"";
  r.trigger = ";baogia";
  r.text = "Dạ\r\nshop\t\x01 gửi \\ ạ";
  r.hotkeySlot = 9;
  r.dynamicQR = true;
  r.quickReply = true;
  document.snippets.push_back(r);
  const std::size_t text = buildLibraryJson(document).dump(2).size() - before.size();
  EXPECT_GE(storedRecordBytes(r), text);
  // An estimate that is too low could let the library file pass its limit, so the lower bound is
  // strict. One that is too high only skips entries a little early, and 64 bytes of that are
  // allowed.
  EXPECT_LE(storedRecordBytes(r), text + 64);
  r.fileExtension = "png";
  // 300 bytes become 400 characters of base64. The file budget has to count the characters, the
  // picture budget the bytes.
  r.imageData = base64Encode(std::vector<std::uint8_t>(300, 7));
  document.snippets.back() = r;
  const std::size_t picture = buildLibraryJson(document).dump(2).size() - before.size();
  EXPECT_GE(storedRecordBytes(r), picture);
  EXPECT_LE(storedRecordBytes(r), picture + 128);

  const ImportLimits left = limitsBeside({r, r}, {.fileBytes = 10'000});
  EXPECT_EQ(left.fileBytes, 10'000 - 2 * storedRecordBytes(r));
  // Two pictures of 300 bytes each are taken off in decoded size, not as their 800 characters of
  // base64.
  EXPECT_EQ(left.pictureBytes, kMaxAllPictureBytes - 600);
  // The number of templates is not lowered by the records already there. The merge itself checks
  // the sum against kMaxSnippets.
  EXPECT_EQ(left.templates, kMaxSnippets);
  // A library already larger than the budget leaves 0. The sizes are unsigned, so a plain
  // subtraction would wrap round to a huge allowance.
  EXPECT_EQ(limitsBeside({r}, {.fileBytes = 10}).fileBytes, 0u);
  // The live library counts the same as its file's records.
  Snippet live;
  // The live snippet keeps its texts in UTF-16, the record in UTF-8. The sizes must be counted in
  // the encoding of the file, or the two calls would give different allowances. Neither id, hotkey
  // slot nor flags are set here although r has them, so these must not change the estimate.
  live.title = utf8ToUtf16(r.title);
  live.trigger = utf8ToUtf16(r.trigger);
  live.text = utf8ToUtf16(r.text);
  live.imageData = r.imageData;
  live.fileExtension = r.fileExtension;
  EXPECT_EQ(limitsBeside(std::vector<Snippet>{live, live}, {.fileBytes = 10'000}), left);
}

// A text's bytes in library.json and its size once CR LF, counted from the
// text as a reader made it, against the JSON writer's own output of the CR
// LF text; specials stand before, inside and after the eight-byte steps.
TEST(ToolImport, ATextIsMeasuredAsTheLibraryFileWillHoldIt) {
  const std::string rows[] = {
      "",
      "plain text, longer than eight bytes",
      "\n",
      "\r",
      "\r\n",
      "x\n\ny\r\rz\r\n\r\n",
      "abcdefg\"hijklmn\\opqrstu\x01vwxyzAB\tCDEFGHI\x1F",
      "Chào \"anh\"\nĐơn số 12\r\nGiao hôm nay\r",
      std::string(20, '\n') + "abc" + std::string(13, '\r'),
      std::string("abcdefgh\0ijk\0", 13),
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::string crLf;
    for (std::size_t i = 0; i < text.size(); ++i) {  // slowly: LF and CR alone become CR LF
      if (text[i] == '\r' || text[i] == '\n') {
        crLf += "\r\n";
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        crLf += text[i];
      }
    }
    const TextMeasure m = measureText(text);
    // Piece by piece, each piece once or repeated, the same as the whole text.
    TextMeasurer pieces;
    // Pieces of three bytes can part a CR from its LF or cut a character in two. The measurer has
    // to remember that the last byte was a CR, or such a pair would be counted as two lone breaks.
    for (std::size_t i = 0; i < text.size(); i += 3) pieces.put(text.substr(i, 3));
    EXPECT_EQ(pieces.done().storedBytes, m.storedBytes);
    EXPECT_EQ(pieces.done().loneBreaks, m.loneBreaks);
    TextMeasurer repeated;
    // Repeating is not simply four times the count, because the end of one copy can join the start
    // of the next. The row of 20 LF, "abc" and 13 CR has 33 lone breaks, and four copies have 132.
    // At each of the 3 seams a CR meets an LF and both stop being lone, which leaves 126.
    repeated.put(text, 4);
    const TextMeasure four = measureText(text + text + text + text);
    EXPECT_EQ(repeated.done().bytes, four.bytes);
    EXPECT_EQ(repeated.done().storedBytes, four.storedBytes);
    EXPECT_EQ(repeated.done().loneBreaks, four.loneBreaks);
    EXPECT_EQ(repeated.done().nulBytes, four.nulBytes);
    EXPECT_EQ(m.bytes, text.size());
    // dump() puts the text between quotes, and those two bytes are not part of the text.
    EXPECT_EQ(m.storedBytes, nlohmann::json(crLf).dump().size() - 2);
    EXPECT_EQ(m.storedBytes, storedJsonBytes(crLf));
    // A lone CR or LF gains one byte when it becomes CR LF, so the number of lone breaks is
    // exactly the growth of the text.
    EXPECT_EQ(text.size() + m.loneBreaks, crLf.size());
    EXPECT_EQ(m.nulBytes, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\0')));
  }
}

TEST(ToolImport, OnlyLocalPathsNamePictures) {
  const struct {
    // Judged by its letters alone, with the Windows rules on every platform: two slashes in front,
    // of either kind, mean another host or a device, and a colon is allowed only after a drive
    // letter with a slash behind it. Device names count with an extension and in any folder, but
    // "com10" and "console" are ordinary names.
    std::string_view path;
    bool local;
  } rows[] = {
      {"p.png", true},
      {"./sub/p.png", true},
      {"..\\p.png", true},
      {"C:\\Users\\a\\p.png", true},
      {"d:/p.png", true},
      {"\\p.png", true},
      {"\\\\server\\share\\p.png", false},
      {"//server/p.png", false},
      {"\\??\\UNC\\server\\share\\x.png", false},
      {"/?" "?/C:/x.png", false},
      {"\\\\?\\C:\\x.png", false},
      {"\\\\.\\pipe\\x", false},
      {"NUL", false},
      {"nul.png", false},
      {"sub\\CON .txt\\p.png", false},
      {"COM1.png", false},
      {"lpt9", false},
      {"COM\xC2\xB9.png", false},
      {"conout$", false},
      {"p.png:secret", false},
      {"C:p.png", false},
      {"C:\\p.png:x:$DATA", false},
      {"", false},
      {"com10.png", true},
      {"console.png", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(isLocalPicturePath(row.path), row.local);
  }
}

// "PNG:x" stands for a picture the system decodes; anything else fails.
std::vector<std::uint8_t> fakeToPng(std::span<const std::uint8_t> bytes) {
  // The size is tested first, since an empty span has no first byte to read. The exception is the
  // way a converter reports a picture it cannot read, and convertPictures turns it into a skipped
  // entry.
  if (bytes.size() < 4 || bytes[0] != 0x89) throw std::runtime_error("Khong doc duoc anh");
  // The answer is the same for each picture and differs from any input, so a test can tell
  // converted bytes from those of the file.
  const std::string png = "PNG!";
  return {png.begin(), png.end()};
}

// However a picture is spelled it is one file, read once and only when an
// entry within the budget needs it.
TEST(ToolImport, APictureIsOneFileReadOnceAfterTheBudget) {
  test::ScratchDir dir;
  test::writeBytes(dir.path / "p.png", test::readBytes(fixture("logo.png")));
  const PictureLoader beside = pictureLoaderBeside(dir.path);
  int reads = 0;
  // Keeps the real find and counts only the calls that open the file. The lambda holds beside and
  // reads by reference, so both must outlive the parsing.
  PictureLoader counted{beside.find, [&](const PictureFile& file) {
                          ++reads;
                          return beside.read(file);
                        }};
  std::string file = "matches:\n";
  std::string spelled = "./p.png";
  // Each round puts another "./" in front, so the 30 entries name the same file by 30 different
  // strings. Remembering pictures by their spelling would read it 30 times.
  for (int i = 0; i < 30; ++i, spelled = "./" + spelled) {
    file += "  - trigger: \":p" + std::to_string(i) + "\"\n    image_path: \"" + spelled + "\"\n";
  }
  ToolImport found = parseToolFile(file, counted);
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(found.templates.size(), 30u);
  // One copy in memory for all of them, converted once; each record to merge has its own.
  for (const FoundTemplate& t : found.templates) EXPECT_EQ(t.picture, found.templates[0].picture);
  int conversions = 0;
  convertPictures(found, [&](std::span<const std::uint8_t> bytes) {
    ++conversions;
    return fakeToPng(bytes);
  });
  EXPECT_EQ(conversions, 1);
  ASSERT_EQ(found.templates.size(), 30u);
  EXPECT_EQ(found.templates[29].picture, found.templates[0].picture);
  const std::vector<SnippetRecord> records = recordsToMerge(found);
  EXPECT_EQ(records[29].imageData, base64Encode(std::vector<std::uint8_t>{'P', 'N', 'G', '!'}));
  EXPECT_EQ(records[29].fileExtension, "png");
  reads = 0;
  // The picture is larger than the 10 bytes allowed. Its size is already known from find, so the
  // entries are skipped and the file is never opened.
  const ToolImport none = parseToolFile(file, counted, nullptr, {.pictureBytes = 10});
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(none.templates.size(), 0u);
  ASSERT_FALSE(none.skipped.empty());
  EXPECT_EQ(none.skipped[0].reason, kSkipPictureBudget);
}

TEST(ToolImport, WhatIsNoFileIsRefusedWithAMessage) {
  test::ScratchDir dir;
  EXPECT_EQ(errorOf([&] { readToolFile(dir.path); }), kNotAFileMessage);
  EXPECT_EQ(errorOf([&] { readToolFile(dir.path / "missing.txt"); }), "Khong doc duoc file");
#ifndef _WIN32
  const fs::path fifo = dir.path / "pipe.txt";
  // Opening a pipe that nobody writes to waits without end. The kind of file has to be checked
  // before the reading, or this test would hang here instead of failing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(errorOf([&] { readToolFile(fifo); }), kNotRegularFileMessage);
#endif
}

TEST(ToolImport, APictureNamedManyTimesIsReadOnceAndCountsEachTime) {
  std::string file = "matches:\n";
  for (int i = 0; i < 40; ++i) {
    file += "  - trigger: \":p" + std::to_string(i) + "\"\n    image_path: \"big.png\"\n";
  }
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2};
  int reads = 0;
  PictureLoader load;
  // find gives the size without the content, which is what the budget is checked against. The 10
  // has to match the 10 bytes that read returns below.
  load.find = [](std::string_view) { return std::optional(PictureFile{"big.png", 10}); };
  load.read = [&](const PictureFile&) {
    ++reads;
    return std::optional(png);
  };
  const ToolImport found = parseToolFile(file, load, nullptr, {.pictureBytes = 75});
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(found.templates.size(), 7u);  // 7 x 10 bytes within 75
  // The 40 entries less the 7 that fit. An eighth would make 80 bytes, and although the picture is
  // in memory by then, each template is charged for the copy the library will store.
  ASSERT_EQ(found.skippedCount(), 33u);
  EXPECT_EQ(found.skipped[0].reason, kSkipPictureBudget);
}

TEST(ToolImport, ACancelledReadingGivesNothing) {
  std::atomic<bool> cancel{true};
  EXPECT_THROW(readToolFile(fixture("macro.txt"), &cancel), ImportCancelled);
  // Read without the flag, so there is a finished result with a picture to convert. The flag then
  // has to stop convertPictures as a step of its own.
  ToolImport found = readToolFile(fixture("espanso.yml"));
  EXPECT_THROW(convertPictures(
                   found, [](auto) { return std::vector<std::uint8_t>{}; }, &cancel),
               ImportCancelled);
  cancel = false;
  EXPECT_EQ(readToolFile(fixture("macro.txt"), &cancel).templates.size(), 5u);
}

TEST(ToolImport, AnEntryWithoutCodeIsNamedAfterItsFirstWords) {
  // The \n in the raw string reaches the JSON reader as an escape and becomes a line break there.
  // The title is the first line that is not blank, without the spaces around it, and a text of
  // nothing but blanks has no such line and is skipped.
  const ToolImport found = parseToolFile(R"({"combos": [
      {"keyword": "", "snippet": "\n  Cảm ơn quý khách\nhẹn gặp lại"},
      {"keyword": "", "snippet": " \n\t "}]})");
  ASSERT_EQ(found.templates.size(), 1u);
  EXPECT_EQ(found.templates[0].record.trigger, "");
  EXPECT_EQ(found.templates[0].record.title, "Cảm ơn quý khách");
  ASSERT_EQ(found.skipped.size(), 1u);
  EXPECT_EQ(found.skipped[0].reason, kSkipEmpty);
}

TEST(ToolImport, OnlyExistingPictureFilesAreRead) {
  test::ScratchDir dir;
  const std::string png = test::readBytes(fixture("logo.png"));
  test::writeBytes(dir.path / "logo.png", png);
  test::writeBytes(dir.path / "notes.png", "not a picture");
  test::writeBytes(dir.path / "empty.png", "");
  fs::create_directory(dir.path / "folder.png");
  const PictureLoader load = pictureLoaderBeside(dir.path);
  // notes.png, empty.png and folder.png do exist beside the real picture, so a check for existence
  // alone would let them pass. The content and the kind of file have to count as well.
  const struct {
    std::string path;
    bool read;
  } rows[] = {
      {"logo.png", true},
      {(dir.path / "logo.png").string(), true},  // absolute
      {"notes.png", false},
      {"empty.png", false},
      {"folder.png", false},
      {"missing.png", false},
      {"", false},
      {"\xFF.png", false},
      // Another host or a device: never opened, whatever the path leads to.
      {"/" + (dir.path / "logo.png").generic_string(), false},
      {"\\\\server\\share\\logo.png", false},
      {"\\\\?\\" + (dir.path / "logo.png").string(), false},
      {"\\\\.\\pipe\\x", false},
      {"//server/logo.png", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const auto file = load.find(row.path);
    // Either step may refuse: find a path it does not accept, read a file that is no picture. The
    // test asks only for the final answer, so a check can move from one to the other without a
    // change here.
    const auto bytes = file ? load.read(*file) : std::nullopt;
    ASSERT_EQ(bytes.has_value(), row.read);
    if (bytes) {
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), png);
    }
  }
}

TEST(ToolImport, APictureThatFailsTheRulesSkipsItsEntry) {
  ToolImport found = readToolFile(fixture("espanso.yml"));
  // A copy of the good logo template that is given another position and a picture of its own.
  // Assigning the pointer changes only this copy, so the original keeps its picture.
  FoundTemplate broken = found.templates.back();
  broken.position = 15;
  broken.picture =
      std::make_shared<const std::string>(base64Encode(std::vector<std::uint8_t>{'B', 'M', 0, 0}));
  // Put in front, so the failing entry is removed while good ones still follow it. Five templates
  // and this one go in, and five must come out with the logo still last.
  found.templates.insert(found.templates.begin(), broken);
  convertPictures(found, fakeToPng);
  ASSERT_EQ(found.templates.size(), 5u);
  ASSERT_TRUE(found.templates.back().picture);
  EXPECT_EQ(*found.templates.back().picture,
            base64Encode(std::vector<std::uint8_t>{'P', 'N', 'G', '!'}));
  EXPECT_EQ(found.templates.back().record.fileExtension, "png");
  std::vector<std::size_t> positions;
  for (const SkippedEntry& s : found.skipped) positions.push_back(s.position);
  // The reading had skipped 14, 16 and 18, and the conversion adds 15. It must land between them,
  // since the preview names the first entries of this list and would otherwise give them out of
  // order.
  EXPECT_EQ(positions, (std::vector<std::size_t>{14, 15, 16, 18}));
  EXPECT_EQ(found.skipped[1].reason, kSkipPicture);
}

TEST(ToolImport, ThePreviewNamesTheFirstSkippedLines) {
  ToolImport found;
  found.format = ToolFormat::autohotkey;
  found.templates.resize(12);
  // Gives the positions 2, 4 and so on up to 14. With two lines listed, the preview names 2 and 4
  // and sums up the other five.
  for (std::size_t line = 1; line <= 7; ++line) found.skipped.push_back({line * 2, "quá dài"});
  EXPECT_EQ(importPreviewText(found, 2),
            "File AutoHotkey: 12 mẫu sẽ được nhập, 7 dòng bỏ qua.\n"
            "- dòng 2: quá dài\n- dòng 4: quá dài\n- … và 5 dòng khác\n\n"
            "Có: nhập thêm vào các mẫu hiện có (mã đã dùng thành mã_2, mã_3…).\n"
            "Không: không nhập.\n\nApp sẽ sao lưu dữ liệu cũ trước khi nhập.");
  found.format = ToolFormat::beeftext;
  // Beeftext positions count entries and not lines, so the preview has to use another word for
  // them than it does for AutoHotkey.
  found.skipped.resize(1);
  EXPECT_TRUE(importPreviewText(found).starts_with(
      "File Beeftext: 12 mẫu sẽ được nhập, 1 mục bỏ qua.\n- mục 2: quá dài\n\nCó:"));

  // More than the library holds, entries only counted, codes changed, cursor marks.
  found.format = ToolFormat::espanso;
  found.moreThanLibrary = true;
  found.skippedUnlisted = 4;
  // A written code that is not empty marks a template whose code was changed. Templates 0 and 3
  // are marked, and with one line listed the summary names the first and counts the other. The
  // same limit applies to the skipped entries: 1 in the list and 4 only counted make 5.
  found.templates[0].writtenCode = ":alpha:";
  found.templates[0].record.trigger = ";alpha";
  found.templates[3].writtenCode = ".dash";
  found.templates[3].record.trigger = ";dash";
  found.cursorMarksRemoved = 2;
  EXPECT_EQ(importSummaryText(found, 1),
            "File có hơn 5000 mẫu, quá số mẫu thư viện chứa được: chỉ 5000 mẫu đầu được đọc.\n"
            "File espanso: 12 mẫu sẽ được nhập, 5 dòng bỏ qua.\n- dòng 2: quá dài\n"
            "- … và 4 dòng khác\nMã đổi để gõ được:\n- :alpha: → ;alpha\n- … và 1 mã khác\n"
            "Đã bỏ dấu con trỏ $|$ ở 2 mẫu.");
}

// The live library in a scratch data folder, with ";ch" already taken.
class ToolMergeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The path is set before anything touches the live library, so whatever the calls below save
    // lands in the scratch folder.
    setLibraryFilePath(dir.path / "library.json");
    resetLiveLibrary();
    SnippetList list = {test::textSnippet(u"Chào", u";ch", u"Xin chào")};
    // A hotkey slot and the QR profile give the tests something a merge must leave alone: the
    // first snippet is compared as a whole afterwards, and the profile by its bank.
    list[0].hotkeySlot = 2;
    setLiveSnippets(std::move(list));
    saveQrProfile({"VCB", "0123456789", "A", "", "", true});
  }
  void TearDown() override {
    // The live library and its path are shared by the whole process, so they are put back for the
    // next test. The scratch folder is a member and is still there at this point, as it goes only
    // with the fixture object.
    resetLiveLibrary();
    setLibraryFilePath({});
  }
  // Counts the copies made before an import by the start of their names. A merge that was refused
  // or answered with no must leave none.
  std::size_t safetyCopies() const {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
      n += entry.path().filename().string().starts_with("truoc-khi-nhap-") ? 1 : 0;
    }
    return n;
  }
  test::ScratchDir dir;
};

TEST_F(ToolMergeTest, YesMergesAsABackupDoes) {
  const LibrarySnapshot before = snapshotLibrary();
  std::vector<SnippetRecord> records = recordsToMerge(readToolFile(fixture("macro.txt")));
  ASSERT_EQ(records.size(), 5u);
  EXPECT_NE(records[0].id, records[1].id);
  int asked = 0;
  // The question is answered with yes and counted at the same time, since ++asked is above 0 from
  // the first call on.
  const auto outcome = mergeRecordsIntoLibrary(records, dir.path, [&] { return ++asked > 0; });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(asked, 1);
  const LibrarySnapshot live = snapshotLibrary();
  ASSERT_EQ(live.snippets.size(), 6u);
  // The template that was there stays first and unchanged. The imported ";ch" is the one that
  // gives way and becomes ";ch_2".
  EXPECT_EQ(live.snippets[0], before.snippets[0]);
  EXPECT_EQ(live.snippets[1].trigger, u";ch_2");
  EXPECT_EQ(live.snippets[2].trigger, u";dc");
  EXPECT_EQ(live.snippets[5].trigger, u";CH");  // another code than ";ch" in the library too
  EXPECT_EQ(live.snippets[3].text, u"Kính gửi {ten_khach},\r\nBáo giá gửi kèm.\r\nTrân trọng.");
  EXPECT_EQ(live.snippets[3].id.size(), 36u);
  EXPECT_EQ(live.profile.bankID, "VCB");
  // The file on disk must match the live library after the merge, and the safety copy must match
  // it as it was before. Together they show that the copy was made first and that the merge was
  // then saved.
  EXPECT_EQ(parseLibraryDocument(readJsonFile(dir.path / "library.json")),
            toDocument(live.snippets, live.profile));
  EXPECT_EQ(parseLibraryDocument(readJsonFile(outcome->safetyCopy)),
            toDocument(before.snippets, before.profile));
}

TEST_F(ToolMergeTest, NoOrTheLimitChangesNothing) {
  const LibrarySnapshot before = snapshotLibrary();
  const std::vector<SnippetRecord> records = recordsToMerge(readToolFile(fixture("macro.txt")));
  // An answer of no gives an empty result. The count of safety copies at the end covers this call
  // too, so none may be made before the question is answered.
  EXPECT_FALSE(mergeRecordsIntoLibrary(records, dir.path, [] { return false; }));

  // 4998 templates and 3 more pass 5000: refused before the question.
  SnippetList full(kMaxSnippets - 2, test::textSnippet(u"t", u"", u"x"));
  giveMissingIds(full);
  replaceLibrary(full, before.profile);
  bool asked = false;
  EXPECT_EQ(
      errorOf([&] { mergeRecordsIntoLibrary(records, dir.path, [&] { return asked = true; }); }),
      "Qua 5000 mau");
  EXPECT_FALSE(asked);
  EXPECT_EQ(snapshotLibrary().snippets.size(), kMaxSnippets - 2);
  EXPECT_EQ(safetyCopies(), 0u);
}

}  // namespace
}  // namespace quillmar
