// Placeholders such as {ten_khach} in template texts, and the accent-free
// search of the template list and the picker.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

// "{" + one ASCII letter + ASCII letters, digits, "_" + "}"; names are
// case-sensitive. Distinct names of the UTF-8 text in order of first appearance.
std::vector<std::string> extractPlaceholders(std::string_view text);

// Fields of the fill-in form and of `quillmar-cli fill`. Besides {name}, a
// placeholder may carry a label, a default or a list of choices, and a few
// names fill themselves:
//   {ten_khach=anh/chị}  {size:S|M|L}  {ten_khach#Tên khách=anh/chị}
//   {ngay} {ngay+N} {ngay-N}  dd/MM/yyyy     {gio}  HH:mm (24 h)
//   {thu} {thu+N} {thu-N}     "Thứ Hai" .. "Chủ nhật"
//   {clipboard}               the text copied before the code was typed
// N has 1 to 4 digits. A label, default or choice holds no "{", "}", CR or
// LF; choices are separated by "|" and none is empty. Anything else in braces
// is ordinary text.
enum class FieldKind { typed, choice, date, time, weekday, clipboard };

struct TemplateField {
  std::string key;                   // the answer's name: "ten_khach", "ngay+1" (one field per key)
  std::string label;                 // what the form shows, UTF-8
  std::string initial;               // the default, or what an automatic field fills in
  std::vector<std::string> choices;  // kind choice: the drop-down's lines
  FieldKind kind = FieldKind::typed;
  bool automatic() const { return kind >= FieldKind::date; }
  bool operator==(const TemplateField&) const = default;
};

// Local time when the fill starts and the clipboard's text when the code was
// typed (UTF-8; empty when it held no text).
struct FillContext {
  int year = 2000, month = 1, day = 1;  // a valid date
  int hour = 0, minute = 0;
  std::string clipboard;
};

// The clipboard field takes at most this many characters (code points).
inline constexpr std::size_t kClipboardFieldLength = 2000;

// The template's fields in order of first appearance (the first spelling of a
// key gives its label, default and choices).
std::vector<TemplateField> templateFields(std::string_view text, const FillContext& context);

// Why the form refuses `value` for `field`, or nothing: a blank value gives
// "Hay dien day du thong tin", a value outside the choices
// "Hay chon mot trong: S, M, L".
std::optional<std::string> refusedAnswer(const TemplateField& field, std::string_view value);

// The text with every field replaced in one pass by its answer (or, without
// one, its initial value), inserted literally: braces in an answer, the
// clipboard's included, are never expanded. Raises refusedAnswer's message.
std::string fillTemplate(std::string_view text, const std::map<std::string, std::string>& answers,
                         const FillContext& context);

// "{" + body + "}" is one whole placeholder (the "+ Chèn biến" check).
bool isPlaceholderBody(std::string_view body);

// Distinct placeholders a template may ask for: the fill-in form gives each a
// 58-pixel row, and 16 rows are what fits a 1080-pixel screen at 100 %.
inline constexpr std::size_t kMaxPlaceholders = 16;
inline constexpr const char* kTooManyPlaceholdersMessage = "Mau co qua 16 o can dien";

// More than kMaxPlaceholders distinct fields the user fills (automatic fields
// do not count; counting stops at the first one over).
bool tooManyPlaceholders(std::string_view text);

// Every placeholder replaced by its value, inserted literally (never expanded
// again). Raises "Hay dien day du thong tin" when a name has no value or only
// spaces, CR, LF and tabs.
std::string fillPlaceholders(std::string_view text,
                             const std::map<std::string, std::string>& values);

// Per UTF-16 unit: Vietnamese letters to their plain ASCII letter, ASCII to
// lower case, combining marks (U+0300..U+036F) dropped, everything else
// unchanged: decomposed and composed text fold alike.
std::u16string foldForSearch(std::u16string_view text);

// Snippet with content whose folded title + " " + trigger + " " + text holds
// the folded query (as typed, not trimmed); an empty query matches all.
bool matchesSearch(const Snippet& snippet, std::u16string_view query);

// Indexes of the snippets that match `query`, in library order (never sorted).
std::vector<std::size_t> searchSnippets(const std::vector<Snippet>& snippets,
                                        std::u16string_view query);

}  // namespace quillmar
