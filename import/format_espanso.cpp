// espanso match files (YAML): "matches:" with a trigger or triggers, a
// replace or form text, a label and an image path each.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "import/formats.h"
#include "import/variable_mapping.h"

namespace quillmar::import_detail {
namespace {

bool isPlaceholderName(std::string_view name) {
  return !name.empty() &&
         ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) &&
         std::all_of(name.begin(), name.end(), isCodeChar);
}

// "[[name]]" and "{{form.name}}" -> "{name}" where the name is one the
// program's placeholders allow; "$|$" (where espanso leaves the cursor) is
// removed. Any other "{{variable}}" is something only espanso fills: the
// entry is skipped, naming it, unless the match's vars give it a
// placeholder that fills the same way (`mapped`, variable name -> "{ngay}").
std::string espansoText(std::string_view text, TextNotes& notes,
                        const std::map<std::string, std::string, std::less<>>& mapped) {
  std::string out;
  out.reserve(text.size());
  NextMark squareClose(text, "]]");
  NextMark curlyClose(text, "}}");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("$|$")) {
      notes.cursorMarkRemoved = true;
      i += 2;
      continue;
    }
    if (rest.starts_with("[[")) {
      const std::size_t close = squareClose.from(i + 2);
      if (close != npos && close - i <= kLongestName) {
        const std::string_view name = text.substr(i + 2, close - i - 2);
        if (isPlaceholderName(name)) {
          out += '{';
          out += name;
          out += '}';
          i = close + 1;
          continue;
        }
      }
    }
    if (rest.starts_with("{{")) {
      const std::size_t close = curlyClose.from(i + 2);
      if (close != npos && close - i <= kLongestName) {
        const std::string_view inner = trimmed(text.substr(i + 2, close - i - 2));
        if (const auto it = mapped.find(inner); it != mapped.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
        const std::size_t dot = inner.rfind('.');
        if (dot != npos && isPlaceholderName(inner.substr(dot + 1))) {
          out += '{';
          out += inner.substr(dot + 1);
          out += '}';
          i = close + 1;
          continue;
        }
        if (!inner.empty()) {
          notes.skipReason = std::string(kSkipVariable).append(inner).append(kSkipVariableEnd);
          return {};
        }
      }
    }
    out += text[i];
  }
  return out;
}

const std::string* scalarAt(const YAML::Node& match, const char* key) {
  const YAML::Node value = match[key];
  if (!value || !value.IsScalar()) return nullptr;
  return &value.Scalar();
}

// The match's date, time and clipboard variables that have a placeholder.
std::map<std::string, std::string, std::less<>> mappedVariables(const YAML::Node& match) {
  std::map<std::string, std::string, std::less<>> mapped;
  const YAML::Node vars = match["vars"];
  if (!vars || !vars.IsSequence()) return mapped;
  for (const YAML::Node& var : vars) {
    if (!var.IsMap()) continue;
    const std::string* name = scalarAt(var, "name");
    const std::string* type = scalarAt(var, "type");
    if (!name || !type) continue;
    const YAML::Node params = var["params"];
    const std::string* format = params && params.IsMap() ? scalarAt(params, "format") : nullptr;
    const std::string* offset = params && params.IsMap() ? scalarAt(params, "offset") : nullptr;
    long long seconds = 0;
    if (offset) {
      try {
        std::size_t used = 0;
        seconds = std::stoll(*offset, &used);
        if (used != offset->size()) continue;
      } catch (const std::exception&) {
        continue;  // not a number: espanso's own error, the entry stays skipped
      }
    }
    if (auto placeholder =
            espansoVariablePlaceholder(*type, format ? std::string_view(*format) : "", seconds))
      mapped.emplace(*name, std::move(*placeholder));
  }
  return mapped;
}

}  // namespace

void parseEspanso(const std::string& text, Collector& out) {
  const YAML::Node root = YAML::Load(text);
  const YAML::Node matches = root.IsMap() ? root["matches"] : YAML::Node();
  if (!matches || !matches.IsSequence()) throw std::runtime_error(kUnknownFormatMessage);
  std::size_t number = 0;
  for (const YAML::Node& match : matches) {
    out.checkCancel();
    ++number;
    const std::size_t line =
        match.Mark().line >= 0 ? static_cast<std::size_t>(match.Mark().line) + 1 : number;
    if (!match.IsMap()) {
      out.skip(line, kSkipEmpty);
      continue;
    }
    std::vector<std::string_view> triggers;
    if (const std::string* one = scalarAt(match, "trigger")) triggers.push_back(*one);
    const YAML::Node many = match["triggers"];
    if (many && many.IsSequence()) {
      for (const YAML::Node& t : many) {
        if (t.IsScalar()) triggers.push_back(t.Scalar());
      }
    }
    if (triggers.empty()) {
      out.skip(line, kSkipBadCode);  // regex and other triggers cannot become a code
      continue;
    }
    const std::string* label = scalarAt(match, "label");
    const std::string* replace = scalarAt(match, "replace");
    const std::string* form = replace ? replace : scalarAt(match, "form");
    // A "|" block ends with a line break that would send the message early.
    std::string_view body = form ? std::string_view(*form) : std::string_view{};
    while (body.ends_with('\n')) body.remove_suffix(1);
    const std::string* path = scalarAt(match, "image_path");
    const auto mapped = mappedVariables(match);
    // One template per trigger: each reached the same text in espanso.
    for (std::string_view trigger : triggers) {
      out.add(
          {line, trigger, label ? std::string_view(*label) : std::string_view{},
           path ? std::string_view(*path) : std::string_view{}},
          [&](TextNotes& notes) { return espansoText(body, notes, mapped); }, body);
    }
  }
}

bool looksLikeEspanso(LineReader lines) {
  for (Line line; lines.next(line);) {
    if (line.text.starts_with("matches:")) return true;
  }
  return false;
}

}  // namespace quillmar::import_detail
