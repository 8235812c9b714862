// team-sync: one round between a data folder and a team folder, exactly as the
// program's sync thread makes it, for checks and support.
#include <chrono>
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/readable_text.h"
#include "team/team_round.h"
#include "tools/cli_arguments.h"
#include "tools/cli_commands.h"

namespace quillmar::cli {
namespace {

// "YYYY-MM-DDTHH:MM:SS" -> milliseconds since 1970, taken as UTC; the clock
// shown is the text's own.
std::optional<std::int64_t> parseNow(std::string_view t, int& hour, int& minute) {
  // The fixed length checked here keeps every index used below within the text.
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
    return std::nullopt;
  // Reads exactly n digits starting at `at`; a sign or a space makes it fail.
  const auto num = [&](std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      out = out * 10 + (t[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, s;
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
      !num(17, 2, s) || y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
      s > 59)
    return std::nullopt;
  // Days from the civil date (proleptic Gregorian).
  const int yy = y - (mo <= 2);
  // The year is counted from March, which puts the leap day at its end, so January and February
  // belong to the year before. Since y is at least 1970, yy is positive and plain division finds
  // the 400-year era.
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  // Days since 1 March: 0 for 1 March, 306 for 1 January.
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and the subtraction makes 1970-01-01 day 0: era 4, yoe 369 and doy
  // 306 give doe 135080, and 584388 + 135080 - 719468 = 0.
  const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
  hour = h;
  minute = mi;
  return ((days * 24 + h) * 60 + mi) * 60000 + std::int64_t{s} * 1000;
}

// The placeholder appears only when all three parts are empty; otherwise the joined text is
// cleaned as a whole.
std::string accountText(const QrProfile& p) {
  if (p.bankID.empty() && p.accountNumber.empty() && p.accountName.empty()) return "(chua co)";
  return terminalSafeText(p.bankID + " " + p.accountNumber + " " + p.accountName);
}

}  // namespace

int runTeamSync(int argc, char** argv) {
  team::RoundOptions options;
  std::optional<std::int64_t> now;
  int hour = 0, minute = 0;
  bool usage = false;
  // Must outlive the loop and stay unchanged in it, since `a` is a view into its strings.
  const std::vector<std::string> args = utf8Arguments(argc, argv);
  for (std::size_t i = 0; i < args.size() && !usage; ++i) {
    const std::string_view a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--folder" && hasValue) {
      options.folder = pathFromUtf8(args[++i]);
    } else if (a == "--data" && hasValue) {
      options.dataDir = pathFromUtf8(args[++i]);
    } else if (a == "--device" && hasValue) {
      options.deviceName = args[++i];
    } else if (a == "--now" && hasValue) {
      // Also sets the hour and minute for the summary line; a refused time ends the loop with the
      // usage message.
      now = parseNow(args[++i], hour, minute);
      usage = !now;
    } else if (a == "--accept-account") {
      options.acceptAccount = true;
    } else {
      usage = true;
    }
  }
  if (usage || options.folder.empty() || options.dataDir.empty()) {
    std::cerr << "usage: quillmar-cli team-sync --folder DIR --data DATADIR [--device NAME] "
                 "[--now YYYY-MM-DDTHH:MM:SS] [--accept-account]\n";
    return 2;
  }
  // The limit is in bytes of UTF-8, so accented names reach it with fewer than 64 characters. A
  // name that cleaning would alter is refused rather than changed.
  if (options.deviceName.size() > 64 ||
      terminalSafeText(options.deviceName) != options.deviceName) {
    std::cerr << "Ten may khong hop le\n";
    return 2;
  }
  if (now) {
    options.nowMs = *now;
  } else {
    // One clock reading serves both the round and the time shown, so they cannot disagree. Should
    // localtime fail, 0:00 is shown.
    const auto t = std::chrono::system_clock::now();
    options.nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    if (const std::tm* local = std::localtime(&tt)) {
      hour = local->tm_hour;
      minute = local->tm_min;
    }
  }
  try {
    const team::RoundResult r =
        team::runRound(options, team::libraryFileAccess(options.dataDir / "library.json"));
    std::cout << team::summaryLine(r, hour, minute) << '\n';
    // A waiting account is a notice, not a failure: both accounts are printed for comparison and
    // the exit code stays 0.
    if (r.pendingAccount) {
      std::cout << "Tai khoan QR moi tu thu muc nhom: " << accountText(*r.pendingAccount)
                << "\nDang dung: " << accountText(r.account)
                << "\nChua doi. Chay lai voi --accept-account de dung tai khoan moi.\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << terminalSafeText(e.what()) << '\n';
    return 1;
  }
}

}  // namespace quillmar::cli
