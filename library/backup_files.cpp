#include <stdexcept>
#include <string>

#include "library/backup.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/snippet_id.h"

namespace quillmar {

namespace {

bool namedLibraryJson(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name == "library.json";
}

}  // namespace

void checkPictureTotal(const LibraryDocument& document) {
  // Decoded sizes from the Base64 lengths: the texts were checked on reading.
  std::size_t total = 0;
  for (const SnippetRecord& r : document.snippets) {
    const std::string& b = r.imageData;
    const std::size_t padding = b.ends_with("==") ? 2 : b.ends_with("=") ? 1 : 0;
    total += b.size() / 4 * 3 - padding;
  }
  if (total > kMaxAllPictureBytes) throw std::runtime_error("Tong anh qua lon");
}

std::size_t countPictures(const std::vector<SnippetRecord>& records) {
  std::size_t n = 0;
  for (const SnippetRecord& r : records) n += r.imageData.empty() ? 0 : 1;
  return n;
}

void normalizePicturesToPng(std::vector<SnippetRecord>& records, const PictureToPng& toPng,
                            const PictureProgress& progress) {
  const std::size_t total = countPictures(records);
  std::size_t number = 0;
  for (SnippetRecord& r : records) {
    if (r.imageData.empty()) continue;
    if (progress) progress(++number, total);
    const std::vector<std::uint8_t> png = toPng(base64Decode(r.imageData));
    r.imageData = base64Encode(png);
    r.fileExtension = "png";
  }
}

void refuseLiveDataFile(const std::filesystem::path& chosen,
                        const std::filesystem::path& dataFolder) {
  const std::filesystem::path absolute = std::filesystem::absolute(chosen);
  const bool live =
      (namedLibraryJson(absolute) && sameFileSystemObject(absolute.parent_path(), dataFolder)) ||
      sameFileSystemObject(absolute, dataFolder / "library.json");
  if (live) throw std::runtime_error("Khong chon file du lieu dang su dung");
}

std::string importQuestionText(std::size_t count) {
  return "File có " + std::to_string(count) +
         " mẫu.\n\nCó: nhập thêm, giữ tài khoản QR hiện tại.\nKhông: thay thế tất cả mẫu và "
         "tài khoản QR.\nHủy: không nhập.\n\nApp sẽ sao lưu dữ liệu cũ trước khi nhập.";
}

std::string safetyCopyName(std::string_view id) {
  return "truoc-khi-nhap-" + std::string(id) + ".json";
}

namespace {

// The snapshot as written: a blank not saved yet gets an id, as its save would.
LibraryDocument documentToWrite(const LibrarySnapshot& snapshot) {
  std::vector<Snippet> snippets = snapshot.snippets;
  giveMissingIds(snippets);
  return toDocument(snippets, snapshot.profile);
}

// The end of every import once `result` is decided: refused when the library
// changed while the user was asked, else the safety copy of `current` and the
// locked swap.
ImportOutcome commitImport(const LibrarySnapshot& live, const LibraryDocument& current,
                           const LibraryDocument& result, ImportMode mode,
                           const std::filesystem::path& dataFolder) {
  // The question left the window open: a template saved meanwhile is in
  // neither the merge nor the safety copy, so the import must not replace it.
  // Refused here before anything is written, and again in the locked swap.
  if (!libraryUnchangedSince(live)) throw std::runtime_error(kChangedMeanwhileMessage);

  ImportOutcome outcome{mode, dataFolder / safetyCopyName(newSnippetId())};
  // The only copy of the old library once the swap is done: it must read back.
  writeLibraryDocument(outcome.safetyCopy, current, ReadBack::yes);
  replaceLibraryIfUnchanged(live, fromDocument(result), result.qrProfile);
  return outcome;
}

}  // namespace

void exportBackupFile(const std::filesystem::path& file, const std::filesystem::path& dataFolder) {
  refuseLiveDataFile(file, dataFolder);
  // Read back before it is reported done: a backup must import again.
  writeLibraryDocument(file, documentToWrite(snapshotLibrary()), ReadBack::yes);
}

std::optional<ImportOutcome> importBackupFile(const std::filesystem::path& file,
                                              const std::filesystem::path& dataFolder,
                                              const ImportSteps& steps) {
  refuseLiveDataFile(file, dataFolder);
  const LibrarySnapshot live = snapshotLibrary();
  const LibraryDocument current = documentToWrite(live);

  LibraryDocument incoming;
  std::size_t large = 0;
  const bool canShrink = steps.isLarge && steps.askShrink && steps.toShrunkPng;
  steps.runLong([&] {
    incoming = parseLibraryDocument(readJsonFile(file));
    if (!canShrink) return;
    for (const SnippetRecord& r : incoming.snippets) {
      if (!r.imageData.empty() && steps.isLarge(base64Decode(r.imageData))) ++large;
    }
  });
  const bool shrink = large > 0 && steps.askShrink(large);
  steps.runLong([&] {
    normalizePicturesToPng(incoming.snippets, shrink ? steps.toShrunkPng : steps.toPng,
                           steps.progress);
  });
  const std::optional<ImportMode> mode = steps.ask(incoming.snippets.size());
  if (!mode) return std::nullopt;

  LibraryDocument result =
      *mode == ImportMode::merge ? mergeDocuments(current, incoming) : std::move(incoming);
  checkPictureTotal(result);
  return commitImport(live, current, result, *mode, dataFolder);
}

std::optional<ImportOutcome> mergeRecordsIntoLibrary(std::vector<SnippetRecord> records,
                                                     const std::filesystem::path& dataFolder,
                                                     const std::function<bool()>& confirm) {
  const LibrarySnapshot live = snapshotLibrary();
  const LibraryDocument current = documentToWrite(live);
  LibraryDocument incoming;
  incoming.snippets = std::move(records);
  const LibraryDocument result = mergeDocuments(current, incoming, CodeCase::exact);
  checkPictureTotal(result);
  if (!confirm()) return std::nullopt;
  return commitImport(live, current, result, ImportMode::merge, dataFolder);
}

}  // namespace quillmar
