// The reply-template library in memory: records, conversions to the file form,
// the live state under its one lock, and the operations the UI thread and the
// hook thread call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

inline constexpr std::size_t kMaxSnippets = 5000;
inline constexpr std::size_t kBlankSnippetsAtStart = 20;

// One template as the program holds it. Texts are UTF-16; line breaks are CR LF.
struct Snippet {
  std::u16string title;
  std::u16string trigger;       // ";baogia", or empty for no code
  std::u16string text;          // may hold placeholders such as {ten_khach}
  std::string id;               // 36-character UUID text; empty until first saved
  std::string imageData;        // Base64 of the picture file; empty = no picture
  std::string fileExtension;    // "png" etc. without dot; empty without picture
  bool dynamicQR = false;       // paste a transfer QR made from the library's QrProfile
  bool quickReply = false;      // kept through load, save, export and import only
  std::int32_t hotkeySlot = 0;  // 0 = none, 1..9 = Ctrl+Alt+1..9

  bool operator==(const Snippet&) const = default;
};

// The one bank account of the library, all texts UTF-8.
struct QrProfile {
  std::string bankID;  // alias or BIN as the user left it
  std::string accountNumber;
  std::string accountName;
  std::string amount;  // digits or empty
  std::string defaultMemo;
  bool randomMemo = true;

  bool operator==(const QrProfile&) const = default;
};

// Snippet in file form: the same fields, title/trigger/text in UTF-8.
struct SnippetRecord {
  std::string title;
  std::string trigger;
  std::string text;
  std::string id;
  std::string imageData;
  std::string fileExtension;
  bool dynamicQR = false;
  bool quickReply = false;
  std::int32_t hotkeySlot = 0;

  bool operator==(const SnippetRecord&) const = default;
};

struct LibraryDocument {
  std::vector<SnippetRecord> snippets;
  QrProfile qrProfile;

  bool operator==(const LibraryDocument&) const = default;
};

// Text, a picture or the QR flag; title and trigger do not count. Snippets
// without content stay in the list and the file but are hidden everywhere.
bool hasContent(const Snippet& snippet);

// Texts through utf16ToUtf8, the rest copied.
LibraryDocument toDocument(const std::vector<Snippet>& snippets, const QrProfile& profile);
// Texts through utf8ToUtf16 (invalid UTF-8 becomes empty). No records give one
// blank snippet with a fresh id, so a loaded list is never empty.
std::vector<Snippet> fromDocument(const LibraryDocument& document);

// Drops NUL characters from title, trigger and text, as the file reader does,
// then cuts each at a character boundary so that it fits the file's byte
// limits once written as UTF-8 (the trigger with its ";"). For data from
// outside the file format: the older version's templates.
void fitToFileLimits(Snippet& snippet);

// ---- Live state ----------------------------------------------------------

// Guards the live list's and the live QR account's changes. Non-recursive:
// never taken twice by one thread.
std::mutex& libraryMutex();

using SnippetList = std::vector<Snippet>;

// The live list, replaced whole after each successful save and never changed
// in place, so the hook thread reads the list live at that moment without the
// lock.
std::shared_ptr<const SnippetList> liveSnippets();
// Makes `snippets` the live list; the caller holds libraryMutex or is alone.
void setLiveSnippets(SnippetList snippets);
// A copy of the live QR account, taken under the lock.
QrProfile liveQrProfile();
// Makes both live under the lock (start-up loading).
void setLiveLibrary(SnippetList snippets, QrProfile profile);
// The state before start-up loading: 20 blank snippets and an empty profile.
void resetLiveLibrary();

struct LibrarySnapshot {
  std::vector<Snippet> snippets;
  QrProfile profile;
  std::shared_ptr<const SnippetList> list;  // the live list copied, to tell a later change
};

// The message of a change made while an operation was waiting on the user.
inline constexpr const char* kChangedMeanwhileMessage =
    "Du lieu da thay doi trong luc nhap. Hay nhap lai";

// ---- Operations (UI thread unless marked) ---------------------------------

// Copy-on-write save of one element: the copy gets `snippet` at `index`, every
// snippet of the copy without an id gets a fresh one (the reader refuses empty
// ids), the copy is written to library.json and only then becomes live. Titles
// are stored composed (composeVietnamese), texts as given. Any error (bad index, id,
// file) leaves everything as it was and returns false.
bool updateSnippetAt(std::size_t index, const Snippet& snippet);

