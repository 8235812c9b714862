// The Win32 half of the library: the data folder with settings.ini and the
// legacy migration, and the picture codec with the editor's picture operations.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>

#include "library/base64.h"
#include "library/data_folder.h"
#include "library/library_file.h"
#include "library/pictures.h"
#include "library/settings.h"
#include "library/template_model.h"
#include "library/text_encoding.h"
#include "state/shared_state.h"
#include "tests/error_text.h"
#include "tests/win_test_support.h"

namespace quillmar {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::writeFileBytes;

using test::errorOf;

// Puts the UTF-16 little-endian byte order mark in front and copies the characters as they lie in
// memory. On Windows wchar_t has two bytes, hence the factor 2.
std::string utf16File(std::wstring_view text) {
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return bytes;
}

// Gives each test its own scratch folder, since GoogleTest builds a new fixture object per test.
// The settings and the snippet list are globals of the process and do carry over, so tests set
// them before a start whose effect they check.
class DataFolderTest : public ::testing::Test {
 protected:
  fs::path folder() const { return scratch_.path() / "QuillmarRevuzeverarBeta"; }
  // Writes the settings file before the start, so that initDataFolderIn finds an existing folder
  // instead of creating one.
  void prepare(std::string_view settingsBytes) {
    fs::create_directories(folder());
    writeFileBytes(folder() / "settings.ini", settingsBytes);
  }
  // Sets the live options directly, without the file. Tests use it to plant values that differ
  // from the expected ones, so that a start which left them alone would be noticed.
  void setFlags(uint8_t vni, uint8_t modern, uint8_t restore) {
    hookSettings = packHookSettings({vni != 0, modern != 0, restore != 0, false, false});
  }
  test::ScratchFolder scratch_;
};

TEST_F(DataFolderTest, FirstStartCreatesFolderAndBomOnlySettings) {
  // These are the opposite of the defaults expected below: VNI off, modern tone and restore on.
  setFlags(1, 0, 0);
  setLiveSnippets({});
  initDataFolderIn(scratch_.path());

  EXPECT_EQ(dataFolder(), folder());
  // The new file holds nothing but the byte order mark; the options come from the defaults, not
  // from written keys.
  EXPECT_EQ(readFileBytes(folder() / "settings.ini"), (std::vector<uint8_t>{0xFF, 0xFE}));
  EXPECT_FALSE(currentHookSettings().vni);
  EXPECT_TRUE(currentHookSettings().modernTone);
  EXPECT_TRUE(currentHookSettings().restoreEnglish);
  EXPECT_FALSE(fs::exists(folder() / "library.json")) << "written only by the first change";

  // A first start makes 20 blank snippets in memory. The first nine get the slots 1 to 9 and the
  // rest get 0; the set shows that the 36-character ids all differ.
  ASSERT_EQ(liveSnippets()->size(), 20u);
  std::set<std::string> ids;
  for (size_t i = 0; i < 20; ++i) {
    const Snippet& s = (*liveSnippets())[i];
    SCOPED_TRACE(i);
    EXPECT_FALSE(hasContent(s));
    EXPECT_EQ(s.hotkeySlot, i < 9 ? static_cast<int>(i) + 1 : 0);
    EXPECT_EQ(s.id.size(), 36u);
    ids.insert(s.id);
  }
  EXPECT_EQ(ids.size(), 20u);
}

// "yes", "true" and "10" all count as off, so the value is compared as text and not read as a
// number or by its first character.
TEST_F(DataFolderTest, OnlyTheTextOneSwitchesAnOptionOn) {
  struct Row {
    const wchar_t* keyboard;
    uint8_t vni, modern, restore;
  };
  const Row rows[] = {
      {L"VNI=yes\r\nModern=0\r\nRestore=true\r\n", 0, 0, 0},
      {L"VNI=1\r\nModern=1\r\nRestore=1\r\n", 1, 1, 1},
      {L"VNI=10\r\n", 0, 1, 1},  // absent keys keep their defaults
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(utf16ToUtf8(fromWide(row.keyboard)));
    // Overwrites the settings in the same folder and starts again, so each row also has to replace
    // the options that the row before left behind.
    prepare(utf16File(std::wstring(L"[Keyboard]\r\n") + row.keyboard));
    initDataFolderIn(scratch_.path());
    EXPECT_EQ(currentHookSettings().vni, row.vni != 0);
    EXPECT_EQ(currentHookSettings().modernTone, row.modern != 0);
    EXPECT_EQ(currentHookSettings().restoreEnglish, row.restore != 0);
  }
}

TEST_F(DataFolderTest, SavedSettingsAreReadAtTheNextStartInUtf16) {
  initDataFolderIn(scratch_.path());
  // Changes a copy of the current settings, so the options not named here keep their values and
  // can be compared after the restart.
  Settings next = currentSettings();
  next.vni = true;
  next.modern = false;
  next.dark = true;
  ASSERT_TRUE(saveSettings(next));
  // Turns the three live options the wrong way round after the save. The expected values can then
  // only come from the file.
  setFlags(0, 1, 0);
  initDataFolderIn(scratch_.path());
  EXPECT_TRUE(currentHookSettings().vni);
  EXPECT_FALSE(currentHookSettings().modernTone);
  EXPECT_TRUE(currentHookSettings().restoreEnglish);
  EXPECT_EQ(currentSettings(), next);

  const std::vector<uint8_t> bytes = readFileBytes(folder() / "settings.ini");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  // Skips the two bytes of the byte order mark and reads the rest as two-byte characters, so the
  // search below fails if the save switched to another encoding.
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2),
                          (bytes.size() - 2) / 2);
  EXPECT_NE(text.find(L"VNI=1"), std::wstring::npos) << "still UTF-16";
}

