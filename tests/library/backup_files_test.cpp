// Export, import and the safety copy, with a stand-in picture converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "library/backup.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/placeholders.h"
#include "test_support.h"

namespace quillmar {
namespace {

using test::errorOf;
namespace fs = std::filesystem;

// Runs export and import on real files in scratch folders, with a fake converter that only
// rewrites a text prefix. Most tests write a backup into one folder, import it into the live
// library of another, and then compare three things: the library in memory, library.json and the
// safety copies. Import is driven through a set of steps (converter, progress, question) that
// tests replace to cancel, to change the library midway or to record the order of events. Library,
// file path and move function are global, so the fixture sets them up and resets them around each
// test.
constexpr const char* kUnsupported =
    "Anh khong ho tro hoac qua 16 megapixel. Dung PNG/JPG/BMP/TIFF (HEIC can doi sang PNG).";

std::string b64(std::string_view bytes) {
  return base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// "JPEG:x" becomes "PNG:x"; anything else cannot be decoded.
std::vector<std::uint8_t> fakeToPng(std::span<const std::uint8_t> bytes) {
  const std::string text(bytes.begin(), bytes.end());
  if (!text.starts_with("JPEG:")) throw std::runtime_error(kUnsupported);
  // The 5 skips the prefix "JPEG:", so "JPEG:photo" becomes "PNG:photo".
  const std::string png = "PNG:" + text.substr(5);
  return {png.begin(), png.end()};
}

SnippetRecord record(std::string id, std::string trigger, std::string picture = "",
                     std::string extension = "") {
  // The values are matched by position, so a member added to SnippetRecord or moved within it
  // needs the same change here.
  return {"t",
          std::move(trigger),
          "x",
          std::move(id),
          std::move(picture),
          std::move(extension),
          false,
          false,
          0};
}

std::string idOf(int n) {
  char id[40];
  // The number is padded to twelve digits: 7 gives 00000000-0000-4000-8000-000000000007. That is
  // 36 characters and the closing zero, which fit the buffer.
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
  return id;
}

TEST(NormalizePictures, EveryPictureBecomesPngWithProgress) {
  std::vector<SnippetRecord> records = {record(idOf(1), "", b64("JPEG:a"), "jpg"),
                                        record(idOf(2), ";b"),
                                        record(idOf(3), "", b64("JPEG:c"), "tiff")};
  std::vector<std::pair<std::size_t, std::size_t>> seen;
  // Progress counts pictures, not records: of the three records two have one, so the calls are 1
  // of 2 and 2 of 2, and the middle record comes back unchanged.
  normalizePicturesToPng(records, fakeToPng,
                         [&](std::size_t n, std::size_t total) { seen.emplace_back(n, total); });
  EXPECT_EQ(records[0].imageData, b64("PNG:a"));
  EXPECT_EQ(records[0].fileExtension, "png");
  EXPECT_EQ(records[1], record(idOf(2), ";b"));
  EXPECT_EQ(records[2].imageData, b64("PNG:c"));
  EXPECT_EQ(records[2].fileExtension, "png");
  EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(countPictures(records), 2u);
}

TEST(NormalizePictures, StopsAtTheFirstUndecodablePicture) {
  std::vector<SnippetRecord> records = {record(idOf(1), "", b64("HEIC"), "heic"),
                                        record(idOf(2), "", b64("JPEG:b"), "jpg")};
  EXPECT_EQ(errorOf([&] { normalizePicturesToPng(records, fakeToPng); }), kUnsupported);
  // The second picture could have been converted, so its old extension shows that the loop ended
  // at the first failure.
  EXPECT_EQ(records[1].fileExtension, "jpg");
}

TEST(PictureTotal, TheReadersLimitAppliesToThePngPictures) {
  LibraryDocument document;  // built in place: copies of 100 MB are slow in this build
  document.snippets.resize(2);
  // The limit is on decoded bytes, where four base64 characters stand for three bytes and each "="
  // takes one off. 100,000,000 characters make 75,000,000 bytes; the second picture has the same
  // length but ends in "==", so it makes 74,999,998.
  document.snippets[0].imageData.assign(100'000'000, 'A');
  document.snippets[1].imageData.assign(99'999'996, 'A').append("AA==");
  EXPECT_EQ(errorOf([&] { checkPictureTotal(document); }), "");  // 75,000,000 + 74,999,998
  // The last four characters go from "AA==" to "AAA=", which adds one byte without changing the
  // length.
  document.snippets[1].imageData.replace(99'999'998, 2, "A=");
  EXPECT_EQ(errorOf([&] { checkPictureTotal(document); }), "");  // 149,999,999
  document.snippets[1].imageData.back() = 'A';
  EXPECT_EQ(errorOf([&] { checkPictureTotal(document); }), "");  // exactly 150,000,000
  // "AAAA" adds three bytes, so the total of 150,000,003 is the first one over the limit.
  document.snippets.push_back(record(idOf(3), "", "AAAA", "png"));
  EXPECT_EQ(errorOf([&] { checkPictureTotal(document); }), "Tong anh qua lon");
}

TEST(BackupTexts, QuestionAndSafetyCopyName) {
  EXPECT_EQ(importQuestionText(0),
            "File có 0 mẫu.\n\nCó: nhập thêm, giữ tài khoản QR hiện tại.\nKhông: thay thế tất cả "
            "mẫu và tài khoản QR.\nHủy: không nhập.\n\nApp sẽ sao lưu dữ liệu cũ trước khi nhập.");
  EXPECT_TRUE(importQuestionText(5000).starts_with("File có 5000 mẫu.\n\n"));
  EXPECT_EQ(safetyCopyName("0A1B"), "truoc-khi-nhap-0A1B.json");
}

TEST(LiveDataFile, DecidedByIdentityNotByText) {
  test::ScratchDir dir;
  const fs::path data = dir.path / "data";
  fs::create_directories(data / "sub");
  fs::create_directories(dir.path / "other");
  test::writeBytes(data / "library.json", "{}");
  // A hard link must stay on one volume, which holds here because both folders lie in the same
  // scratch folder.
  fs::create_hard_link(data / "library.json", dir.path / "other" / "hard.json");
  struct Row {
    fs::path chosen;
    bool refused;
  };
  std::vector<Row> rows = {
      {data / "library.json", true},
      {data / "." / "library.json", true},
      {data / "sub" / ".." / "library.json", true},
      {data / "LIBRARY.JSON", true},             // one name to the file system
      {dir.path / "other" / "hard.json", true},  // the same file under another name
      {data / "library.json.bak", false},
      {data / "sub" / "library.json", false},
      {dir.path / "other" / "library.json", false},  // absent, elsewhere
      {data / "truoc-khi-nhap-1.json", false},
  };
  // Not every Windows account may make symbolic links.
  std::error_code noLink;
  fs::create_directory_symlink(data, dir.path / "link", noLink);
  if (!noLink) rows.push_back({dir.path / "link" / "library.json", true});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen.string());
    // errorOf gives an empty string when nothing is thrown, so the empty text stands for an
    // accepted file.
    EXPECT_EQ(errorOf([&] { refuseLiveDataFile(row.chosen, data); }),
              row.refused ? "Khong chon file du lieu dang su dung" : "");
  }
  // Before the library was ever saved the name alone decides.
  fs::remove(data / "library.json");
  EXPECT_NE(errorOf([&] { refuseLiveDataFile(data / "library.json", data); }), "");
}

// Live library backed by library.json in a scratch data folder.
class BackupTest : public testing::Test {
 protected:
  void SetUp() override {
    // The setter returns the function it replaces, so the current one is read by setting null and
    // putting it straight back.
    realReplace = setReplaceFileForTesting(nullptr);
    setReplaceFileForTesting(realReplace);
    setLibraryFilePath(dir.path / "library.json");
    resetLiveLibrary();
    SnippetList list = {test::textSnippet(u"Báo giá", u";baogia", u"Giá {gia}"),
                        test::textSnippet(u"Chào", u";chao", u"Xin chào")};
    // This takes slot 3, which the merge test then asks for again with an incoming template.
    list[1].hotkeySlot = 3;
    setLiveSnippets(std::move(list));
    // The save comes last so that library.json holds the templates together with the account;
    // tests compare that file with the whole live library.
    saveQrProfile({"VCB", "0123456789", "A", "", "", true});
  }
  void TearDown() override {
    // Some tests leave a move function that fails, and it would spoil the saves of later tests if
    // it stayed. The path is cleared as well, because the scratch folder goes away with the
    // fixture.
    setReplaceFileForTesting(realReplace);
    resetLiveLibrary();
    setLibraryFilePath({});
  }

