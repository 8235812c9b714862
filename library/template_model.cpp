#include "library/template_model.h"

#include <stdexcept>
#include <utility>

#include "library/library_file.h"
#include "library/snippet_id.h"
#include "library/text_encoding.h"

namespace quillmar {

std::mutex libraryMutex;
LiveLibrary liveLibrary;

bool hasContent(const Snippet& snippet) {
  return !snippet.text.empty() || !snippet.imageData.empty() || snippet.dynamicQR;
}

LibraryDocument toDocument(const std::vector<Snippet>& snippets, const QrProfile& profile) {
  LibraryDocument document;
  document.snippets.reserve(snippets.size());
  for (const Snippet& s : snippets) {
    document.snippets.push_back({utf16ToUtf8(s.title), utf16ToUtf8(s.trigger), utf16ToUtf8(s.text),
                                 s.id, s.imageData, s.fileExtension, s.dynamicQR, s.quickReply,
                                 s.hotkeySlot});
  }
  document.qrProfile = profile;
  return document;
}

std::vector<Snippet> fromDocument(const LibraryDocument& document) {
  std::vector<Snippet> snippets;
  if (document.snippets.empty()) {
    Snippet blank;
    blank.id = newSnippetId();
    snippets.push_back(std::move(blank));
    return snippets;
  }
  snippets.reserve(document.snippets.size());
  for (const SnippetRecord& r : document.snippets) {
    snippets.push_back({utf8ToUtf16(r.title), utf8ToUtf16(r.trigger), utf8ToUtf16(r.text), r.id,
                        r.imageData, r.fileExtension, r.dynamicQR, r.quickReply, r.hotkeySlot});
  }
  return snippets;
}

namespace {

// The file reader refuses an empty id, so every snippet gets one before it is
// written: blanks included (the 20 of a first start, those addSnippet appends).
void giveMissingIds(std::vector<Snippet>& snippets) {
  for (Snippet& s : snippets) {
    if (s.id.empty()) s.id = newSnippetId();
  }
}

}  // namespace

bool updateSnippetAt(std::size_t index, const Snippet& snippet) {
  try {
    std::lock_guard lock(libraryMutex);
    if (index >= liveLibrary.snippets.size()) return false;
    std::vector<Snippet> copy = liveLibrary.snippets;
    copy[index] = snippet;
    giveMissingIds(copy);
    saveLibrary(copy, liveLibrary.profile);
    liveLibrary.snippets = std::move(copy);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::size_t addSnippet() {
  std::lock_guard lock(libraryMutex);
  std::vector<Snippet>& list = liveLibrary.snippets;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!hasContent(list[i])) return i;
  }
  if (list.size() >= kMaxSnippets) throw std::runtime_error("Toi da 5000 mau");
  list.emplace_back();
  return list.size() - 1;
}

bool deleteSnippetAt(std::size_t index) {
  Snippet blank;
  try {
    blank.id = newSnippetId();
  } catch (const std::exception&) {
    return false;
  }
  return updateSnippetAt(index, blank);
}

void saveQrProfile(const QrProfile& profile) {
  std::lock_guard lock(libraryMutex);
  std::vector<Snippet> copy = liveLibrary.snippets;
  giveMissingIds(copy);
  saveLibrary(copy, profile);
  liveLibrary.snippets = std::move(copy);
  liveLibrary.profile = profile;
}

void replaceLibrary(std::vector<Snippet> snippets, QrProfile profile) {
  giveMissingIds(snippets);
  std::lock_guard lock(libraryMutex);
  saveLibrary(snippets, profile);
  liveLibrary.snippets = std::move(snippets);
  liveLibrary.profile = std::move(profile);
}

LibrarySnapshot snapshotLibrary() {
  std::lock_guard lock(libraryMutex);
  return {liveLibrary.snippets, liveLibrary.profile};
}

std::optional<Snippet> findByHotkey(std::int32_t slot) {
  std::lock_guard lock(libraryMutex);
  for (const Snippet& s : liveLibrary.snippets) {
    if (s.hotkeySlot == slot) return s;
  }
  return std::nullopt;
}

std::optional<Snippet> findByTrigger(std::u16string_view code) {
  std::lock_guard lock(libraryMutex);
  const Snippet* found = nullptr;
  for (const Snippet& s : liveLibrary.snippets) {
    if (s.trigger != code) continue;
    if (found != nullptr) return std::nullopt;  // ambiguous: expand nothing
    found = &s;
  }
  if (found == nullptr || !hasContent(*found)) return std::nullopt;
  return *found;
}

std::u16string normalizeTrigger(std::u16string_view code) {
  std::u16string out(code);
  if (!out.empty() && out.front() != u';') out.insert(out.begin(), u';');
  return out;
}

namespace {

bool isTriggerUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

}  // namespace

std::optional<EditorMessage> validateTrigger(std::u16string_view code, std::size_t index) {
  if (code.empty()) return std::nullopt;
  bool wellFormed = code.size() >= 2 && code.size() <= 64;
  for (std::size_t i = 0; wellFormed && i < code.size(); ++i) {
    wellFormed = i == 0 ? (code[i] == u';' || isTriggerUnit(code[i])) : isTriggerUnit(code[i]);
  }
  if (!wellFormed) return kTriggerFormatMessage;
  std::lock_guard lock(libraryMutex);
  const std::vector<Snippet>& list = liveLibrary.snippets;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != index && list[i].trigger == code) return kTriggerTakenMessage;
  }
  return std::nullopt;
}

std::optional<EditorMessage> checkSnippetForSave(const Snippet& snippet) {
  if (snippet.title.empty() || !hasContent(snippet)) return kNothingToSaveMessage;
  return std::nullopt;
}

std::optional<EditorMessage> checkHotkeySlot(std::int32_t slot, std::size_t index) {
  if (slot == 0) return std::nullopt;
  std::lock_guard lock(libraryMutex);
  const std::vector<Snippet>& list = liveLibrary.snippets;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != index && list[i].hotkeySlot == slot) return kHotkeyTakenMessage;
  }
  return std::nullopt;
}

}  // namespace quillmar