TEST_F(DataFolderTest, LegacyTemplatesAreMigratedWithHotkeysOnTheFirstNine) {
  // Builds the older layout: titles and triggers sit in settings.ini under [Reply1] to [Reply20],
  // and each text has a file of its own, reply-1.txt and so on.
  std::wstring ini;
  for (int n = 1; n <= 20; ++n) {
    ini += L"[Reply" + std::to_wstring(n) + L"]\r\nTitle=Mẫu số " + std::to_wstring(n) +
           L"\r\nTrigger=" + (n == 3 ? L"khongcham" : L";m" + std::to_wstring(n)) + L"\r\n";
  }
  prepare(utf16File(ini));
  for (int n = 1; n <= 20; ++n) {
    if (n == 4) continue;  // missing file: empty text
    // Text 5 holds 0xC3, which needs a continuation byte but is followed by a space. Such a file
    // gives an empty text, the same as the missing file 4, and the start goes on.
    writeFileBytes(folder() / ("reply-" + std::to_string(n) + ".txt"),
                   n == 5 ? std::string("bad \xC3 utf8")
                          : "Chào anh " + std::to_string(n) + "\r\nDòng hai {ten_khach}");
  }
  const auto before = readFileBytes(folder() / "reply-1.txt");

  initDataFolderIn(scratch_.path());

  ASSERT_EQ(liveSnippets()->size(), 20u);
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    // Templates are numbered from 1 and the list from 0, so template n must land at n - 1; a gap
    // such as the missing text 4 does not move the later ones.
    const Snippet& s = (*liveSnippets())[static_cast<size_t>(n - 1)];
    EXPECT_EQ(s.title, fromWide(L"Mẫu số " + std::to_wstring(n)));
    // The migration leaves a trigger without ";" as it is, unlike the reader of library.json,
    // which adds one.
    EXPECT_EQ(s.trigger, n == 3 ? u"khongcham" : fromWide(L";m" + std::to_wstring(n)))
        << "taken as stored";
    if (n == 4 || n == 5) {
      EXPECT_TRUE(s.text.empty());
    } else {
      EXPECT_EQ(s.text, fromWide(L"Chào anh " + std::to_wstring(n) + L"\r\nDòng hai {ten_khach}"));
    }
    // Slots follow the template's number, so templates 4 and 5 keep theirs although their texts
    // are empty.
    EXPECT_EQ(s.hotkeySlot, n <= 9 ? n : 0);
    EXPECT_EQ(s.id.size(), 36u);
  }
  EXPECT_EQ(readFileBytes(folder() / "reply-1.txt"), before) << "older files stay as they were";
  EXPECT_FALSE(fs::exists(folder() / "library.json"));
}