  std::vector<fs::path> safetyCopies() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
      if (entry.path().filename().string().starts_with("truoc-khi-nhap-"))
        found.push_back(entry.path());
    }
    return found;
  }
  LibraryDocument liveDocument() const {
    const LibrarySnapshot s = snapshotLibrary();
    return toDocument(s.snippets, s.profile);
  }
  LibraryDocument fileDocument(const fs::path& file) const {
    return parseLibraryDocument(readJsonFile(file));
  }
  void writeBackup(const fs::path& file, const LibraryDocument& document) const {
    writeJsonAtomically(file, buildLibraryJson(document));
  }
  // Steps with the stand-in converter and a fixed answer; records what was asked.
  ImportSteps steps(std::optional<ImportMode> answer) {
    return {[](const std::function<void()>& work) { work(); },
            fakeToPng,
            [this](std::size_t n, std::size_t total) { progress.emplace_back(n, total); },
            [this, answer](std::size_t count) {
              asked.push_back(count);
              return answer;
            },
            {},
            {},
            {}};
  }

  test::ScratchDir dir;
  // Backups live apart from the data folder, so they cannot be mistaken for the live file or a
  // safety copy.
  test::ScratchDir elsewhere;
  ReplaceFileFn realReplace = nullptr;
  std::vector<std::size_t> asked;
  std::vector<std::pair<std::size_t, std::size_t>> progress;
};

