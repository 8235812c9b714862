#include "import/variable_mapping.h"

namespace quillmar::import_detail {
namespace {

constexpr long long kSecondsPerDay = 86400;
// Offsets beyond what "{ngay+N}" writes (four digits) stay unmapped.
constexpr long long kLongestOffsetDays = 9999;

}  // namespace

std::optional<std::string> espansoVariablePlaceholder(std::string_view type,
                                                      std::string_view format,
                                                      long long offsetSeconds) {
  if (type == "clipboard") return "{clipboard}";
  if (type != "date") return std::nullopt;
  // The placeholders write dd/MM/yyyy and HH:mm: other formats would change the text.
  if (format == "%H:%M" && offsetSeconds == 0) return "{gio}";
  if (format != "%d/%m/%Y" || offsetSeconds % kSecondsPerDay != 0) return std::nullopt;
  const long long days = offsetSeconds / kSecondsPerDay;
  if (days > kLongestOffsetDays || days < -kLongestOffsetDays) return std::nullopt;
  if (days == 0) return "{ngay}";
  return "{ngay" + std::string(days > 0 ? "+" : "-") + std::to_string(days > 0 ? days : -days) +
         "}";
}

std::optional<std::string> beeftextVariablePlaceholder(std::string_view inner) {
  if (inner == "clipboard") return "{clipboard}";
  if (inner == "dateTime:dd/MM/yyyy") return "{ngay}";
  if (inner == "dateTime:HH:mm") return "{gio}";
  return std::nullopt;
}

bool isBeeftextTimeVariable(std::string_view inner) {
  return inner == "date" || inner == "time" || inner == "dateTime" ||
         inner.starts_with("dateTime:");
}

}  // namespace quillmar::import_detail
