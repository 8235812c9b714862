#include "shell/team_card.h"

#include <cstdio>

namespace quillmar {
namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

std::int64_t dayOf(std::int64_t ms) { return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs; }

// Day and month of a day count since 1970 (civil calendar).
void dayMonth(std::int64_t days, int& day, int& month) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
}

std::string orDash(const std::string& text) { return text.empty() ? "—" : text; }

}  // namespace

std::string teamStatusText(bool folderSet, const std::optional<TeamReport>& last) {
  if (!folderSet) return "Chưa chọn thư mục nhóm";
  if (!last) return "Đang đồng bộ…";
  return last->status;
}

std::string teamErrorStatus(const std::string& what) {
  if (what == "Khong doc duoc thu muc nhom") return "Không đọc được thư mục nhóm";
  if (what == "Khong ghi duoc thu muc nhom") return "Không ghi được vào thư mục nhóm";
  return "Chưa đồng bộ được: " + what;
}

std::string lastSeenText(std::int64_t seenLocalMs, std::int64_t nowLocalMs) {
  if (seenLocalMs <= 0) return "chưa thấy";
  const std::int64_t minutes = (seenLocalMs - dayOf(seenLocalMs) * kDayMs) / 60000;
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  const std::int64_t days = dayOf(nowLocalMs) - dayOf(seenLocalMs);
  if (days == 0) return std::string("hôm nay ") + time;
  if (days == 1) return std::string("hôm qua ") + time;
  int day = 0, month = 0;
  dayMonth(dayOf(seenLocalMs), day, month);
  char date[8];
  std::snprintf(date, sizeof date, "%02d/%02d", day, month);
  return std::string(date) + " " + time;
}

std::vector<std::string> peerLines(const std::vector<team::Peer>& peers,
                                   const std::string& thisName, std::int64_t nowLocalMs,
                                   std::int64_t localOffsetMs) {
  std::vector<std::string> lines;
  for (const team::Peer& p : peers) {
    std::string line = p.name.empty() ? "Máy " + p.device.substr(0, 4) : p.name;
    if (!thisName.empty() && p.name == thisName) line += " (máy này)";
    line += " · ";
    line += lastSeenText(p.lastSeenMs > 0 ? p.lastSeenMs + localOffsetMs : 0, nowLocalMs);
    lines.push_back(std::move(line));
  }
  return lines;
}

bool askAboutAccount(const std::optional<QrProfile>& pending, const QrProfile& current,
                     const std::optional<QrProfile>& kept) {
  if (!pending) return false;
  const auto same = [](const QrProfile& a, const QrProfile& b) {
    return a.bankID == b.bankID && a.accountNumber == b.accountNumber &&
           a.accountName == b.accountName;
  };
  if (same(*pending, current)) return false;
  return !(kept && *kept == *pending);
}

std::string accountQuestionText(const QrProfile& current, const QrProfile& pending) {
  return "Một máy trong nhóm đã đổi tài khoản nhận tiền. Tài khoản này chỉ dùng trên máy này "
         "khi bạn đồng ý.\n\n"
         "Tài khoản đang dùng:\n"
         "  Ngân hàng: " +
         orDash(current.bankID) + "\n  Số tài khoản: " + orDash(current.accountNumber) +
         "\n  Tên: " + orDash(current.accountName) +
         "\n\nTài khoản mới:\n"
         "  Ngân hàng: " +
         orDash(pending.bankID) + "\n  Số tài khoản: " + orDash(pending.accountNumber) +
         "\n  Tên: " + orDash(pending.accountName) +
         "\n\nHãy kiểm tra với chủ tài khoản trước khi dùng tài khoản mới.";
}

}  // namespace quillmar