TEST_F(BackupTest, ExportThenMergeTheSameFileAddsNothing) {
  const fs::path file = elsewhere.path / "Quillmar-sao-luu.quillmar.json";
  const LibraryDocument before = liveDocument();
  exportBackupFile(file, dir.path);
  EXPECT_EQ(fileDocument(file), before);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  const auto outcome = importBackupFile(file, dir.path, steps(ImportMode::merge));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(asked, std::vector<std::size_t>{2});
  // The backup holds the same templates that are already live, so a merge must recognise them
  // rather than add them again under new triggers.
  EXPECT_EQ(liveDocument(), before);
  EXPECT_EQ(fileDocument(dir.path / "library.json"), before);
  // Exactly one copy may exist, and it must be the one the outcome names.
  ASSERT_EQ(safetyCopies(), std::vector<fs::path>{outcome->safetyCopy});
  EXPECT_EQ(fileDocument(outcome->safetyCopy), before);
}

TEST_F(BackupTest, MergeRenamesClashesAndKeepsTheQrAccount) {
  LibraryDocument incoming;
  // ";BaoGia" clashes with ";baogia" although the case differs, and it keeps its own case when
  // renamed. "chao" has no semicolon, yet it clashes with ";chao" and comes out as ";chao_2".
  // ";moi" is free and stays as it is.
  incoming.snippets = {record(idOf(1), ";BaoGia"), record(idOf(2), "chao"),
                       record(idOf(3), ";moi")};
  incoming.snippets[2].hotkeySlot = 3;
  incoming.qrProfile = {"BIDV", "999999", "", "", "", false};
  const fs::path file = elsewhere.path / "in.json";
  writeBackup(file, incoming);

  ASSERT_TRUE(importBackupFile(file, dir.path, steps(ImportMode::merge)));
  const LibrarySnapshot live = snapshotLibrary();
  ASSERT_EQ(live.snippets.size(), 5u);
  EXPECT_EQ(live.snippets[2].trigger, u";BaoGia_2");
  EXPECT_EQ(live.snippets[3].trigger, u";chao_2");
  EXPECT_EQ(live.snippets[4].trigger, u";moi");
  // Slot 3 already belongs to a live template, so the incoming one ends up without a slot.
  EXPECT_EQ(live.snippets[4].hotkeySlot, 0);
  EXPECT_EQ(live.profile.bankID, "VCB");
  EXPECT_EQ(fileDocument(dir.path / "library.json"), liveDocument());
}

