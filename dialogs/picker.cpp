#include "dialogs/picker.h"

#include <algorithm>

#include "library/placeholders.h"

namespace quillmar {

std::vector<std::size_t> pickerResults(const std::vector<Snippet>& snapshot,
                                       std::u16string_view query) {
  std::vector<std::size_t> results;
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    if (matchesSearch(snapshot[i], query)) results.push_back(i);
  }
  return results;
}

std::u16string pickerLine(const Snippet& snippet) {
  return snippet.title + u"    " + snippet.trigger;
}

int movePickerSelection(int current, int count, int step) {
  if (count <= 0) return -1;
  if (current < 0 || current >= count) return 0;
  return std::clamp(current + step, 0, count - 1);
}

}  // namespace quillmar
