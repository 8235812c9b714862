/*
 * Builds the result lines and steps the selection without window calls; an index outside a
 * non-empty list restarts at 0.
 */
#include "dialogs/picker.h"

#include <algorithm>

namespace quillmar {

std::u16string pickerLine(const Snippet& snippet) {
  return snippet.title + u"    " + snippet.trigger;
}

int movePickerSelection(int current, int count, int step) {
  if (count <= 0) return -1;
  if (current < 0 || current >= count) return 0;
  return std::clamp(current + step, 0, count - 1);
}

}  // namespace quillmar
