// What the templates page decides, as functions of plain data: which
// templates are listed and which line is highlighted, the editor's texts,
// whether the draft differs from the stored template, and what a save does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

// The folded text every search looks in, made once per library change so
// that a keystroke only searches. Same matches as matchesSearch.
struct SearchIndex {
  std::vector<std::u16string> haystacks;  // folded title + " " + trigger + " " + text
  std::vector<bool> searchable;           // has content
};
SearchIndex buildSearchIndex(const std::vector<Snippet>& snippets);
std::vector<std::size_t> filterTemplates(const SearchIndex& index, std::u16string_view query);

// List position of library index `current`, or -1 when it is filtered out.
int listPositionOf(const std::vector<std::size_t>& filtered, std::size_t current);

// The library index a list position stands for, or -1 for a position outside the list.
std::ptrdiff_t snippetAtPosition(const std::vector<std::size_t>& filtered, int position);

std::u16string countText(std::size_t listed);           // "2 mẫu"
std::u16string listTitle(const Snippet& snippet);       // the title, else the trigger
std::u16string listSecondLine(const Snippet& snippet);  // trigger + " · QR" / " · Ảnh"
std::u16string hotkeyButtonText(std::int32_t slot);     // "Ctrl + Alt + 3  ▾"
std::u16string qrButtonText(bool dynamicQR);
std::u16string pictureStatusLabel(const Snippet& draft);  // the line under the picture buttons
std::u16string editorStatusText(const Snippet& snippet);  // status line after loading

// The three texts as the edits hold them.
struct EditorTexts {
  std::u16string title;
  std::u16string trigger;
  std::u16string text;
};

// The draft with the edits' texts, exactly as typed.
Snippet draftWithTexts(Snippet draft, const EditorTexts& texts);

// Unchanged when the texts equal the stored ones exactly and the picture,
// QR flag and hotkey of the draft equal the stored ones.
bool draftDiffers(const Snippet& stored, const Snippet& draft, const EditorTexts& texts);

// The snippet to store at `index`, or the message that refuses it: the title
// and content rule, then the trigger's form, then its uniqueness among
// the live templates. The trigger gets its ";" here.
std::variant<Snippet, EditorMessage> prepareSave(Snippet candidate, std::size_t index);

// "Xóa mẫu đang chọn?" was asked about the template at `askedIndex` with id
// `askedId`; "Có" may delete only that one: it is still current, still in the
// live list and still has that id (an import or a save may have replaced it).
bool deleteTargetUnchanged(std::size_t askedIndex, std::string_view askedId,
                           std::size_t currentIndex, const std::vector<Snippet>& live);

// The placeholder name rule: an ASCII letter, then ASCII letters, digits, "_".
bool isPlaceholderName(std::u16string_view name);

}  // namespace quillmar
