// fill: a template text filled as the fill-in form fills it, for checks from a shell.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "library/placeholders.h"
#include "library/readable_text.h"
#include "tools/cli_commands.h"

namespace quillmar::cli {
namespace {

int usage() {
  std::cerr << "usage: quillmar-cli fill TEXT [--now YYYY-MM-DDTHH:MM:SS] [--clipboard TEXT] "
               "[--value NAME=VALUE]... [--fields]\n";
  return 2;
}

// Takes only the full 19-character form. The closing %c catches a character after the seconds,
// which makes the count 7 instead of 6, and the length test refuses short fields such as
// 2024-1-05T08:30:00, which has 18. The fields are written into context even when the result is
// false, so the caller must not go on with it then.
bool parseNow(std::string_view text, FillContext& context) {
  int second = 0;
  char tail = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &context.year, &context.month,
                  &context.day, &context.hour, &context.minute, &second, &tail) != 6 ||
      copy.size() != 19)
    return false;
  using namespace std::chrono;
  // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 does not.
  const year_month_day day{year{context.year}, month{static_cast<unsigned>(context.month)},
                           std::chrono::day{static_cast<unsigned>(context.day)}};
  return day.ok() && context.hour >= 0 && context.hour < 24 && context.minute >= 0 &&
         context.minute < 60 && second >= 0 && second < 60;
}

void setLocalNow(FillContext& context) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two functions take their arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm counts years from 1900 and months from 0: 124 and 0 become January 2024.
  context.year = local.tm_year + 1900;
  context.month = local.tm_mon + 1;
  context.day = local.tm_mday;
  context.hour = local.tm_hour;
  context.minute = local.tm_min;
}

}  // namespace

int runFill(int argc, char** argv) {
  if (argc < 1) return usage();
  const std::string text = argv[0];
  FillContext context;
  // Must come before the options are read, so that --now replaces the local clock.
  setLocalNow(context);
  std::map<std::string, std::string> answers;
  bool listFields = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--fields") {
      listFields = true;
    } else if (option == "--now" && i + 1 < argc) {
      if (!parseNow(argv[++i], context)) return usage();
    } else if (option == "--clipboard" && i + 1 < argc) {
      context.clipboard = argv[++i];
    } else if (option == "--value" && i + 1 < argc) {
      const std::string_view pair = argv[++i];
      // Split at the first "=", so a value may hold more of them: NAME=a=b sets NAME to "a=b". An
      // empty value is accepted, an empty name is not, and a repeated name keeps its last value.
      const std::size_t equals = pair.find('=');
      if (equals == std::string_view::npos || equals == 0) return usage();
      answers[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
    } else {
      return usage();
    }
  }
  try {
    if (listFields) {
      // NAME<TAB>DEFAULT<TAB>CHOICES (joined by "|")<TAB>LABEL, one line per field.
      for (const TemplateField& f : templateFields(text, context)) {
        std::string choices;
        for (const std::string& c : f.choices) choices += (choices.empty() ? "" : "|") + c;
        std::cout << f.key << '\t' << terminalSafeText(f.initial) << '\t'
                  << terminalSafeText(choices) << '\t' << terminalSafeText(f.label) << '\n';
      }
    } else {
      std::cout << fillTemplate(text, answers, context) << '\n';
    }
    // Output is buffered, so a failed write may only show at the flush; it then gives exit code 1.
    return std::cout.flush() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << terminalSafeText(e.what()) << '\n';
    return 1;
  }
}

}  // namespace quillmar::cli
