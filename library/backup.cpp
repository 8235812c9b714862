#include "library/backup.h"

#include <stdexcept>
#include <string>
#include <unordered_set>

#include "library/library_file.h"
#include "library/placeholders.h"

namespace quillmar {

namespace {

std::string withSemicolon(std::string trigger) {
  if (!trigger.empty() && trigger.front() != ';') trigger.insert(0, 1, ';');
  return trigger;
}

}  // namespace

LibraryDocument mergeDocuments(const LibraryDocument& current, const LibraryDocument& incoming,
                               CodeCase codes) {
  auto codeKey = [codes](const std::string& trigger) {
    return codes == CodeCase::exact ? trigger : asciiLower(trigger);
  };
  std::unordered_set<std::string> ids;
  std::unordered_set<std::string> triggers;
  std::unordered_set<std::int32_t> slots;
  for (const SnippetRecord& r : current.snippets) {
    ids.insert(asciiLower(r.id));
    triggers.insert(codeKey(withSemicolon(r.trigger)));
    if (r.hotkeySlot != 0) slots.insert(r.hotkeySlot);
  }

  LibraryDocument result = current;
  for (const SnippetRecord& r : incoming.snippets) {
    const std::string id = asciiLower(r.id);
    if (ids.contains(id)) continue;  // the template already here wins
    // A form of that many fields would not fit a screen.
    if (tooManyPlaceholders(r.text)) throw std::runtime_error(kTooManyPlaceholdersMessage);
    SnippetRecord added = r;
    const std::string base = withSemicolon(r.trigger);
    added.trigger = base;
    for (int j = 2; !added.trigger.empty() && triggers.contains(codeKey(added.trigger)); ++j) {
      added.trigger = base + "_" + std::to_string(j);
    }
    if (added.hotkeySlot != 0 && !slots.insert(added.hotkeySlot).second) added.hotkeySlot = 0;
    ids.insert(id);
    triggers.insert(codeKey(added.trigger));
    result.snippets.push_back(std::move(added));
    // Checked as it grows, so a huge import cannot exhaust memory first.
    if (result.snippets.size() > kMaxSnippets) throw std::runtime_error("Qua 5000 mau");
  }
  // A renamed trigger can outgrow the file's limit: refuse what the next start would.
  checkDocumentForWriting(result);
  return result;
}

}  // namespace quillmar