// The older version knew no limits; what the file cannot hold is cut at a
// character boundary, so that the first save loads again.
TEST_F(DataFolderTest, OverlongLegacyTemplatesAreCutToTheFileLimits) {
  // The title's limit is 2000 bytes of UTF-8, so 1000 of these two-byte letters stay.
  const std::wstring title(1023, L'\x01B0');  // ư: 2 bytes each, 2046 in all
  const std::wstring trigger(600, L'a');      // no ";": the reader adds one
  prepare(utf16File(L"[Reply1]\r\nTitle=" + title + L"\r\nTrigger=" + trigger +
                    L"\r\n[Reply2]\r\nTitle=ok\r\nTrigger=;ok\r\n"));
  // The last letter takes two bytes and would end at byte 1,000,001. It is dropped whole, which
  // leaves 999,999 bytes and not half a letter.
  writeFileBytes(folder() / "reply-1.txt", std::string(999'999, 'x') + "\xC6\xB0");
  writeFileBytes(folder() / "reply-2.txt", std::string(1'000'000, 'y'));
  initDataFolderIn(scratch_.path());

  // A copy, because the live list is replaced by the update and the reload further down, and the
  // results are compared with the state before them.
  const SnippetList migrated = *liveSnippets();
  EXPECT_EQ(migrated[0].title, std::u16string(1000, u'\x01B0'));
  EXPECT_EQ(migrated[0].trigger, std::u16string(255, u'a'));
  EXPECT_EQ(migrated[0].text, std::u16string(999'999, u'x'));  // ư would make 1,000,001
  EXPECT_EQ(migrated[1].text.size(), 1'000'000u);              // exactly at the limit: kept
  // Stores the third snippet unchanged, just to bring about the first save of the whole library.
  // The reload then reads that file, which the ";" now in front of the long trigger confirms.
  ASSERT_TRUE(updateSnippetAt(2, migrated[2]));
  loadLibrary();
  EXPECT_EQ((*liveSnippets())[0].title, migrated[0].title);
  EXPECT_EQ((*liveSnippets())[0].trigger, u";" + migrated[0].trigger);
  EXPECT_EQ((*liveSnippets())[1].text, migrated[1].text);
}

// The folder holds both a library and older templates. The single snippet with the library's title
// shows that the templates were not looked at, as a migration would have made 20.
TEST_F(DataFolderTest, ExistingLibraryIsLoadedInsteadOfMigrating) {
  prepare(utf16File(L"[Reply1]\r\nTitle=cu\r\n"));
  writeFileBytes(folder() / "library.json",
                 R"({"version": 1, "snippets": [{"id": "0A1B2C3D-0000-4000-8000-00000000000A",
                     "title": "Báo giá", "trigger": "baogia", "text": "Giá {gia}",
                     "hotkeySlot": 2}],
                     "images": [], "qrProfile": {"bankID": "970436"}})");
  initDataFolderIn(scratch_.path());
  ASSERT_EQ(liveSnippets()->size(), 1u);
  EXPECT_EQ((*liveSnippets())[0].title, u"Báo giá");
  EXPECT_EQ((*liveSnippets())[0].trigger, u";baogia");
  EXPECT_EQ(liveQrProfile().bankID, "970436");
}

// A library saved by a version that kept NUL characters still starts: the
// editor gets the whole text without them, and start-up leaves the file alone.
TEST_F(DataFolderTest, LibraryWithNulCharactersStartsWithTheTextWhole) {
  // The settings hold just their byte order mark, so nothing but the library file can decide how
  // this start goes.
  prepare("\xFF\xFE");
  const std::string bytes =
      R"({"version": 1, "snippets": [{"id": "0A1B2C3D-0000-4000-8000-00000000000A",
          "title": "B\u0000áo", "text": "Giá\u0000 {gia}\r\nhết"}],
          "images": [], "qrProfile": {}})";
  writeFileBytes(folder() / "library.json", bytes);
  initDataFolderIn(scratch_.path());
  ASSERT_EQ(liveSnippets()->size(), 1u);
  EXPECT_EQ((*liveSnippets())[0].title, u"Báo");
  EXPECT_EQ((*liveSnippets())[0].text, u"Giá {gia}\r\nhết");
  const std::vector<uint8_t> after = readFileBytes(folder() / "library.json");
  EXPECT_EQ(std::string(after.begin(), after.end()), bytes);
}