// Index of the first snippet without content, else of a newly appended blank
// snippet with a fresh id (not saved). Raises "Toi da 5000 mau" when the list is full.
std::size_t addSnippet();

// Replaces the element by a blank snippet with a fresh id (it stays in the list
// and the file, hidden). False as for updateSnippetAt.
bool deleteSnippetAt(std::size_t index);

// Writes the live list (missing ids filled in) with `profile`, then makes both
// live. Save errors propagate; the live library then stays as it was.
void saveQrProfile(const QrProfile& profile);

// Writes `snippets` (missing ids filled in) with `profile` to library.json, then
// makes both live, in one locked step (import); titles stored composed. Errors propagate; the live
// library then stays as it was.
void replaceLibrary(std::vector<Snippet> snippets, QrProfile profile);

// replaceLibrary, only while the live list and QR account are still those of
// `asked` (checked in the same locked step); otherwise raises
// kChangedMeanwhileMessage and changes nothing.
void replaceLibraryIfUnchanged(const LibrarySnapshot& asked, std::vector<Snippet> snippets,
                               QrProfile profile);

// The live list and QR account are still those of `asked`.
bool libraryUnchangedSince(const LibrarySnapshot& asked);

LibrarySnapshot snapshotLibrary();

// Every snippet without an id gets a fresh one: the file reader refuses empty
// ids, so nothing is written without them.
void giveMissingIds(std::vector<Snippet>& snippets);

// Hook thread, without the lock: the first snippet on `slot`, with or without content.
std::optional<Snippet> findByHotkey(std::int32_t slot);
// Hook thread, without the lock: the one snippet whose trigger equals `code`
// exactly (";" included, case-sensitive), if it has content; no match or
// several matches give nothing.
std::optional<Snippet> findByTrigger(std::u16string_view code);

// ---- Editor rules ----------------------------------------------------------

// The icon of such a box.
enum class MessageIcon : std::uint8_t { none, information, error };

// A message box the editor shows: text and caption, UTF-8, and its icon.
struct EditorMessage {
  std::string_view text;
  std::string_view caption;
  MessageIcon icon = MessageIcon::none;
};

inline constexpr EditorMessage kSaveFailedMessage{
    "Không lưu được dữ liệu. Kiểm tra dung lượng và quyền ghi thư mục dữ liệu.", "Lỗi lưu",
    MessageIcon::error};
inline constexpr EditorMessage kDeleteFailedMessage{"Không lưu được thay đổi.", "Lỗi",
                                                    MessageIcon::error};
inline constexpr EditorMessage kTriggerFormatMessage{
    "Mã gõ dùng chữ không dấu, số hoặc dấu gạch dưới; ví dụ ;baogia.", "Mã gõ"};
inline constexpr EditorMessage kTriggerTakenMessage{"Mã này đã có ở mẫu khác. Hãy chọn mã riêng.",
                                                    "Trùng mã"};
inline constexpr EditorMessage kNothingToSaveMessage{
    "Nhập tên mẫu và nội dung, ảnh hoặc chọn QR trước khi lưu.", "Lưu mẫu",
    MessageIcon::information};
inline constexpr EditorMessage kTooManyFieldsMessage{
    "Mẫu có quá 16 ô cần điền. Hãy bớt ô {…} để biểu mẫu vừa màn hình.", "Lưu mẫu"};
inline constexpr EditorMessage kHotkeyTakenMessage{"Phím tắt này đã được gán cho mẫu khác.",
                                                   "Phím tắt"};

// ";" in front of a non-empty code that lacks it.
std::u16string normalizeTrigger(std::u16string_view code);

// For a normalized trigger of the snippet at `index`: the format rule (2..64
// units of ";A-Za-z0-9_", ";" only first), then uniqueness among the other
// snippets of the live list. Empty codes always pass.
std::optional<EditorMessage> validateTrigger(std::u16string_view code, std::size_t index);

// A title and content are needed to save, and at most kMaxPlaceholders fields.
std::optional<EditorMessage> checkSnippetForSave(const Snippet& snippet);

// A non-zero slot held by any snippet of the live list but the one at `index`.
std::optional<EditorMessage> checkHotkeySlot(std::int32_t slot, std::size_t index);

}  // namespace quillmar
