/*
 * Checks the library's JSON format from both sides: files and hand-built trees go through
 * parseLibraryDocument, and documents go through buildLibraryJson, writeJsonAtomically or
 * writeLibraryDocument and are read back. Failures are compared as text, caught by errorOf, where
 * an empty string means that nothing was thrown. The write tests watch two paths, library.json and
 * library.json.tmp: a failed write must leave the first with its old bytes, and no temporary file
 * that the writer itself opened. Some tests swap the flush or move step for a failing one. Those
 * hooks are shared by the whole process, so each test puts the real ones back before it checks its
 * results.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <vector>

#include "library/library_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "library/atomic_replace.h"
#include "library/base64.h"
#include "test_support.h"

namespace quillmar {
namespace {

using nlohmann::json;
using test::errorOf;

// Base64 text that the tests compare as a string, so a reader or writer that decoded and
// re-encoded it differently would be noticed.
constexpr std::string_view kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg"
    "==";
constexpr std::string_view kId1 = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr std::string_view kId2 = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";

// Reading and parsing both run inside the lambda, so the message may come from either step:
// bad-empty.json already fails as JSON, while bad-version-2.json is refused by
// parseLibraryDocument.
std::string loadError(std::string_view file) {
  return errorOf([&] { parseLibraryDocument(readJsonFile(test::corpusFile(file))); });
}

// Two kinds of message are pinned here: the library's own texts, and the JSON library's exception
// texts, which must come through unchanged. The second kind depends on the wording of
// nlohmann::json, so an upgrade of that library can change these rows without any change in the
// reader.
TEST(LibraryCorpus, DamagedFilesGiveTheirMessage) {
  struct Row {
    std::string_view file;
    std::string_view message;
  };
  const Row rows[] = {
      {"bad-version-2.json", "Ban sao luu khong duoc ho tro"},
      {"bad-version-string.json", "Ban sao luu khong duoc ho tro"},
      {"bad-snippets-object.json", "Ban sao luu khong duoc ho tro"},
      {"bad-images-null.json", "Du lieu anh bi loi"},
      {"bad-images-odd.json", "Du lieu anh bi loi"},
      {"bad-images-duplicate.json", "Trung anh"},
      {"bad-images-id-number.json",
       "[json.exception.type_error.302] type must be string, but is number"},
      {"bad-id-braces.json", "Ma mau khong hop le"},
      {"bad-id-case-duplicate.json", "Ma mau khong hop le"},
      {"bad-id-missing.json", "[json.exception.out_of_range.403] key 'id' not found"},
      {"bad-snippet-string.json", "[json.exception.type_error.304] cannot use at() with string"},
      {"bad-title-too-long.json", "Mau qua dai"},
      {"bad-text-number.json",
       "[json.exception.type_error.302] type must be string, but is number"},
      {"bad-quickreply-string.json",
       "[json.exception.type_error.302] type must be boolean, but is string"},
      {"bad-hotkey-10.json", "Phim tat khong hop le"},
      {"bad-hotkey-string.json",
       "[json.exception.type_error.302] type must be number, but is string"},
      {"bad-image-unmarked.json", "Thieu anh cua mau"},
      {"bad-image-missing.json", "Thieu anh cua mau"},
      {"bad-image-extension.json", "Dinh dang anh khong ho tro"},
      {"bad-image-empty.json", "Anh rong"},
      {"bad-image-base64.json", "Anh base64 khong hop le"},
      {"bad-image-orphan.json", "Anh khong thuoc mau nao"},
      {"bad-no-qrprofile.json", "[json.exception.out_of_range.403] key 'qrProfile' not found"},
      {"bad-top-array.json", "[json.exception.type_error.304] cannot use at() with array"},
      {"bad-comment.json",
       "[json.exception.parse_error.101] parse error at line 2, column 3: syntax error while "
       "parsing object key - invalid literal; last read: '{<U+000A>  /'; expected string literal"},
      {"bad-empty.json",
       "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const Row& row : rows) {
    // Names the file in a failure report; many rows expect the same message, which alone would not
    // tell them apart.
    SCOPED_TRACE(row.file);
    EXPECT_EQ(loadError(row.file), row.message);
  }
}

TEST(LibraryCorpus, WindowsFile) {
  const LibraryDocument d =
      parseLibraryDocument(readJsonFile(test::corpusFile("valid-windows.json")));
  // An ASSERT, because the lines below index up to snippets[2], which must not happen on a shorter
  // list.
  ASSERT_EQ(d.snippets.size(), 3u);
  const SnippetRecord& first = d.snippets[0];
  EXPECT_EQ(first.id, kId1);
  EXPECT_EQ(first.title, "Báo giá");
  // The line break must stay CRLF: the reader hands the text on without turning it into a bare LF.
  EXPECT_EQ(first.text, "Chào {ten_khach}\r\nGiá: {gia}");
  EXPECT_EQ(first.hotkeySlot, 1);
  EXPECT_EQ(first.imageData, kPng);  // kept as read
  EXPECT_EQ(first.fileExtension, "png");
  // An empty trigger stays empty; the ";" is put only in front of a trigger that has characters.
  EXPECT_EQ(d.snippets[1].trigger, "");
  EXPECT_TRUE(d.snippets[1].quickReply);
  EXPECT_TRUE(d.snippets[2].dynamicQR);
  EXPECT_EQ(d.qrProfile, (QrProfile{"vcb", "0123456789", "NGUYEN VAN A", "", "Cảm ơn anh", false}));
}

// Here "images" is an object instead of an array, and several fields are null or of a looser
// number type. The reader must turn them into the same SnippetRecord fields that the Windows file
// gives.
TEST(LibraryCorpus, MacEditionWithPictureObject) {
  const LibraryDocument d =
      parseLibraryDocument(readJsonFile(test::corpusFile("macos-images-object.json")));
  ASSERT_EQ(d.snippets.size(), 2u);
  const SnippetRecord& s = d.snippets[0];
  EXPECT_EQ(s.id, "c8a7e1f0-5d2b-4c3a-9e8f-7a6b5c4d3e2f");  // case kept
  EXPECT_EQ(s.trigger, ";camon");                           // ";" added
  EXPECT_EQ(s.hotkeySlot, 2);                               // 2.0
  EXPECT_FALSE(s.dynamicQR);                                // null
  EXPECT_TRUE(s.quickReply);
  EXPECT_EQ(s.fileExtension, "jpg");
  EXPECT_EQ(s.imageData, kPng);
  EXPECT_EQ(d.snippets[1].title, "");  // null
  EXPECT_EQ(d.snippets[1].trigger, "");
  EXPECT_EQ(d.qrProfile, (QrProfile{"970436", "VIETQR2024", "", "", "", true}));
}

// In the flat form the array alternates between an id and the picture object that belongs to it,
// the same layout that the picture tests below build by hand.
TEST(LibraryCorpus, MacEditionWithFlatPictureArray) {
  const LibraryDocument d =
      parseLibraryDocument(readJsonFile(test::corpusFile("macos-images-array.json")));
  ASSERT_EQ(d.snippets.size(), 1u);
  EXPECT_EQ(d.snippets[0].fileExtension, "heic");
  EXPECT_EQ(d.qrProfile, QrProfile{});  // "qrProfile": {}
}

// Neither oddity is an error: the leading byte order mark is skipped, and a profile of the wrong
// type reads as a default QrProfile. A missing "qrProfile" key, in contrast, is refused in the
// table of damaged files.
TEST(LibraryCorpus, ByteOrderMarkAndProfileThatIsNoObject) {
  const LibraryDocument d = parseLibraryDocument(readJsonFile(test::corpusFile("valid-bom.json")));
  EXPECT_TRUE(d.snippets.empty());
  EXPECT_EQ(d.qrProfile, QrProfile{});
}

// Builds the four top-level keys that the reader asks for, so that a test can spoil one of them
// and know that the error comes from that one.
json minimalFile(json snippets = json::array(), json images = json::array()) {
  return {
      {"version", 1}, {"snippets", snippets}, {"images", images}, {"qrProfile", json::object()}};
}

// Starts from a snippet that the reader accepts and sets one key. Passing "id" or "text"
// overwrites the default, so the value under test is then the sole one for that key.
json snippetWith(const char* key, json value) {
  json s = {{"id", kId1}, {"text", "x"}};
  s[key] = std::move(value);
  return s;
}

// Tries one value at a time in an otherwise valid file. Slots are cut toward zero and must then
// lie in 0 to 9: 3.9 gives 3, -0.5 gives 0 and 9.99 gives 9, but 10.0 and -1 are refused. The
// trigger's limit of 255 is measured before the ";" is added, so the stored trigger may be 256
// long.
TEST(LibraryParse, Fields) {
  struct Row {
    const char* key;
    json value;
    std::string_view error;  // "" = accepted
    int slot;
    std::string trigger;
  };
  const Row rows[] = {
      {"hotkeySlot", nullptr, "", 0, ""},
      {"hotkeySlot", 9, "", 9, ""},
      {"hotkeySlot", 3.9, "", 3, ""},
      {"hotkeySlot", -0.5, "", 0, ""},
      {"hotkeySlot", true, "", 1, ""},
      {"hotkeySlot", 10, "Phim tat khong hop le", 0, ""},
      {"hotkeySlot", -1, "Phim tat khong hop le", 0, ""},
      {"hotkeySlot", 9.99, "", 9, ""},
      {"hotkeySlot", 10.0, "Phim tat khong hop le", 0, ""},
      // Plain 32-bit conversion would wrap these into 1 and into undefined behaviour.
      {"hotkeySlot", 4294967297LL, "Phim tat khong hop le", 0, ""},
      {"hotkeySlot", 18446744073709551615ULL, "Phim tat khong hop le", 0, ""},
      {"hotkeySlot", 1e300, "Phim tat khong hop le", 0, ""},
      {"hotkeySlot", json::array(),
       "[json.exception.type_error.302] type must be number, but is array", 0, ""},
      {"trigger", "baogia", "", 0, ";baogia"},
      {"trigger", nullptr, "", 0, ""},
      {"trigger", std::string(255, 'a'), "", 0, ";" + std::string(255, 'a')},
      {"trigger", std::string(256, 'a'), "Mau qua dai", 0, ""},
      {"title", std::string(2000, 'a'), "", 0, ""},
      {"text", std::string(1'000'000, 'a'), "", 0, ""},
      {"text", std::string(1'000'001, 'a'), "Mau qua dai", 0, ""},
      {"dynamicQR", 1, "[json.exception.type_error.302] type must be boolean, but is number", 0,
       ""},
      {"id", "6F9619FF8B86D011B42D00C04FC964FF", "Ma mau khong hop le", 0, ""},
      {"id", "6F9619FF-8B86-D011-B42D-00C04FC964FG", "Ma mau khong hop le", 0, ""},
      {"id", " 6F9619FF-8B86-D011-B42D-00C04FC964F", "Ma mau khong hop le", 0, ""},
      {"id", 5, "[json.exception.type_error.302] type must be string, but is number", 0, ""},
      {"imageFilename", nullptr, "", 0, ""},  // null does not mark a picture
  };
  for (const Row& row : rows) {
    // The dump is cut to 40 characters because some rows hold a million of them.
    SCOPED_TRACE(std::string(row.key) + " = " + row.value.dump().substr(0, 40));
    // json::array is spelled out so that the list becomes an array of one snippet; bare braces
    // leave that choice to the JSON library's own rules for initializer lists.
    const json file = minimalFile(json::array({snippetWith(row.key, row.value)}));
    EXPECT_EQ(errorOf([&] { parseLibraryDocument(file); }), row.error);
    // A refused row has no document to look at. For an accepted one the file is parsed a second
    // time, since the lambda above throws its result away.
    if (row.error.empty()) {
      const LibraryDocument d = parseLibraryDocument(file);
      EXPECT_EQ(d.snippets[0].hotkeySlot, row.slot);
      EXPECT_EQ(d.snippets[0].trigger, row.trigger);
    }
  }
}

// The edit control and the clipboard end a text at its first NUL, so a text
// holding one could never be shown, saved or pasted whole: the reader drops
// NUL characters, after the length limits (which count them, as before).
TEST(LibraryParse, NulCharactersAreDropped) {
  const std::string text = R"({"version": 1, "images": [], "qrProfile": {}, "snippets": [
      {"id": ")" + std::string(kId1) +
                           R"(", "title": "Ch\u0000ào",
       "trigger": "\u0000bao\u0000", "text": "\u0000a\u0000\u0000\r\nb\u0000"},
      {"id": ")" + std::string(kId2) +
                           R"(", "trigger": "\u0000", "text": "x"}]})";
  const LibraryDocument d = parseLibraryDocument(parseLibraryText(text));
  EXPECT_EQ(d.snippets[0].title, "Chào");
  // The NULs go before the ";" is added: "\0bao\0" becomes "bao" and then ";bao". In the other
  // order a trigger made of NULs alone would end up as ";" instead of empty.
  EXPECT_EQ(d.snippets[0].trigger, ";bao");
  EXPECT_EQ(d.snippets[0].text, "a\r\nb");
  EXPECT_EQ(d.snippets[1].trigger, "");  // nothing left: no code
  // What was read is what the editor holds and what a save writes back.
  EXPECT_EQ(parseLibraryDocument(buildLibraryJson(d)), d);

  // The text is exactly 1,000,000 bytes with its NUL, which passes, and 999,999 remain after the
  // drop. With "b" added it is 1,000,001 bytes and is refused, although only 1,000,000 would be
  // left without the NUL.
  const std::string withNul = std::string(999'999, 'a') + '\0';
  const json atLimit = minimalFile(json::array({snippetWith("text", withNul)}));
  EXPECT_EQ(parseLibraryDocument(atLimit).snippets[0].text.size(), 999'999u);
  const json overLimit = minimalFile(json::array({snippetWith("text", withNul + "b")}));
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(overLimit); }), "Mau qua dai");

  // The older version's files go through the same rule.
  Snippet legacy;
  // The lengths are given because a string built from the bare pointer would end at the first NUL
  // and the test would have nothing to drop.
  legacy.title = std::u16string(u"T\0", 2);
  legacy.trigger = std::u16string(u";a\0b", 4);
  legacy.text = std::u16string(u"\0x\0", 3);
  // Changes the snippet in place. No ";" is added here; the trigger keeps the one it came with.
  fitToFileLimits(legacy);
  EXPECT_EQ(legacy.title, u"T");
  EXPECT_EQ(legacy.trigger, u";ab");
  EXPECT_EQ(legacy.text, u"x");
}

// The version must be a number equal to 1: 1.0 passes, but true does not, although a hotkeySlot of
// true is taken as 1. For "images" an array or an object will do.
TEST(LibraryParse, TopLevel) {
  json version10 = minimalFile();
  version10["version"] = 1.0;
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(version10); }), "");
  json versionTrue = minimalFile();
  versionTrue["version"] = true;
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(versionTrue); }), "Ban sao luu khong duoc ho tro");
  // A default-made json is null, so already the first lookup of a key fails, with the JSON
  // library's own message.
  EXPECT_EQ(errorOf([] { parseLibraryDocument(json()); }),
            "[json.exception.type_error.304] cannot use at() with null");
  json noImages = minimalFile();
  noImages.erase("images");
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(noImages); }),
            "[json.exception.out_of_range.403] key 'images' not found");
  EXPECT_EQ(errorOf([] { parseLibraryDocument(minimalFile(json::array(), json::object())); }), "");
  EXPECT_EQ(errorOf([] { parseLibraryDocument(minimalFile(json::array(), "x")); }),
            "Du lieu anh bi loi");
  // The first problem decides: a bad version wins over bad pictures.
  json both = minimalFile(json::array(), nullptr);
  both["version"] = 2;
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(both); }), "Ban sao luu khong duoc ho tro");
}

TEST(LibraryParse, AtMost5000Snippets) {
  json snippets = json::array();
  // Each id is 24 fixed characters and 12 digits, 36 in all, which fits in 40 with the closing
  // NUL. The counter in the last digits keeps the ids distinct, since a repeated id would be
  // refused for another reason.
  char id[40];
  for (int i = 0; i < 5001; ++i) {
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
    snippets.push_back({{"id", id}});
  }
  json full = minimalFile(snippets);
  // Drops the last of the 5001 entries, so the same data is tried once exactly at the limit and
  // once a single snippet above it.
  full["snippets"].erase(full["snippets"].size() - 1);
  EXPECT_EQ(parseLibraryDocument(full).snippets.size(), 5000u);
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(minimalFile(snippets)); }),
            "Ban sao luu khong duoc ho tro");
}

TEST(LibraryParse, PictureTotalOfOneFile) {
  // Six pictures of 24,999,999 bytes and a small one: 150,000,000 bytes pass,
  // 150,000,002 do not.
  const std::string big(33'333'332, 'A');
  // Four base64 characters carry three bytes, so 33,333,332 of them give 24,999,999 bytes. Six
  // such pictures make 149,999,994, and the 8 characters of the seventh add the last 6.
  json snippets = json::array();
  json images = json::array();
  char id[40];
  for (int i = 0; i < 7; ++i) {
    std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
    // The filename marks the snippet as having a picture. Without it the matching entry in
    // "images" would belong to no snippet, which is an error of its own.
    snippets.push_back({{"id", id}, {"imageFilename", "p.png"}});
    images.push_back(id);
    images.push_back({{"fileExtension", "png"}, {"data", i < 6 ? big : "AAAAAAAA"}});
  }
  json file = minimalFile(std::move(snippets), std::move(images));
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(file); }), "");
  // Index 13 is the picture of snippet 6, because ids sit at the even places and pictures at the
  // odd ones (2 * 6 + 1). Twelve characters with one "=" are 8 bytes instead of 6, which takes the
  // total to 150,000,002.
  file["images"][13]["data"] = "AAAAAAAAAAA=";
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(file); }), "Tong anh qua lon");
}

// 33,333,336 characters decode to 25,000,002 bytes, 3 more than the big pictures that pass in the
// test above. The message differs from the one for the total, so the two limits can be told apart.
TEST(LibraryParse, PictureOverTheLimit) {
  json file = minimalFile(
      json::array({{{"id", kId1}, {"imageFilename", "a.png"}}}),
      json::array({kId1, {{"fileExtension", "png"}, {"data", std::string(33'333'336, 'A')}}}));
  EXPECT_EQ(errorOf([&] { parseLibraryDocument(file); }), "Anh qua lon");
}

// The document written by the golden file's own generator, field by field.
LibraryDocument goldenDocument() {
  // The records are filled by position, so moving a member of SnippetRecord or QrProfile could
  // swap strings or flags here and still compile. The first snippet has a picture, a tab, quotes
  // and CRLF; the second has empty fields.
  LibraryDocument d;
  d.snippets.push_back({"Báo giá", ";baogia", "Chào {ten_khach}\r\nTổng: {gia} đ\t\"ok\"",
                        std::string(kId1), std::string(kPng), "png", false, true, 3});
  d.snippets.push_back({"Trống", "", "", std::string(kId2), "", "", true, false, 0});
  d.qrProfile = {"VCB", "0123456789", "NGUYỄN VĂN A", "50000", "Cảm ơn", false};
  return d;
}

TEST(LibraryWrite, LayoutIsByteForByteTheGoldenFile) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  writeJsonAtomically(path, buildLibraryJson(goldenDocument()));
  std::string written = test::readBytes(path);

  // "createdAt" is now, in seconds since 2001-01-01 UTC, with a fraction.
  const std::string key = "\"createdAt\": ";
  // The search text holds the space after the colon, so a change in the writer's spacing already
  // stops the test here.
  const std::size_t at = written.find(key);
  ASSERT_NE(at, std::string::npos);
  const std::size_t begin = at + key.size();
  // The value is taken up to the next comma, which works because "createdAt" is not the last
  // member of the file.
  const std::size_t end = written.find(',', begin);
  const double createdAt = std::stod(written.substr(begin, end - begin));
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
      978'307'200.0;
  EXPECT_NEAR(createdAt, now, 60.0);
  // The time differs from run to run, so it is replaced by the fixed marker that stands in the
  // golden file; the remaining bytes must match as they are.
  written.replace(begin, end - begin, "\"CREATED\"");

  EXPECT_EQ(written, test::readBytes(test::corpusFile("golden-written.json")));
  // The file must start without a byte order mark and end on its closing brace, with no line break
  // after it.
  EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(written.back(), '}');
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
}

// The writer makes its bytes as it goes: they are the tree's text byte for
// byte, for every kind of content, and read back as the document.
TEST(LibraryWrite, TheStreamedFileIsTheTreesTextByteForByte) {
  // Holds what a JSON writer has to escape or may leave alone: backslash, quotes, control
  // characters, DEL, "/" and a non-ASCII letter. The second snippet adds long strings.
  LibraryDocument escapes;
  escapes.snippets.push_back({"a\\b \"q\" \x01\x1f\x7f", ";x/y", "tab\tline\nend\r\n\u00e9",
                              std::string(kId1), std::string(kPng), "jpeg", true, true, 9});
  escapes.snippets.push_back({std::string(2000, 'x'), "", std::string(200'000, 'y'),
                              std::string(kId2), "", "", false, false, 0});
  const LibraryDocument rows[] = {LibraryDocument{}, goldenDocument(), escapes};
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  for (const LibraryDocument& d : rows) {
    SCOPED_TRACE(d.snippets.size());
    // Both modes must give the same bytes. Apart from the very first, each write also replaces the
    // file of the one before.
    for (const ReadBack readBack : {ReadBack::no, ReadBack::yes}) {
      writeLibraryDocument(path, d, readBack);
      const std::string written = test::readBytes(path);
      json tree = buildLibraryJson(d);
      // The tree gets its own time when it is built, so the written one is copied into it before
      // the two texts are compared.
      tree["createdAt"] = json::parse(written).at("createdAt");
      EXPECT_EQ(written, tree.dump(2, ' ', false, json::error_handler_t::strict));
      EXPECT_EQ(parseLibraryDocument(readJsonFile(path)), d);
      EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
    }
  }
  // Text the tree refuses to write is refused alike, half way: nothing stays.
  LibraryDocument bad = goldenDocument();
  // 0xFF cannot occur in UTF-8. It sits in the second snippet, so the writer meets it after it has
  // begun with the first.
  bad.snippets[1].text = "ok\xFF";
  // The file still holds the last document of the loop. Had the bad document been written after
  // all, these bytes would differ, which also covers the case where both error texts are empty.
  const std::string before = test::readBytes(path);
  EXPECT_EQ(errorOf([&] { writeLibraryDocument(path, bad, ReadBack::yes); }), errorOf([&] {
              (void)buildLibraryJson(bad).dump(2, ' ', false, json::error_handler_t::strict);
            }));
  EXPECT_EQ(test::readBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
}

// An empty library still writes its tables as arrays and the profile with six members. The number
// types matter too: the version is an integer, printed as 1, and the time is a float.
TEST(LibraryWrite, EmptyLibraryHasEmptyTables) {
  const json j = buildLibraryJson({});
  EXPECT_EQ(j["snippets"], json::array());
  EXPECT_EQ(j["images"], json::array());
  EXPECT_EQ(j["version"], 1);
  EXPECT_TRUE(j["version"].is_number_integer());
  EXPECT_TRUE(j["createdAt"].is_number_float());
  EXPECT_EQ(j["qrProfile"].size(), 6u);
  EXPECT_EQ(parseLibraryDocument(j), LibraryDocument{});
}

TEST(LibraryWrite, DocumentRoundTripsThroughAFile) {
  test::ScratchDir dir;
  const auto path = dir.path / "backup.json";
  const LibraryDocument d = goldenDocument();
  writeJsonAtomically(path, buildLibraryJson(d));
  EXPECT_EQ(parseLibraryDocument(readJsonFile(path)), d);
}

// The directory in the temporary file's place makes the very first step fail. As the writer never
// opened that path, its cleanup must leave it alone.
TEST(LibraryWrite, FailedTemporaryWriteKeepsTheOldFile) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  test::writeBytes(path, "old content");
  std::filesystem::create_directory(dir.path / "library.json.tmp");  // cannot be opened as a file
  EXPECT_EQ(errorOf([&] { writeJsonAtomically(path, buildLibraryJson(goldenDocument())); }),
            "Khong ghi duoc file");
  EXPECT_EQ(test::readBytes(path), "old content");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "library.json.tmp"));  // not ours to delete
}

// Each failing step after the temporary file was opened: the error, the old
// file kept, and no temporary file left to hold the disk's space.
TEST(LibraryWrite, EveryFailedStepRemovesTheTemporaryFile) {
  // Static, so that the lambdas below can name it without a capture. It is filled in by a separate
  // assignment, which runs on each call of the test.
  static ReplaceSteps realSteps;
  realSteps = systemReplaceSteps();
  struct Row {
    const char* name;
    std::function<void()> arrange;  // undone by the row's own `restore`
    std::function<void()> restore;
    // An empty check means that the written file is not looked at before the move; the "read back"
    // row is the one that gives a check.
    WrittenFileCheck check;
    const char* message;
  };
#ifndef _WIN32
  // Lowering just the soft limit lets the process raise it again later, up to the hard limit,
  // without special rights.
  rlimit realLimit{};
  getrlimit(RLIMIT_FSIZE, &realLimit);
#endif
  const std::vector<Row> rows = {
      {"move",
       [] { setReplaceFileForTesting([](const auto&, const auto&) { return false; }); },
       [] { setReplaceFileForTesting(replaceFileAtomically); },
       {},
       "Khong luu duoc file"},
      {"flush",
       [] {
         // Replaces the flush alone and keeps the real move, so the error can come from no other
         // step.
         setReplaceStepsForTesting(
             {[](FileHandle, const std::filesystem::path&) { return false; }, realSteps.moveOnto});
       },
       [] { setReplaceStepsForTesting(realSteps); },
       {},
       "Khong ghi duoc file"},
      {"read back", [] {}, [] {},
       [](const std::filesystem::path& written) { parseLibraryDocument(readJsonFile(written)); },
       "Khong ghi duoc file"},
#ifndef _WIN32
      // A disk that fills up while writing: the write itself fails with EFBIG.
      {"write",
       [&] {
         // The default action of SIGXFSZ ends the process. Once it is ignored, a write past the
         // limit returns an error that the writer can handle.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = realLimit;
         small.rlim_cur = 4096;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &realLimit);
         std::signal(SIGXFSZ, SIG_DFL);
       },
       {},
       "Khong ghi duoc file"},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::ScratchDir dir;
    const auto path = dir.path / "library.json";
    test::writeBytes(path, "old content");
    // One tree serves the whole table: version 2 makes the read-back check throw, and 100,000
    // bytes of padding run far past the 4096-byte file limit. The check's own message must not
    // show; the caller sees the general write error.
    const json notALibrary = {{"version", 2}, {"padding", std::string(100'000, 'x')}};
    row.arrange();
    const std::string error = errorOf([&] { writeJsonAtomically(path, notALibrary, row.check); });
    // Runs before the expectations, and is reached because errorOf has already caught the
    // exception. The small file limit would otherwise also hold for whatever the test program
    // writes next.
    row.restore();
    EXPECT_EQ(error, row.message);
    EXPECT_EQ(test::readBytes(path), "old content");
    EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
  }
}

// The bytes on the disk are not those meant (cut short here, through the
// writing handle): the read-back refuses them before they replace the file.
TEST(LibraryWrite, AFileThatDoesNotReadBackReplacesNothing) {
  static ReplaceSteps realSteps;
  // The setter returns the steps it replaces, and the lambda calls them later through realSteps,
  // when the assignment is done. Cutting inside the flush step places the damage after the last
  // byte is written and before the read-back.
  realSteps = setReplaceStepsForTesting({[](FileHandle handle, const std::filesystem::path& file) {
#ifdef _WIN32
                                           LARGE_INTEGER at{};
                                           at.QuadPart = 100;
                                           // SetEndOfFile cuts at the current position, so the
                                           // pointer has to be moved to byte 100 first.
                                           SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
                                           SetEndOfFile(handle);
#else
                                           if (ftruncate(handle, 100) != 0) return false;
#endif
                                           // The real flush still runs and its result is returned,
                                           // so the step itself reports success and only the
                                           // read-back can notice the lost bytes.
                                           return realSteps.flushData(handle, file);
                                         },
                                         systemReplaceSteps().moveOnto});
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  // The hook is already in place, but no check is given here, so this file is cut too and still
  // moved onto the path. It serves only as old content to compare with.
  writeJsonAtomically(path, buildLibraryJson({}));
  const std::string before = test::readBytes(path);
  const std::string error =
      errorOf([&] { writeLibraryDocument(path, goldenDocument(), ReadBack::yes); });
  setReplaceStepsForTesting(realSteps);
  EXPECT_EQ(error, "Khong ghi duoc file");
  EXPECT_EQ(test::readBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
  // Whole bytes pass the same check.
  writeLibraryDocument(path, goldenDocument(), ReadBack::yes);
  EXPECT_EQ(parseLibraryDocument(readJsonFile(path)), goldenDocument());
}

TEST(LibraryWrite, FailedMoveKeepsTheOldFile) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  test::writeBytes(path, "old content");
  // Only the move fails, after the temporary file has been completely written. The message is the
  // one for saving, not the one for writing.
  const ReplaceFileFn real = setReplaceFileForTesting(
      [](const std::filesystem::path&, const std::filesystem::path&) { return false; });
  const std::string error =
      errorOf([&] { writeJsonAtomically(path, buildLibraryJson(goldenDocument())); });
  setReplaceFileForTesting(real);
  EXPECT_EQ(error, "Khong luu duoc file");
  EXPECT_EQ(test::readBytes(path), "old content");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
  // With the real move back in place the same write succeeds, so the failed attempt left nothing
  // that blocks the next one.
  writeJsonAtomically(path, buildLibraryJson(goldenDocument()));
  EXPECT_EQ(parseLibraryDocument(readJsonFile(path)), goldenDocument());
}

TEST(LibraryWrite, TextOver200MegabytesIsNotWritten) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  // The string alone has exactly kMaxFileBytes characters; its two quotes take the JSON text 2
  // bytes over the limit.
  json big = std::string(kMaxFileBytes, 'a');  // plus the quotes
  EXPECT_EQ(errorOf([&] { writeJsonAtomically(path, big); }), "Du lieu qua 200 MB");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "library.json.tmp"));
}

TEST(LibraryWrite, InvalidUtf8IsRefused) {
  test::ScratchDir dir;
  const auto path = dir.path / "library.json";
  // The index in the message counts bytes from 0: "a" is byte 0 and 0xFF is byte 1.
  EXPECT_EQ(errorOf([&] { writeJsonAtomically(path, json("a\xFF")); }),
            "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(LibraryRead, SizeLimitAndMissingFile) {
  test::ScratchDir dir;
  const auto path = dir.path / "big.json";
  test::writeBytes(path, "{}");
  // Growing the file by resizing avoids writing 200 MB. Cutting it back to 2 bytes below brings
  // the "{}" out again, and that reads normally.
  std::filesystem::resize_file(path, kMaxFileBytes + 1);
  EXPECT_EQ(errorOf([&] { readJsonFile(path); }), "File qua 200 MB");
  std::filesystem::resize_file(path, 2);
  EXPECT_EQ(readJsonFile(path), json::object());
  // Checked by type, because the text of a filesystem_error differs between platforms and standard
  // libraries.
  EXPECT_THROW(readJsonFile(dir.path / "missing.json"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace quillmar