TEST_F(DataFolderTest, InvalidLibraryFailsStartAndStaysByteIdentical) {
  // Three ways to be invalid: JSON that breaks off, a file of zero bytes, and a version that is
  // not supported. The empty file must not be taken for a missing one, since a first start would
  // then begin a new library in its place.
  for (std::string bad : {std::string("{\"version\": 1, \"snippets\": ["), std::string(""),
                          std::string("{\"version\": 2, \"snippets\": [], \"images\": [], "
                                      "\"qrProfile\": {}}")}) {
    SCOPED_TRACE(bad);
    prepare("\xFF\xFE");
    writeFileBytes(folder() / "library.json", bad);
    EXPECT_THROW(initDataFolderIn(scratch_.path()), std::exception);
    // The user's data may still be recoverable from a damaged file, so a failed start must not
    // rewrite it or leave a temporary file beside it.
    const std::vector<uint8_t> after = readFileBytes(folder() / "library.json");
    EXPECT_EQ(std::string(after.begin(), after.end()), bad);
    EXPECT_FALSE(fs::exists(folder() / "library.json.tmp"));
  }
}

TEST_F(DataFolderTest, UncreatableFolderFailsStart) {
  // The data folder would have to be created below a path that is a plain file, which the file
  // system refuses.
  writeFileBytes(scratch_.path() / "blocker", "a file where a folder must go");
  EXPECT_THROW(initDataFolderIn(scratch_.path() / "blocker"), std::exception);
}

// The error box's text, read from the box itself by a timer of this thread.
std::wstring shownErrorText;
// Runs on the test's own thread while the box is open, because the box's modal loop also
// dispatches timer messages.
void CALLBACK readErrorBox(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = FindWindowW(L"#32770", L"Quillmar");
  // The box may not be up at the first tick. The timer is left running, so the next tick tries
  // again.
  if (!box) return;
  // Stops the timer before the box is closed, so that no later tick can meet the box of the next
  // row.
  KillTimer(nullptr, id);
  wchar_t text[512] = {};
  // 0xFFFF is the control id that Windows gives the text of a message box.
  GetDlgItemTextW(box, 0xFFFF, text, 512);
  shownErrorText = text;
  // Posted, not sent, so the callback returns first and the box then closes as if OK had been
  // pressed.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(ErrorBox, ShowsTheUtf8TextWithInvalidBytesAsHex) {
  struct Row {
    std::string what;
    std::wstring shown;
  };
  const Row rows[] = {
      {"Không lưu được thay đổi.", L"Không lưu được thay đổi."},
      {"Khong luu duoc file", L"Khong luu duoc file"},
      {"bad \xC3", L"bad \\xC3"},
      {"invalid literal; last read: '\xFF'", L"invalid literal; last read: '\\xFF'"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // This text stays in place if the timer never found a box, so the text of the row before
    // cannot pass for a result.
    shownErrorText = L"(no box)";
    // The timer has to be set before showErrorBox, which does not return until the box is closed.
    SetTimer(nullptr, 0, 50, readErrorBox);
    showErrorBox(std::runtime_error(row.what));
    EXPECT_EQ(shownErrorText, row.shown);
  }
}

// ---- Pictures --------------------------------------------------------------

fs::path fixture(const char* name) { return fs::path(QUILLMAR_PICTURE_FIXTURES) / name; }

constexpr const char* unsupported =
    "Anh khong ho tro hoac qua 16 megapixel. Dung PNG/JPG/BMP/TIFF (HEIC can doi sang PNG).";

// Whatever the input format, the result is a PNG of the same size and below 25,000,000 bytes. The
// picture is decoded again, so the check covers its real dimensions and not just the signature.
TEST(Pictures, CommonFormatsBecomePngOfTheSameSize) {
  struct Row {
    const char* file;
    int width, height;
  };
  const Row rows[] = {{"photo.jpg", 640, 480},
                      {"photo.bmp", 320, 200},
                      {"photo.tiff", 300, 301},
                      {"alpha.png", 64, 48},
                      {"square-4000.png", 4000, 4000}};  // exactly 16 megapixels passes
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::vector<uint8_t> png = decodePictureToPng(readFileBytes(fixture(row.file)));
    EXPECT_TRUE(test::isPng(png));
    EXPECT_LT(png.size(), 25'000'000u);
    const test::Pixels again = test::decodePixels(png);
    EXPECT_EQ(again.width, row.width);
    EXPECT_EQ(again.height, row.height);
  }
}