// A backup from before the limit of 16 fields restores whole; a merge still
// refuses to add such a template.
TEST_F(BackupTest, TheFieldLimitHoldsForAMergeOnly) {
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), ";nhieu")};
  incoming.snippets[0].text.clear();
  // The loop runs from 0 to 16, which makes 17 different fields, one more than the limit.
  for (int i = 0; i <= 16; ++i) incoming.snippets[0].text += "{f" + std::to_string(i) + "} ";
  const fs::path file = elsewhere.path / "old.json";
  writeBackup(file, incoming);
  struct Row {
    ImportMode mode;
    std::string_view error;
    std::size_t templates;  // in the library afterwards
  };
  // The merge has to come first: it must leave the two templates of SetUp in place, and the
  // replace that follows leaves only the imported one.
  const Row rows[] = {
      {ImportMode::merge, kTooManyPlaceholdersMessage, 2},
      {ImportMode::replace, "", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode == ImportMode::merge ? "merge" : "replace");
    EXPECT_EQ(errorOf([&] { importBackupFile(file, dir.path, steps(row.mode)); }), row.error);
    const LibraryDocument live = liveDocument();
    ASSERT_EQ(live.snippets.size(), row.templates);
    // Memory and file must agree after the refused merge as well as after the successful replace.
    EXPECT_EQ(fileDocument(dir.path / "library.json"), live);
  }
  EXPECT_EQ(liveDocument().snippets[0].text, incoming.snippets[0].text);
}

TEST_F(BackupTest, ReplaceWithAnEmptyBackup) {
  LibraryDocument empty;
  empty.qrProfile = {"970418", "0123456789", "B", "5000", "CAM ON", false};
  const fs::path file = elsewhere.path / "empty.json";
  writeBackup(file, empty);
  const LibraryDocument before = liveDocument();

  const auto outcome = importBackupFile(file, dir.path, steps(ImportMode::replace));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->mode, ImportMode::replace);
  // The question is asked even when the backup holds no templates.
  EXPECT_EQ(asked, std::vector<std::size_t>{0});
  const LibrarySnapshot live = snapshotLibrary();
  // The live list does not become empty: an empty backup leaves one blank template that already
  // has an id.
  ASSERT_EQ(live.snippets.size(), 1u);
  EXPECT_FALSE(hasContent(live.snippets[0]));
  EXPECT_FALSE(live.snippets[0].id.empty());
  // A replace takes the account from the file, unlike a merge, which keeps the live one.
  EXPECT_EQ(live.profile, empty.qrProfile);
  EXPECT_EQ(fileDocument(outcome->safetyCopy), before);
}

TEST_F(BackupTest, PicturesOfTheOtherEditionBecomePng) {
  // Object-form images and JPEG pictures, as the macOS edition writes them.
  const std::string json = R"({"version": 1, "snippets": [
      {"id": ")" + idOf(7) +
                           R"(", "title": "Ảnh", "text": "", "imageFilename": "a.jpg"}],
    "images": {")" + idOf(7) +
                           R"(": {"fileExtension": "jpg", "data": ")" + b64("JPEG:photo") + R"("}},
    "qrProfile": {}})";
  const fs::path file = elsewhere.path / "mac.json";
  test::writeBytes(file, json);

  ASSERT_TRUE(importBackupFile(file, dir.path, steps(ImportMode::merge)));
  EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}}));
  const Snippet added = snapshotLibrary().snippets.back();
  EXPECT_EQ(added.imageData, b64("PNG:photo"));
  EXPECT_EQ(added.fileExtension, "png");
  // The converted form has to reach library.json too, not just the library in memory.
  EXPECT_EQ(fileDocument(dir.path / "library.json").snippets.back().fileExtension, "png");
}

