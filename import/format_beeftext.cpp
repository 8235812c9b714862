// Beeftext backups (JSON): a "combos" list of keyword, name and snippet.
#include <nlohmann/json.hpp>

#include "import/formats.h"
#include "import/variable_mapping.h"

namespace quillmar::import_detail {
namespace {

// "#{input:name}" -> "{name}"; "#{clipboard}" and dates and times the
// placeholders write the same way become those; another date or time format
// skips the entry, naming it; other variables stay as written.
std::string beeftextText(std::string_view text, TextNotes& notes) {
  std::string out;
  out.reserve(text.size());
  constexpr std::string_view kInput = "#{input:";
  NextMark close(text, "}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kInput.size()) == kInput) {
      const std::size_t end = close.from(i + kInput.size());
      if (end != npos && end - i <= kLongestName) {
        out += '{';
        out += text.substr(i + kInput.size(), end - i - kInput.size());
        out += '}';
        i = end;
        continue;
      }
    }
    if (text.substr(i, 2) == "#{") {
      const std::size_t end = close.from(i + 2);
      if (end != npos && end - i <= kLongestName) {
        const std::string_view inner = text.substr(i + 2, end - i - 2);
        if (const auto placeholder = beeftextVariablePlaceholder(inner)) {
          out += *placeholder;
          i = end;
          continue;
        }
        if (isBeeftextTimeVariable(inner)) {
          notes.skipReason = std::string(kSkipVariable).append(inner).append(kSkipVariableEnd);
          return {};
        }
      }
    }
    out += text[i];
  }
  return out;
}

std::string_view stringAt(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                               : std::string_view{};
}

}  // namespace

bool isBeeftextBackup(const nlohmann::json& root) {
  return root.is_object() && root.contains("combos") && root["combos"].is_array();
}

void parseBeeftext(const nlohmann::json& root, Collector& out) {
  std::size_t number = 0;
  for (const nlohmann::json& combo : root.at("combos")) {
    out.checkCancel();
    ++number;
    if (!combo.is_object()) {
      out.skip(number, kSkipEmpty);
      continue;
    }
    const std::string_view snippet = stringAt(combo, "snippet");
    out.add({number, stringAt(combo, "keyword"), stringAt(combo, "name"), {}},
            [snippet](TextNotes& notes) { return beeftextText(snippet, notes); });
  }
}

}  // namespace quillmar::import_detail
