// Backup files on Windows: the data-file guard by file identity, and
// pictures of every supported format turned into PNG by the system codec.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/backup.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/pictures.h"
#include "tests/error_text.h"
#include "tests/win_test_support.h"

namespace quillmar {
namespace {

namespace fs = std::filesystem;
using test::errorOf;

constexpr const char* kUnsupported =
    "Anh khong ho tro hoac qua 16 megapixel. Dung PNG/JPG/BMP/TIFF (HEIC can doi sang PNG).";

fs::path fixture(std::string_view name) { return fs::path(QUILLMAR_PICTURE_FIXTURES) / name; }

std::string b64(const std::vector<uint8_t>& bytes) { return base64Encode(bytes); }

// For a path that fits the buffer the call returns the length without the terminator, or 0 on
// failure, so the resize leaves either the exact name or an empty string.
std::wstring shortPath(const fs::path& path) {
  std::wstring out(MAX_PATH, L'\0');
  out.resize(GetShortPathNameW(path.c_str(), out.data(), MAX_PATH));
  return out;
}

// CharUpperBuffW works in place on a counted buffer, hence the parameter by value: the caller's
// text stays as it was.
std::wstring upper(std::wstring text) {
  CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

TEST(BackupWin, TheDataFileIsRecognisedWhateverThePathText) {
  test::ScratchFolder scratch;
  const fs::path data = scratch.path() / "QuillmarRevuzeverarBeta";
  fs::create_directories(data / "sub");
  test::writeFileBytes(data / "library.json", "{}");
  const std::wstring text = data.wstring();
  std::wstring slashes = text;
  std::replace(slashes.begin(), slashes.end(), L'\\', L'/');

  struct Row {
    fs::path chosen;
    bool refused;
  };
  // The refused rows all lead to the one data file through another spelling: letter case, forward
  // slashes, a dot or a step back from sub. The accepted rows differ in folder or file name, and
  // since those files were never created, a path that does not exist must pass as well.
  std::vector<Row> rows = {
      {data / "library.json", true},       {upper(text) + L"\\LIBRARY.JSON", true},
      {slashes + L"/library.json", true},  {data / "sub" / ".." / "library.json", true},
      {text + L"\\.\\library.json", true}, {data / "sub" / "library.json", false},
      {data / "library.json.tmp", false},  {scratch.path() / "library.json", false},
  };
  // A volume can have 8.3 names switched off, and then there is no second spelling to try. The row
  // is added only when the short form really differs.
  const std::wstring shortName = shortPath(data / "library.json");
  if (!shortName.empty() && shortName != (data / "library.json").wstring())
    rows.push_back({shortName, true});  // an 8.3 name of the same file
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen.string());
    EXPECT_EQ(errorOf([&] { refuseLiveDataFile(row.chosen, data); }),
              row.refused ? "Khong chon file du lieu dang su dung" : "");
  }
  EXPECT_TRUE(sameFileSystemObject(data, upper(text)));
  EXPECT_FALSE(sameFileSystemObject(data, data / "sub"));
  // Equal text is not enough: with nothing on disk there is no identity to compare, so the answer
  // is false.
  EXPECT_FALSE(sameFileSystemObject(data / "absent", data / "absent"));
}

TEST(BackupWin, EveryFormatBecomesPngAndAnUndecodablePictureStops) {
  std::vector<SnippetRecord> records;
  for (const auto& [name, extension] : {std::pair{"photo.jpg", "jpg"},
                                        {"photo.bmp", "bmp"},
                                        {"photo.tiff", "tiff"},
                                        {"alpha.png", "png"}}) {
    SnippetRecord r;
    r.imageData = b64(test::readFileBytes(fixture(name)));
    r.fileExtension = extension;
    records.push_back(r);
  }
  // normalizePicturesToPng rewrites the records in place, so the originals are copied first for
  // the pixel comparison below.
  const std::vector<SnippetRecord> before = records;
  normalizePicturesToPng(records,
                         [](std::span<const uint8_t> bytes) { return decodePictureToPng(bytes); });
  // In the order of the fixture list above, so photo.jpg is 640 wide and alpha.png 64. A new
  // fixture needs its width at the same position.
  const int widths[] = {640, 320, 300, 64};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].fileExtension, "png");
    const std::vector<uint8_t> png = base64Decode(records[i].imageData);
    EXPECT_TRUE(test::isPng(png));
    const test::Pixels original = test::decodePixels(base64Decode(before[i].imageData));
    const test::Pixels converted = test::decodePixels(png);
    EXPECT_EQ(converted.width, widths[i]);
    EXPECT_EQ(converted.height, original.height);
    // An exact match is fair even for the JPEG, because PNG is lossless and both sides start from
    // the same stored bytes.
    EXPECT_EQ(converted.at(5, 5), original.at(5, 5));  // no colour change
  }

  SnippetRecord heic;
  // Only the start of a HEIC file: the first box announces 0x18, or 24, bytes but 16 are present,
  // and no image data follows. Decoding therefore fails whether or not the system has a HEIC
  // codec.
  heic.imageData = b64({0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0});
  heic.fileExtension = "heic";
  std::vector<SnippetRecord> bad = {heic};
  EXPECT_EQ(errorOf([&] {
              normalizePicturesToPng(
                  bad, [](std::span<const uint8_t> bytes) { return decodePictureToPng(bytes); });
            }),
            kUnsupported);
  // A failed conversion leaves the old extension, so the record is not labelled png while it still
  // holds other data.
  EXPECT_EQ(bad[0].fileExtension, "heic");
}

}  // namespace
}  // namespace quillmar
