// Other tools' date, time and clipboard variables as the placeholders that
// fill the same way ("{ngay}", "{ngay+1}", "{gio}", "{clipboard}"). Each
// format reader calls one of these where it meets a variable; nothing: the
// variable has no equivalent and the entry stays skipped with its reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmar::import_detail {

// An espanso variable of a match's "vars": its type, its params' format and
// offset (seconds, 0 without one). "date" with the format "%d/%m/%Y" and an
// offset of whole days, "date" with "%H:%M" and no offset, and "clipboard".
std::optional<std::string> espansoVariablePlaceholder(std::string_view type,
                                                      std::string_view format,
                                                      long long offsetSeconds);

// What Beeftext writes between "#{" and "}": "clipboard", and "dateTime:"
// with the format "dd/MM/yyyy" or "HH:mm".
std::optional<std::string> beeftextVariablePlaceholder(std::string_view inner);

// Beeftext's date and time variables: the entry is skipped when they do not map.
bool isBeeftextTimeVariable(std::string_view inner);

}  // namespace quillmar::import_detail