// Large pictures ("JPEG:big...") are counted first and asked about once, before
// any picture is converted; the answer picks the converter for all of them.
TEST_F(BackupTest, LargePicturesAreAskedAboutOnceBeforeTheConversion) {
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), "", b64("JPEG:big1"), "jpg"), record(idOf(2), ";t"),
                       record(idOf(3), "", b64("JPEG:small"), "jpg"),
                       record(idOf(4), "", b64("JPEG:big2"), "jpg")};
  const fs::path file = elsewhere.path / "photos.json";
  writeBackup(file, incoming);

  struct Row {
    bool answer;
    std::vector<std::string> pictures;
  };
  // A yes applies to the small picture as well, so all three get the "SMALL:" prefix. The template
  // without a picture stays empty in both rows.
  const Row rows[] = {{true, {b64("SMALL:big1"), "", b64("SMALL:small"), b64("SMALL:big2")}},
                      {false, {b64("PNG:big1"), "", b64("PNG:small"), b64("PNG:big2")}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    std::vector<std::string> events;
    ImportSteps s = steps(ImportMode::replace);
    // Both converters log the same word, so the event list checks the order alone; the prefixes of
    // the results tell which converter ran.
    s.toPng = [&](std::span<const std::uint8_t> bytes) {
      events.push_back("convert");
      return fakeToPng(bytes);
    };
    s.isLarge = [](std::span<const std::uint8_t> bytes) {
      return std::string(bytes.begin(), bytes.end()).starts_with("JPEG:big");
    };
    s.askShrink = [&](std::size_t count) {
      events.push_back("ask " + std::to_string(count));
      return row.answer;
    };
    s.toShrunkPng = [&](std::span<const std::uint8_t> bytes) {
      events.push_back("convert");
      const std::string png = "SMALL:" + std::string(bytes.begin() + 5, bytes.end());
      return std::vector<std::uint8_t>(png.begin(), png.end());
    };
    ASSERT_TRUE(importBackupFile(file, dir.path, s));
    // The count is 2 although there are three pictures, and the question stands before the first
    // conversion.
    EXPECT_EQ(events, (std::vector<std::string>{"ask 2", "convert", "convert", "convert"}));
    std::vector<std::string> pictures;
    for (const Snippet& snippet : snapshotLibrary().snippets) pictures.push_back(snippet.imageData);
    EXPECT_EQ(pictures, row.pictures);
  }

  // Without large pictures nothing is asked.
  incoming.snippets.erase(incoming.snippets.begin());
  incoming.snippets.pop_back();
  writeBackup(file, incoming);
  ImportSteps s = steps(ImportMode::replace);
  s.isLarge = [](std::span<const std::uint8_t>) { return false; };
  // Any call to this step throws, and that would fail the test.
  s.askShrink = [](std::size_t) -> bool { throw std::logic_error("asked"); };
  s.toShrunkPng = fakeToPng;
  ASSERT_TRUE(importBackupFile(file, dir.path, s));
  EXPECT_EQ(snapshotLibrary().snippets[1].imageData, b64("PNG:small"));
}

