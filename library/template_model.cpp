#include "library/template_model.h"

#include <atomic>
#include <stdexcept>
#include <utility>

#include "engine/text_conversion.h"
#include "library/library_file.h"
#include "library/placeholders.h"
#include "library/snippet_id.h"
#include "library/text_encoding.h"

namespace quillmar {

namespace {

std::mutex mutex;

// The list can be loaded without the mutex because the pointer is atomic and each reader shares
// ownership of what it loaded. The profile is a plain struct, so reading it during a change would
// be a data race.
struct LiveLibrary {
  std::atomic<std::shared_ptr<const SnippetList>> snippets{
      std::make_shared<const SnippetList>(kBlankSnippetsAtStart)};
  QrProfile profile;  // with the mutex held
};
// Changed only with the mutex held (start-up loading excepted, which runs
// before any other thread exists).
LiveLibrary liveLibrary;

}  // namespace

std::mutex& libraryMutex() { return mutex; }

std::shared_ptr<const SnippetList> liveSnippets() { return liveLibrary.snippets.load(); }

// Does not lock by itself: the mutex is not recursive, and the saving functions call this while
// already holding it.
void setLiveSnippets(SnippetList snippets) {
  liveLibrary.snippets.store(std::make_shared<const SnippetList>(std::move(snippets)));
}

QrProfile liveQrProfile() {
  // The returned copy is made before the guard releases the mutex.
  std::lock_guard lock(mutex);
  return liveLibrary.profile;
}

void setLiveLibrary(SnippetList snippets, QrProfile profile) {
  std::lock_guard lock(mutex);
  setLiveSnippets(std::move(snippets));
  liveLibrary.profile = std::move(profile);
}

void resetLiveLibrary() {
  setLiveSnippets(SnippetList(kBlankSnippetsAtStart));
  liveLibrary.profile = QrProfile{};
}

bool hasContent(const Snippet& snippet) {
  return !snippet.text.empty() || !snippet.imageData.empty() || snippet.dynamicQR;
}

LibraryDocument toDocument(const std::vector<Snippet>& snippets, const QrProfile& profile) {
  LibraryDocument document;
  document.snippets.reserve(snippets.size());
  for (const Snippet& s : snippets) {
    // Initialised by position, so the order must follow SnippetRecord. Several neighbouring fields
    // are strings, and a swap would still compile.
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

// Keeps the longest prefix of whole characters whose UTF-8 form (as
// utf16ToUtf8 writes it) has at most `maxBytes` bytes.
void cutToUtf8Bytes(std::u16string& text, std::size_t maxBytes) {
  // With maxBytes 5 and three letters of 1, 3 and 3 bytes, the first two use 4; the third would
  // make 7, so the text is cut to two units.
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char16_t u = text[i];
    const bool pair = u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] < 0xE000;
    // A surrogate without its partner counts 3 bytes, the size of the U+FFFD that replaces it.
    const std::size_t need = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    if (bytes + need > maxBytes) {
      text.resize(i);
      return;
    }
    bytes += need;
    i += pair ? 2 : 1;
  }
}

}  // namespace

void fitToFileLimits(Snippet& snippet) {
  // The file reader drops NUL characters (the edit control and the clipboard
  // would end the text there); so does anything else entering the library.
  for (std::u16string* text : {&snippet.title, &snippet.trigger, &snippet.text}) {
    std::erase(*text, u'\0');
  }
  cutToUtf8Bytes(snippet.title, kMaxTitleBytes);
  // Looked up after the NULs are gone, since a leading NUL would hide a semicolon. A trigger
  // without one gets a limit one byte smaller, leaving room for the one added later.
  const bool addsSemicolon = !snippet.trigger.empty() && snippet.trigger.front() != u';';
  cutToUtf8Bytes(snippet.trigger, kMaxTriggerBytes - addsSemicolon);
  cutToUtf8Bytes(snippet.text, kMaxTextBytes);
}

// Blanks included: the 20 of a first start.
void giveMissingIds(std::vector<Snippet>& snippets) {
  for (Snippet& s : snippets) {
    if (s.id.empty()) s.id = newSnippetId();
  }
}

namespace {

// Titles are kept composed (a title pasted from a decomposing program looks
// and sorts like a typed one); texts stay as written and only compare composed.
void composeTitle(Snippet& snippet) { snippet.title = composeVietnamese(snippet.title); }

}  // namespace

