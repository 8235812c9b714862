// After the reading: the records the merge takes, their pictures as PNG, and
// what the preview says before its question.
#include <algorithm>
#include <map>
#include <memory>

#include "import/tool_import.h"
#include "library/base64.h"
#include "library/snippet_id.h"

namespace quillmar {

// The switch has no default, so a compiler that checks enum switches can point out a format added
// without a name. A value outside the enum falls through to the empty view.
std::string_view formatName(ToolFormat format) {
  switch (format) {
    case ToolFormat::macroFile:
      return "macro của bộ gõ";
    case ToolFormat::tabList:
      return "danh sách tab";
    case ToolFormat::espanso:
      return "espanso";
    case ToolFormat::beeftext:
      return "Beeftext";
    case ToolFormat::autohotkey:
      return "AutoHotkey";
    case ToolFormat::csv:
      return "CSV";
  }
  return {};
}

std::string_view positionWord(ToolFormat format) {
  // The same word labels positions and follows counts in the summary, so it has to read well both
  // before and after a number.
  return format == ToolFormat::beeftext ? "mục" : "dòng";
}

std::vector<SnippetRecord> recordsToMerge(const ToolImport& found) {
  std::vector<SnippetRecord> records;
  records.reserve(found.templates.size());
  for (const FoundTemplate& t : found.templates) {
    records.push_back(t.record);
    records.back().id = newSnippetId();
    // Sharing ends here: three entries naming one picture give three records with a full Base64
    // copy each. The source is const, so its shared pictures stay as they are.
    if (t.picture) records.back().imageData = *t.picture;
  }
  return records;
}

void convertPictures(
    ToolImport& found,
    const std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>& toPng,
    CancelFlag cancel) {
  std::vector<FoundTemplate> kept;
  kept.reserve(found.templates.size());
  // Each shared picture converted once; null where it failed. Keyed by the
  // original's address: every original lives, held by its entries, until
  // the last of them takes the converted one.
  std::map<const std::string*, std::shared_ptr<const std::string>> converted;
  for (FoundTemplate& t : found.templates) {
    // Tested once per template, so a cancel waits for at most one conversion. Templates already
    // passed have moved into the local list, so the import is not to be used after this throw.
    if (cancel && cancel->load()) throw ImportCancelled();
    if (t.picture) {
      auto it = converted.find(t.picture.get());
      if (it == converted.end()) {
        std::shared_ptr<const std::string> png;
        try {
          // Decoding and encoding sit in the same try as the conversion, so a standard exception
          // from any of the three counts as a failed picture.
          png = std::make_shared<const std::string>(base64Encode(toPng(base64Decode(*t.picture))));
        } catch (const std::exception&) {
          // Left null: every entry naming this picture is skipped.
        }
        // Stored even when null, so a picture that failed is not tried again for the next entry
        // naming it.
        it = converted.emplace(t.picture.get(), std::move(png)).first;
      }
      if (!it->second) {
        found.addSkipped(t.position, kSkipPicture);
        continue;
      }
      t.picture = it->second;
      // The extension has to change together with the bytes, since the original may have been a
      // JPEG or a BMP.
      t.record.fileExtension = "png";
    }
    kept.push_back(std::move(t));
  }
  found.templates = std::move(kept);
  // Picture failures are added after the skips found while reading. Sorting by position lets the
  // summary's first few be the earliest in the file, and entries with equal positions keep their
  // order.
  std::stable_sort(
      found.skipped.begin(), found.skipped.end(),
      [](const SkippedEntry& a, const SkippedEntry& b) { return a.position < b.position; });
}

std::string importSummaryText(const ToolImport& found, std::size_t shown) {
  const std::string word(positionWord(found.format));
  std::string text;
  if (found.moreThanLibrary) {
    text = "File có hơn " + std::to_string(kMaxSnippets) +
           " mẫu, quá số mẫu thư viện chứa được: chỉ " + std::to_string(kMaxSnippets) +
           " mẫu đầu được đọc.\n";
  }
  text += "File " + std::string(formatName(found.format)) + ": " +
          std::to_string(found.templates.size()) + " mẫu sẽ được nhập, " +
          std::to_string(found.skippedCount()) + " " + word + " bỏ qua.";
  for (std::size_t i = 0; i < found.skipped.size() && i < shown; ++i) {
    const SkippedEntry& s = found.skipped[i];
    text += "\n- " + word + " " + std::to_string(s.position) + ": " + s.reason;
  }
  // Counts unlisted skips too: with 100 listed, 20 unlisted and 5 shown, the line says 115 more.
  if (found.skippedCount() > shown) {
    text += "\n- … và " + std::to_string(found.skippedCount() - shown) + " " + word + " khác";
  }
  std::size_t changed = 0;
  for (const FoundTemplate& t : found.templates) {
    if (t.writtenCode.empty()) continue;
    if (changed == 0) text += "\nMã đổi để gõ được:";
    // The counter keeps rising after the listing stops, which gives the remainder below: 8 changed
    // codes with 5 shown leave 3.
    if (++changed <= shown) text += "\n- " + t.writtenCode + " → " + t.record.trigger;
  }
  if (changed > shown) text += "\n- … và " + std::to_string(changed - shown) + " mã khác";
  if (found.cursorMarksRemoved > 0) {
    text += "\nĐã bỏ dấu con trỏ $|$ ở " + std::to_string(found.cursorMarksRemoved) + " mẫu.";
  }
  return text;
}

std::string importPreviewText(const ToolImport& found, std::size_t shown) {
  return importSummaryText(found, shown) +
         "\n\nCó: nhập thêm vào các mẫu hiện có (mã đã dùng thành mã_2, mã_3…).\nKhông: không "
         "nhập.\n\nApp sẽ sao lưu dữ liệu cũ trước khi nhập.";
}

}  // namespace quillmar