// Goes through the ways an import can end early, in one test, and checks only at the end that
// library, file and folder are untouched. A change left by any of them would therefore show up in
// the last three checks.
TEST_F(BackupTest, NothingChangesWithoutAnImport) {
  const std::string bytes = test::readBytes(dir.path / "library.json");
  const LibraryDocument before = liveDocument();
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), ";a"), record(idOf(2), "", b64("HEIC"), "heic")};
  const fs::path file = elsewhere.path / "in.json";
  writeBackup(file, incoming);

  // An undecodable picture stops the import before the question.
  EXPECT_EQ(errorOf([&] { importBackupFile(file, dir.path, steps(ImportMode::replace)); }),
            kUnsupported);
  EXPECT_TRUE(asked.empty());
  // Cancel at the question.
  incoming.snippets.pop_back();
  writeBackup(file, incoming);
  EXPECT_FALSE(importBackupFile(file, dir.path, steps(std::nullopt)));
  EXPECT_EQ(asked, std::vector<std::size_t>{1});
  // The live data file itself, in either direction.
  for (const fs::path& live : {dir.path / "library.json", dir.path / "." / "Library.json"}) {
    EXPECT_EQ(errorOf([&] { importBackupFile(live, dir.path, steps(ImportMode::merge)); }),
              "Khong chon file du lieu dang su dung");
    EXPECT_EQ(errorOf([&] { exportBackupFile(live, dir.path); }),
              "Khong chon file du lieu dang su dung");
  }
  // A file that is not a backup.
  test::writeBytes(file, R"({"version": 2})");
  EXPECT_EQ(errorOf([&] { importBackupFile(file, dir.path, steps(ImportMode::merge)); }),
            "Ban sao luu khong duoc ho tro");
  // Too many templates when merged.
  LibraryDocument big;
  // With the two live templates this makes 5001. The empty triggers avoid clashes, so the count
  // alone stops the merge.
  for (int i = 0; i < 4999; ++i) big.snippets.push_back(record(idOf(100 + i), ""));
  writeBackup(file, big);
  EXPECT_EQ(errorOf([&] { importBackupFile(file, dir.path, steps(ImportMode::merge)); }),
            "Qua 5000 mau");

  // The merge that was too large passed the question, so no copy here means the limit is checked
  // before the copy is written.
  EXPECT_TRUE(safetyCopies().empty());
  EXPECT_EQ(test::readBytes(dir.path / "library.json"), bytes);
  EXPECT_EQ(liveDocument(), before);
}

TEST_F(BackupTest, AFailedSwapKeepsTheLibraryAndTheSafetyCopy) {
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), ";a")};
  const fs::path file = elsewhere.path / "in.json";
  writeBackup(file, incoming);
  const std::string bytes = test::readBytes(dir.path / "library.json");
  const LibraryDocument before = liveDocument();

  // The safety copy's move succeeds, the library's fails.
  static int moves;
  moves = 0;
  static ReplaceFileFn real;
  real = realReplace;
  // The first move is the safety copy and goes through; from the second on the condition is false
  // before the real move is called.
  setReplaceFileForTesting(
      [](const fs::path& from, const fs::path& to) { return ++moves == 1 && real(from, to); });
  EXPECT_EQ(errorOf([&] { importBackupFile(file, dir.path, steps(ImportMode::replace)); }),
            "Khong luu duoc file");
  EXPECT_EQ(test::readBytes(dir.path / "library.json"), bytes);
  EXPECT_EQ(liveDocument(), before);
  // The copy is kept after the failure and must hold the library as it still is.
  ASSERT_EQ(safetyCopies().size(), 1u);
  EXPECT_EQ(fileDocument(safetyCopies()[0]), before);
}

TEST_F(BackupTest, EachImportLeavesOneMoreSafetyCopyOfTheLibraryBeforeIt) {
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), ";a")};
  const fs::path file = elsewhere.path / "in.json";
  writeBackup(file, incoming);

  const LibraryDocument first = liveDocument();
  const auto one = importBackupFile(file, dir.path, steps(ImportMode::merge));
  // The second import starts from the merged library, so its copy must differ from the first one:
  // it includes the template just added.
  const LibraryDocument second = liveDocument();
  const auto two = importBackupFile(file, dir.path, steps(ImportMode::replace));
  ASSERT_TRUE(one && two);
  EXPECT_NE(one->safetyCopy, two->safetyCopy);
  EXPECT_EQ(safetyCopies().size(), 2u);
  EXPECT_EQ(fileDocument(one->safetyCopy), first);
  EXPECT_EQ(fileDocument(two->safetyCopy), second);
  EXPECT_EQ(liveDocument().snippets, incoming.snippets);
}

