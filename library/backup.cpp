#include "library/backup.h"

#include <stdexcept>
#include <string>
#include <unordered_set>

#include "library/library_file.h"

namespace quillmar {

namespace {

std::string withSemicolon(std::string trigger) {
  if (!trigger.empty() && trigger.front() != ';') trigger.insert(0, 1, ';');
  return trigger;
}

}  // namespace

LibraryDocument mergeDocuments(const LibraryDocument& current, const LibraryDocument& incoming) {
  std::unordered_set<std::string> ids;
  std::unordered_set<std::string> triggers;
  std::unordered_set<std::int32_t> slots;
  for (const SnippetRecord& r : current.snippets) {
    ids.insert(asciiLower(r.id));
    triggers.insert(asciiLower(withSemicolon(r.trigger)));
    if (r.hotkeySlot != 0) slots.insert(r.hotkeySlot);
  }

  LibraryDocument result = current;
  for (const SnippetRecord& r : incoming.snippets) {
    const std::string id = asciiLower(r.id);
    if (ids.contains(id)) continue;  // the template already here wins
    SnippetRecord added = r;
    const std::string base = withSemicolon(r.trigger);
    added.trigger = base;
    for (int j = 2; !added.trigger.empty() && triggers.contains(asciiLower(added.trigger)); ++j) {
      added.trigger = base + "_" + std::to_string(j);
    }
    if (added.hotkeySlot != 0 && !slots.insert(added.hotkeySlot).second) added.hotkeySlot = 0;
    ids.insert(id);
    triggers.insert(asciiLower(added.trigger));
    result.snippets.push_back(std::move(added));
    // Checked as it grows, so a huge import cannot exhaust memory first.
    if (result.snippets.size() > kMaxSnippets) throw std::runtime_error("Qua 5000 mau");
  }
  // A renamed trigger can outgrow the file's limit: refuse what the next start would.
  checkDocumentForWriting(result);
  return result;
}

}  // namespace quillmar