bool updateSnippetAt(std::size_t index, const Snippet& snippet) {
  try {
    std::lock_guard lock(mutex);
    const std::shared_ptr<const SnippetList> live = liveSnippets();
    if (index >= live->size()) return false;
    SnippetList copy = *live;
    copy[index] = snippet;
    composeTitle(copy[index]);
    giveMissingIds(copy);
    saveLibrary(copy, liveLibrary.profile);
    setLiveSnippets(std::move(copy));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::size_t addSnippet() {
  std::lock_guard lock(mutex);
  const std::shared_ptr<const SnippetList> live = liveSnippets();
  for (std::size_t i = 0; i < live->size(); ++i) {
    // Reuses a slot that has no content, even if it carries a title or a trigger.
    if (!hasContent((*live)[i])) return i;
  }
  if (live->size() >= kMaxSnippets) throw std::runtime_error("Toi da 5000 mau");
  SnippetList longer = *live;
  // With its id now, so that an export or a safety copy made before the next
  // save holds a file the reader accepts, with the id that save keeps.
  longer.emplace_back().id = newSnippetId();
  setLiveSnippets(std::move(longer));
  // live still points to the list before the append, so its size is the index of the new element:
  // 20 snippets give index 20.
  return live->size();
}

// Overwriting instead of erasing keeps the indexes of the other snippets valid.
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
  std::lock_guard lock(mutex);
  SnippetList copy = *liveSnippets();
  giveMissingIds(copy);
  saveLibrary(copy, profile);
  // The list is published anew even when only the profile changed, because the ids just saved must
  // also be live. Snapshots taken earlier therefore count as outdated.
  setLiveSnippets(std::move(copy));
  liveLibrary.profile = profile;
}

void replaceLibrary(std::vector<Snippet> snippets, QrProfile profile) {
  for (Snippet& s : snippets) composeTitle(s);
  giveMissingIds(snippets);
  std::lock_guard lock(mutex);
  saveLibrary(snippets, profile);
  setLiveSnippets(std::move(snippets));
  liveLibrary.profile = std::move(profile);
}

namespace {

// The caller holds libraryMutex. The list is replaced whole on every change,
// so its identity tells a change even when the content came back the same.
bool unchangedLocked(const LibrarySnapshot& asked) {
  // The snapshot's shared pointer keeps its list alive, so a newer list cannot reuse that address
  // and pass for the old one. The profile has no such identity and is compared by value.
  return liveSnippets() == asked.list && liveLibrary.profile == asked.profile;
}

}  // namespace

void replaceLibraryIfUnchanged(const LibrarySnapshot& asked, std::vector<Snippet> snippets,
                               QrProfile profile) {
  for (Snippet& s : snippets) composeTitle(s);
  giveMissingIds(snippets);
  std::lock_guard lock(mutex);
  if (!unchangedLocked(asked)) throw std::runtime_error(kChangedMeanwhileMessage);
  saveLibrary(snippets, profile);
  setLiveSnippets(std::move(snippets));
  liveLibrary.profile = std::move(profile);
}

bool libraryUnchangedSince(const LibrarySnapshot& asked) {
  std::lock_guard lock(mutex);
  return unchangedLocked(asked);
}

LibrarySnapshot snapshotLibrary() {
  std::lock_guard lock(mutex);
  std::shared_ptr<const SnippetList> list = liveSnippets();
  // The first member is a copy the caller may edit; the last is the live pointer itself, kept for
  // the comparison in unchangedLocked.
  return {*list, liveLibrary.profile, list};
}

// Slot 0 means unassigned, so asking for it would return the first snippet without a hotkey.
std::optional<Snippet> findByHotkey(std::int32_t slot) {
  const std::shared_ptr<const SnippetList> live = liveSnippets();
  for (const Snippet& s : *live) {
    if (s.hotkeySlot == slot) return s;
  }
  return std::nullopt;
}

std::optional<Snippet> findByTrigger(std::u16string_view code) {
  const std::shared_ptr<const SnippetList> live = liveSnippets();
  // Points into the list that live keeps alive, so it stays valid until the return copies the
  // snippet.
  const Snippet* found = nullptr;
  for (const Snippet& s : *live) {
    if (s.trigger != code) continue;
    if (found != nullptr) return std::nullopt;  // ambiguous: expand nothing
    found = &s;
  }
  // Content is checked after the loop, so a hidden snippet with the same trigger still makes the
  // code ambiguous.
  if (found == nullptr || !hasContent(*found)) return std::nullopt;
  return *found;
}

std::u16string normalizeTrigger(std::u16string_view code) {
  std::u16string out(code);
  // "baogia" becomes ";baogia", while an empty code stays empty and so keeps meaning no code.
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
  // The minimum of 2 refuses a lone ";", which the character test below would accept.
  bool wellFormed = code.size() >= 2 && code.size() <= 64;
  for (std::size_t i = 0; wellFormed && i < code.size(); ++i) {
    wellFormed = i == 0 ? (code[i] == u';' || isTriggerUnit(code[i])) : isTriggerUnit(code[i]);
  }
  if (!wellFormed) return kTriggerFormatMessage;
  const std::shared_ptr<const SnippetList> live = liveSnippets();
  const SnippetList& list = *live;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The snippet's own index is skipped so that saving it again with the same trigger passes.
    // Snippets without content still hold their triggers.
    if (i != index && list[i].trigger == code) return kTriggerTakenMessage;
  }
  return std::nullopt;
}

std::optional<EditorMessage> checkSnippetForSave(const Snippet& snippet) {
  if (snippet.title.empty() || !hasContent(snippet)) return kNothingToSaveMessage;
  if (tooManyPlaceholders(utf16ToUtf8(snippet.text))) return kTooManyFieldsMessage;
  return std::nullopt;
}

std::optional<EditorMessage> checkHotkeySlot(std::int32_t slot, std::size_t index) {
  // Any number of snippets may be without a hotkey, so 0 is not tested for uniqueness.
  if (slot == 0) return std::nullopt;
  const std::shared_ptr<const SnippetList> live = liveSnippets();
  const SnippetList& list = *live;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != index && list[i].hotkeySlot == slot) return kHotkeyTakenMessage;
  }
  return std::nullopt;
}

}  // namespace quillmar
