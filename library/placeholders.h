// Placeholders such as {ten_khach} in template texts, and the accent-free
// search of the template list and the picker.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

// "{" + one ASCII letter + ASCII letters, digits, "_" + "}"; names are
// case-sensitive. Distinct names of the UTF-8 text in order of first appearance.
std::vector<std::string> extractPlaceholders(std::string_view text);

// Distinct placeholders a template may ask for: the fill-in form gives each a
// 58-pixel row, and 16 rows are what fits a 1080-pixel screen at 100 %.
inline constexpr std::size_t kMaxPlaceholders = 16;
inline constexpr const char* kTooManyPlaceholdersMessage = "Mau co qua 16 o can dien";

// More than kMaxPlaceholders distinct names (counting stops at the first one over).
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