std::ptrdiff_t templates(const LibraryDocument& document) {
  // Blanks are left out of the count, because an import may add or drop one without losing a
  // template.
  const std::vector<Snippet> list = fromDocument(document);
  return std::count_if(list.begin(), list.end(), hasContent);
}

// A template added but not saved yet, or a blank of a list never saved: every
// file written from that library reads back, export, safety copy and library.
TEST_F(BackupTest, BlanksNotSavedYetReadBackFromEveryFile) {
  // The two kinds differ in the id: addSnippet makes the blank through the library, while the
  // second puts a default one without an id straight into the list.
  const std::function<void()> blanks[] = {
      [] { addSnippet(); },
      [] {
        SnippetList list = *liveSnippets();
        list.emplace_back();  // no id
        setLiveSnippets(std::move(list));
      },
  };
  for (const auto& addBlank : blanks) {
    addBlank();
    const LibraryDocument before = liveDocument();
    // Two templates from SetUp and the blank make three, and the export below must keep all of
    // them.
    ASSERT_EQ(before.snippets.size(), 3u);

    const fs::path exported = elsewhere.path / "backup.json";
    exportBackupFile(exported, dir.path);
    const LibraryDocument backup = fileDocument(exported);
    EXPECT_EQ(backup.snippets.size(), 3u);
    EXPECT_FALSE(hasContent(fromDocument(backup)[2]));

    // Merging the backup adds no template (a blank never saved may come back
    // as a blank of its own id); replacing with another file keeps a safety
    // copy that imports back to the library as it was.
    ASSERT_TRUE(importBackupFile(exported, dir.path, steps(ImportMode::merge)));
    EXPECT_EQ(templates(liveDocument()), 2);
    LibraryDocument other;
    other.snippets = {record(idOf(1), ";a")};
    writeBackup(elsewhere.path / "other.json", other);
    const auto replaced =
        importBackupFile(elsewhere.path / "other.json", dir.path, steps(ImportMode::replace));
    ASSERT_TRUE(replaced);
    // The safety copy is used like any other backup here, which proves that it can undo the
    // replace.
    ASSERT_TRUE(importBackupFile(replaced->safetyCopy, dir.path, steps(ImportMode::replace)));
    const LibraryDocument restored = liveDocument();
    ASSERT_EQ(templates(restored), 2);
    // Single fields are compared instead of whole documents, since the blank need not come back
    // the same.
    EXPECT_EQ(restored.snippets[0].title, before.snippets[0].title);
    EXPECT_EQ(restored.snippets[1].trigger, before.snippets[1].trigger);
    EXPECT_EQ(fileDocument(dir.path / "library.json"), restored);

    // The second kind of blank needs the same start. Safety copies of the first round stay in the
    // folder, so this test does not count them.
    SetUp();  // the two-template library again
  }
}