// One message covers both causes. 5000 x 3300 is 16.5 million pixels and over the limit, while the
// text, the JPEG cut to 40 bytes and the empty input cannot be decoded.
TEST(Pictures, LargeOrUndecodablePicturesGiveTheSixteenMegapixelMessage) {
  const std::string text = "plain text, not a picture";
  const std::vector<uint8_t> textBytes(text.begin(), text.end());
  const std::vector<uint8_t> big = readFileBytes(fixture("wide-5000x3300.png"));
  std::vector<uint8_t> truncated = readFileBytes(fixture("photo.jpg"));
  truncated.resize(40);
  for (const std::vector<uint8_t>* bytes :
       std::initializer_list<const std::vector<uint8_t>*>{&textBytes, &big, &truncated}) {
    EXPECT_EQ(errorOf([&] { decodePictureToPng(*bytes); }), unsupported);
  }
  EXPECT_EQ(errorOf([] { decodePictureToPng({}); }), unsupported);
}

bool isRed(uint32_t argb) {
  // Thresholds instead of one exact colour, because JPEG compression changes the values a little.
  // The shifts bind tighter than the mask, so each term picks one channel of the ARGB value.
  return (argb >> 16 & 0xFF) > 200 && (argb >> 8 & 0xFF) < 80 && (argb & 0xFF) < 80;
}

// Which of the four corners (top-left, top-right, bottom-left, bottom-right)
// are red, probed `inset` pixels inside.
std::array<bool, 4> redCorners(const test::Pixels& p, int inset) {
  // For a width of 48 and an inset of 4 this is column 43. The inset keeps the probe away from the
  // edge, where compression and scaling blur the colours.
  const int right = p.width - 1 - inset, bottom = p.height - 1 - inset;
  return {isRed(p.at(inset, inset)), isRed(p.at(right, inset)), isRed(p.at(inset, bottom)),
          isRed(p.at(right, bottom))};
}

std::vector<uint8_t> orientedFixture(int orientation) {
  return readFileBytes(fs::path(QUILLMAR_PICTURE_DATA) /
                       ("oriented-" + std::to_string(orientation) + ".jpg"));
}

