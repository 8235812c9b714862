/*
 * Holds the decisions of the templates page as functions without windows or stored state. A search
 * folds the library once into an index, filters it into a list of library indices, and two lookups
 * translate between list positions and those indices. The rest words the labels, compares a draft
 * with its stored template and checks a save or a delete before the caller carries it out.
 */
#include "shell/templates_page_decisions.h"

#include "library/placeholders.h"

namespace quillmar {

// Both vectors get one entry per snippet, also for those without content, so a place in the index
// is the library index.
SearchIndex buildSearchIndex(const std::vector<Snippet>& snippets) {
  SearchIndex index;
  index.haystacks.reserve(snippets.size());
  index.searchable.reserve(snippets.size());
  for (const Snippet& s : snippets) {
    const bool searchable = hasContent(s);
    index.searchable.push_back(searchable);
    index.haystacks.push_back(searchable ? foldForSearch(s.title + u' ' + s.trigger + u' ' + s.text)
                                         : std::u16string());
  }
  return index;
}

std::vector<std::size_t> filterTemplates(const SearchIndex& index, std::u16string_view query) {
  // The query is folded the same way as the haystacks, or the two would not match. An empty needle
  // is found in every string, so it lists all searchable snippets; the searchable flag keeps out
  // the others, whose haystack is empty.
  const std::u16string needle = foldForSearch(query);
  std::vector<std::size_t> listed;
  for (std::size_t i = 0; i < index.haystacks.size(); ++i)
    if (index.searchable[i] && index.haystacks[i].find(needle) != std::u16string::npos)
      listed.push_back(i);
  return listed;
}

int listPositionOf(const std::vector<std::size_t>& filtered, std::size_t current) {
  for (std::size_t i = 0; i < filtered.size(); ++i)
    if (filtered[i] == current) return static_cast<int>(i);
  return -1;
}

std::ptrdiff_t snippetAtPosition(const std::vector<std::size_t>& filtered, int position) {
  // The sign is tested before the cast to an unsigned type.
  if (position < 0 || static_cast<std::size_t>(position) >= filtered.size()) return -1;
  return static_cast<std::ptrdiff_t>(filtered[static_cast<std::size_t>(position)]);
}

namespace {
std::u16string decimal(std::size_t n) {
  std::u16string digits;
  // The body runs once even for 0, which gives "0". Digits come out lowest first and go to the
  // front: 42 gives "2", then "42".
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n);
  return digits;
}
}  // namespace

std::u16string countText(std::size_t listed) { return decimal(listed) + u" mẫu"; }

std::u16string listTitle(const Snippet& s) { return s.title.empty() ? s.trigger : s.title; }

// The QR flag wins over an attached picture, here and in the two status texts below.
std::u16string listSecondLine(const Snippet& s) {
  if (s.dynamicQR) return s.trigger + u" · QR";
  if (!s.imageData.empty()) return s.trigger + u" · Ảnh";
  return s.trigger;
}

// A slot outside 1 to 9 reads as unassigned; the digit arithmetic holds only for a single digit.
std::u16string hotkeyButtonText(std::int32_t slot) {
  std::u16string text =
      slot >= 1 && slot <= 9
          ? u"Ctrl + Alt + " + std::u16string(1, static_cast<char16_t>(u'0' + slot))
          : u"Chưa gán";
  return text + u"  ▾";
}

std::u16string qrButtonText(bool dynamicQR) {
  return dynamicQR ? u"QR · Đang bật" : u"QR chuyển khoản";
}

std::u16string pictureStatusLabel(const Snippet& draft) {
  if (draft.dynamicQR) return u"Tạo QR mới mỗi lần dán.";
  if (!draft.imageData.empty()) return u"Đã đính kèm ảnh · Được lưu cùng mẫu";
  return u"Chưa đính kèm ảnh";
}

std::u16string editorStatusText(const Snippet& s) {
  std::u16string text = s.dynamicQR            ? u"QR chuyển khoản"
                        : !s.imageData.empty() ? u"Văn bản + ảnh"
                                               : u"Văn bản";
  if (s.hotkeySlot >= 1 && s.hotkeySlot <= 9)
    text += u" · Ctrl+Alt+" + std::u16string(1, static_cast<char16_t>(u'0' + s.hotkeySlot));
  return text + u" · Sửa xong bấm Lưu mẫu.";
}

// The draft is taken by value, so the caller's own copy keeps the texts it was loaded with.
Snippet draftWithTexts(Snippet draft, const EditorTexts& texts) {
  draft.title = texts.title;
  draft.trigger = texts.trigger;
  draft.text = texts.text;
  return draft;
}

// The draft's own title, trigger and text are not looked at, since they are as last loaded; the
// edits hold the current ones.
bool draftDiffers(const Snippet& stored, const Snippet& draft, const EditorTexts& texts) {
  return texts.title != stored.title || texts.trigger != stored.trigger ||
         texts.text != stored.text || draft.imageData != stored.imageData ||
         draft.dynamicQR != stored.dynamicQR || draft.hotkeySlot != stored.hotkeySlot;
}

// The trigger is normalized before it is validated, so the check sees the form that will be
// stored. An empty trigger skips both steps and is kept empty.
std::variant<Snippet, EditorMessage> prepareSave(Snippet candidate, std::size_t index) {
  if (auto refused = checkSnippetForSave(candidate)) return *refused;
  if (!candidate.trigger.empty()) {
    candidate.trigger = normalizeTrigger(candidate.trigger);
    if (auto refused = validateTrigger(candidate.trigger, index)) return *refused;
  }
  return candidate;
}

// "ten_khach" passes, while "1a" fails on its first character and "khách" on the accented letter.
bool isPlaceholderName(std::u16string_view name) {
  auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (name.empty() || !letter(name[0])) return false;
  for (char16_t c : name.substr(1))
    if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'_') return false;
  return true;
}

bool deleteTargetUnchanged(std::size_t askedIndex, std::string_view askedId,
                           std::size_t currentIndex, const std::vector<Snippet>& live) {
  // The bounds test must stand before the access to the list.
  return currentIndex == askedIndex && askedIndex < live.size() && live[askedIndex].id == askedId;
}

}  // namespace quillmar