// The question leaves the window open. A change saved meanwhile is kept and
// the import, built on the library as it was, replaces nothing.
TEST_F(BackupTest, AChangeSavedDuringTheQuestionIsKeptAndTheImportRefused) {
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), ";a")};
  const fs::path file = elsewhere.path / "in.json";
  writeBackup(file, incoming);
  struct Row {
    const char* name;
    ImportMode mode;
    std::function<void()> change;
  };
  const Row rows[] = {
      {"template, merge", ImportMode::merge,
       [] { ASSERT_TRUE(updateSnippetAt(0, test::textSnippet(u"Mới", u";moi", u"Lưu lúc hỏi"))); }},
      {"template, replace", ImportMode::replace,
       [] { ASSERT_TRUE(updateSnippetAt(1, test::textSnippet(u"Mới", u";moi", u"Lưu lúc hỏi"))); }},
      {"QR account, replace", ImportMode::replace,
       [] {
         saveQrProfile({"BIDV", "111", "C", "", "", false});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ImportSteps changing = steps(row.mode);
    // The change is made inside the question itself, after the import has read the library and
    // before it gets its answer.
    changing.ask = [&](std::size_t) {
      row.change();
      return std::optional<ImportMode>(row.mode);
    };
    // Read again for each row, because the change made by the row before stays in the library.
    const LibraryDocument before = liveDocument();
    std::string error = errorOf([&] { importBackupFile(file, dir.path, changing); });
    EXPECT_EQ(error, kChangedMeanwhileMessage);
    const LibraryDocument after = liveDocument();
    EXPECT_NE(after, before);  // the change is live
    EXPECT_EQ(fileDocument(dir.path / "library.json"), after);
    // The import notices the change before it writes a safety copy, so a refusal at this point
    // leaves no file behind.
    EXPECT_TRUE(safetyCopies().empty());
  }
}

// The same check is part of the locked swap: a change that lands after the
// question (here while the safety copy is moved into place) is kept too.
TEST_F(BackupTest, AChangeJustBeforeTheSwapIsKeptAndTheImportRefused) {
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), ";a")};
  const fs::path file = elsewhere.path / "in.json";
  writeBackup(file, incoming);
  static ReplaceFileFn real;
  static bool changing;
  real = realReplace;
  changing = false;
  setReplaceFileForTesting([](const fs::path& from, const fs::path& to) {
    // The update saves through this same function while the outer move is still waiting. That
    // inner call targets library.json, so it goes straight to the real move; the flag keeps the
    // change to a single one.
    if (!changing && to.filename().string().starts_with("truoc-khi-nhap-")) {
      changing = true;
      EXPECT_TRUE(updateSnippetAt(0, test::textSnippet(u"Mới", u";moi", u"Lưu lúc nhập")));
    }
    return real(from, to);
  });
  EXPECT_EQ(errorOf([&] { importBackupFile(file, dir.path, steps(ImportMode::replace)); }),
            kChangedMeanwhileMessage);
  // Without this check the test could pass for the wrong reason if the safety copy were moved some
  // other way.
  ASSERT_TRUE(changing);
  const LibrarySnapshot live = snapshotLibrary();
  // Two templates mean the import did not take over: a replace would have left only ";a".
  ASSERT_EQ(live.snippets.size(), 2u);
  EXPECT_EQ(live.snippets[0].text, u"Lưu lúc nhập");
  EXPECT_EQ(fileDocument(dir.path / "library.json"), liveDocument());
}

// Failed writes of both operations leave no temporary file behind: on a full
// disk each would otherwise keep its space and make later saves fail.
TEST_F(BackupTest, FailedWritesLeaveNoTemporaryFiles) {
  LibraryDocument incoming;
  incoming.snippets = {record(idOf(1), ";a")};
  const fs::path file = elsewhere.path / "in.json";
  writeBackup(file, incoming);
  // Each move fails after its temporary file has been written, so the code under test has to
  // remove that file itself.
  setReplaceFileForTesting([](const fs::path&, const fs::path&) { return false; });
  const fs::path exported = elsewhere.path / "backup.json";
  EXPECT_EQ(errorOf([&] { exportBackupFile(exported, dir.path); }), "Khong luu duoc file");
  // Several tries are made because leftovers with a different name each time would pile up.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(errorOf([&] { importBackupFile(file, dir.path, steps(ImportMode::merge)); }),
              "Khong luu duoc file");
  }
  // An ordinary save goes through the same move, but reports the failure by its result instead of
  // an exception.
  EXPECT_FALSE(updateSnippetAt(0, test::textSnippet(u"x", u"", u"y")));
  std::vector<std::string> left;
  for (const fs::path& folder : {dir.path, elsewhere.path}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      left.push_back(entry.path().filename().string());
    }
  }
  // Directory order is not defined, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  // Only the two files written before the moves began to fail may remain: no backup.json, no
  // safety copy and nothing temporary.
  EXPECT_EQ(left, (std::vector<std::string>{"in.json", "library.json"}));
}

}  // namespace
}  // namespace quillmar