// 48 x 32 JPEGs whose stored top-left block is red, one per EXIF orientation.
TEST(Pictures, ExifOrientationIsAppliedBeforeEncoding) {
  struct Row {
    int orientation, width, height;
    std::array<bool, 4> red;
  };
  // The red block moves with the picture. Orientation 3 is a half turn and takes it from top-left
  // to bottom-right; 6 is a quarter turn clockwise and takes it to the top-right. Orientations 5
  // to 8 swap the sides, so 48 x 32 becomes 32 x 48.
  const Row rows[] = {{1, 48, 32, {1, 0, 0, 0}}, {2, 48, 32, {0, 1, 0, 0}},
                      {3, 48, 32, {0, 0, 0, 1}}, {4, 48, 32, {0, 0, 1, 0}},
                      {5, 32, 48, {1, 0, 0, 0}}, {6, 32, 48, {0, 1, 0, 0}},
                      {7, 32, 48, {0, 0, 0, 1}}, {8, 32, 48, {0, 0, 1, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.orientation);
    const test::Pixels p = test::decodePixels(decodePictureToPng(orientedFixture(row.orientation)));
    // The size has to be right before the corners are probed, because their positions are worked
    // out from it.
    ASSERT_EQ(p.width, row.width);
    ASSERT_EQ(p.height, row.height);
    EXPECT_EQ(redCorners(p, 4), row.red);
  }
}

TEST(Pictures, LargePictureIsShrunkOnlyWhenTheAnswerIsYes) {
  std::vector<PixelSize> asked;
  // Makes a callback with a fixed answer that also notes the size it was asked about. The answer
  // is captured by value, since the parameter is gone by the time the callback runs.
  auto answer = [&](bool yes) {
    return [&asked, yes](PixelSize size) {
      asked.push_back(size);
      return yes;
    };
  };
  // 16.5 megapixels: "no" keeps today's refusal, "yes" accepts it shrunk.
  const std::vector<uint8_t> wide = readFileBytes(fixture("wide-5000x3300.png"));
  EXPECT_EQ(errorOf([&] { decodePictureToPng(wide, answer(false)); }), unsupported);
  const test::Pixels shrunk = test::decodePixels(decodePictureToPng(wide, answer(true)));
  EXPECT_EQ(shrunk.width, 2048);
  // 3300 * 2048 / 5000 is 1351.68, which rounds to 1352.
  EXPECT_EQ(shrunk.height, 1352);
  // Each call asked exactly once, and with the full size, not the shrunk one.
  EXPECT_EQ(asked, (std::vector<PixelSize>{{5000, 3300}, {5000, 3300}}));

  // A 2700 x 1800 photo stored on its side (orientation 6, red block at the
  // stored top-left): asked with its upright size, then kept or shrunk upright.
  std::vector<uint8_t> photo = readFileBytes(fixture("red-corner-2700.jpg"));
  const std::vector<uint8_t> tagged = orientedFixture(6);
  // A JPEG segment is a two-byte marker and a big-endian length that counts its own two bytes but
  // not the marker. With the marker at offset 2, the segment ends at 4 + app1Length.
  const size_t app1Length = size_t{tagged[4]} << 8 | tagged[5];
  ASSERT_EQ(tagged[3], 0xE1);
  // Copies the EXIF segment of the small fixture into the photo, directly after the two bytes that
  // open a JPEG. The photo then carries orientation 6.
  photo.insert(photo.begin() + 2, tagged.begin() + 2, tagged.begin() + 4 + app1Length);
  asked.clear();
  // 2700 x 1800 is 4.86 million pixels, so after a "no" the picture is still accepted at its full
  // size. The wide one above was refused because it is over 16 megapixels.
  const test::Pixels kept = test::decodePixels(decodePictureToPng(photo, answer(false)));
  EXPECT_EQ(kept.width, 1800);
  EXPECT_EQ(kept.height, 2700);
  EXPECT_EQ(redCorners(kept, 20), (std::array<bool, 4>{0, 1, 0, 0}));

  test::ScratchFolder scratch;
  writeFileBytes(scratch.path() / "photo.jpg",
                 std::string_view(reinterpret_cast<const char*>(photo.data()), photo.size()));
  Snippet draft;
  attachPictureFile(draft, scratch.path() / "photo.jpg", answer(true));
  const test::Pixels small = test::decodePixels(base64Decode(draft.imageData));
  // 1800 * 2048 / 2700 is 1365.33, which rounds down to 1365.
  EXPECT_EQ(small.width, 1365);
  EXPECT_EQ(small.height, 2048);
  EXPECT_EQ(redCorners(small, 20), (std::array<bool, 4>{0, 1, 0, 0}));
  // Both calls, the direct one and the one through attachPictureFile, were asked with the sides
  // already swapped, so the user is shown the size as seen on screen.
  EXPECT_EQ(asked, (std::vector<PixelSize>{{1800, 2700}, {1800, 2700}}));

  // Pictures at most 2560 px long are never asked about.
  asked.clear();
  decodePictureToPng(readFileBytes(fixture("photo.jpg")), answer(true));
  decodePictureToPng(orientedFixture(6), answer(true));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(offersShrink(readFileBytes(fixture("photo.jpg"))));
  EXPECT_TRUE(offersShrink(photo));
  EXPECT_FALSE(offersShrink(readFileBytes(fixture("photo.tiff"))));  // decoded for its size
  EXPECT_TRUE(offersShrink(wide));
}

TEST(Pictures, AttachStoresPngClearsQrAndReportsStatus) {
  Snippet draft;
  draft.title = u"Bảng giá";
  draft.dynamicQR = true;
  EXPECT_EQ(pictureStatusText(draft), "Mẫu dùng QR chuyển khoản. Bấm Lưu mẫu để ghi lại.");
  // Attaching a picture switches the payment QR off: a snippet shows one or the other, and the
  // status text changes with it.
  attachPictureFile(draft, fixture("photo.jpg"));
  EXPECT_EQ(draft.fileExtension, "png");
  EXPECT_FALSE(draft.dynamicQR);
  const std::vector<uint8_t> stored = base64Decode(draft.imageData);
  EXPECT_TRUE(test::isPng(stored));
  EXPECT_EQ(test::decodePixels(stored).width, 640);
  EXPECT_EQ(pictureStatusText(draft), "Đã chọn ảnh. Bấm Lưu mẫu để ghi lại.");

  // Clears the picture and its extension together and leaves the title alone. The QR option does
  // not come back, so the status falls to its general text.
  removePicture(draft);
  EXPECT_TRUE(draft.imageData.empty());
  EXPECT_TRUE(draft.fileExtension.empty());
  EXPECT_EQ(draft.title, u"Bảng giá");
  EXPECT_EQ(pictureStatusText(draft), "Đã đổi tùy chọn. Bấm Lưu mẫu để ghi lại.");
}

TEST(Pictures, TooLargeFileIsRefusedBeforeItIsRead) {
  test::ScratchFolder scratch;
  struct Row {
    uint64_t size;
    const char* message;
  };
  // The file is held open without sharing, so reading it would fail with
  // "Khong doc duoc anh": only the size may be looked at.
  const Row rows[] = {{26'000'000, "Anh qua 25 MB"},
                      {25'000'001, "Anh qua 25 MB"},
                      {25'000'000, "Khong doc duoc anh"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    const fs::path file = scratch.path() / ("big-" + std::to_string(row.size) + ".jpg");
    // The share mode 0 makes any other attempt to open the file fail while this handle is open, so
    // it is closed only after the attach.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(row.size);
    // Moving the end of the file sets the size without writing the content. Exactly 25,000,000
    // bytes pass the size check, and that row then fails at the reading step.
    ASSERT_TRUE(SetFilePointerEx(handle, size, nullptr, FILE_BEGIN) && SetEndOfFile(handle));
    Snippet draft;
    draft.imageData = "AAAA";
    draft.fileExtension = "png";
    draft.dynamicQR = true;
    // The draft starts with a picture and the QR option set, so a change made before the failure
    // would show in the comparison.
    const Snippet before = draft;
    EXPECT_EQ(errorOf([&] { attachPictureFile(draft, file); }), row.message);
    EXPECT_EQ(draft, before) << "a failed attach leaves the draft alone";
    CloseHandle(handle);
  }
}

TEST(Pictures, UndecodableFileLeavesTheDraftAlone) {
  test::ScratchFolder scratch;
  writeFileBytes(scratch.path() / "photo.heic", "ftypheic not really");
  Snippet draft;
  draft.dynamicQR = true;
  // The picture is decoded before the draft is touched, so the QR option is still on after the
  // error.
  EXPECT_EQ(errorOf([&] { attachPictureFile(draft, scratch.path() / "photo.heic"); }), unsupported);
  EXPECT_TRUE(draft.dynamicQR);
  EXPECT_TRUE(draft.imageData.empty());
}

TEST(Pictures, PreviewFileHoldsTheDecodedPictureAndIsReplaced) {
  test::ScratchFolder scratch;
  initDataFolderIn(scratch.path());
  Snippet draft;
  // A draft without a picture gives an empty path and creates no file.
  EXPECT_TRUE(writePreviewFile(draft).empty());
  EXPECT_FALSE(fs::exists(dataFolder() / "xem-truoc.png"));

  // The second round writes to the same name, and the bytes must match the new picture exactly,
  // with nothing left over from the first.
  for (const char* name : {"photo.bmp", "alpha.png"}) {
    SCOPED_TRACE(name);
    attachPictureFile(draft, fixture(name));
    const fs::path written = writePreviewFile(draft);
    EXPECT_EQ(written, dataFolder() / "xem-truoc.png");
    EXPECT_EQ(readFileBytes(written), base64Decode(draft.imageData));
  }
}

}  // namespace
}  // namespace quillmar
