// The team card's decisions: its status and PC lines, and when a transfer
// account from the team folder is asked about.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "shell/team_card.h"

namespace quillmar {
namespace {

constexpr std::int64_t kMinute = 60LL * 1000;
constexpr std::int64_t kDay = 24 * 60 * kMinute;
// 2027-01-03 10:42 (as local time).
constexpr std::int64_t kNow = 20821 * kDay + (10 * 60 + 42) * kMinute;

TEST(TeamStatus, NoFolderWaitingAndTheRoundsLine) {
  EXPECT_EQ(teamStatusText(false, std::nullopt), "Chưa chọn thư mục nhóm");
  TeamReport report;
  report.status = "Đồng bộ 10:42 · 3 máy · 1 bản khác";
  // A folder left empty says so even with an old report around.
  EXPECT_EQ(teamStatusText(false, report), "Chưa chọn thư mục nhóm");
  EXPECT_EQ(teamStatusText(true, std::nullopt), "Đang đồng bộ…");
  EXPECT_EQ(teamStatusText(true, report), "Đồng bộ 10:42 · 3 máy · 1 bản khác");
  EXPECT_EQ(teamErrorStatus("Khong doc duoc thu muc nhom"), "Không đọc được thư mục nhóm");
  EXPECT_EQ(teamErrorStatus("Khong ghi duoc thu muc nhom"), "Không ghi được vào thư mục nhóm");
  EXPECT_EQ(teamErrorStatus("Loi ghi file"), "Chưa đồng bộ được: Loi ghi file");
}

TEST(TeamStatus, LastSeenByDay) {
  const std::tuple<std::int64_t, std::string> cases[] = {
      {kNow, "hôm nay 10:42"},
      {kNow - (10 * 60 + 42) * kMinute, "hôm nay 00:00"},
      {kNow - (10 * 60 + 43) * kMinute, "hôm qua 23:59"},
      {kNow - kDay - 11 * 60 * kMinute, "01/01 23:42"},
      {kNow - 7 * kDay, "27/12 10:42"},
      {19782 * kDay + 9 * 60 * kMinute, "29/02 09:00"},  // 2024-02-29, a leap day
      {0, "chưa thấy"},
  };
  for (const auto& [seen, text] : cases) EXPECT_EQ(lastSeenText(seen, kNow), text) << seen;
}

TEST(TeamStatus, PeerLinesNameThisPcAndUseLocalTime) {
  const std::vector<team::Peer> peers = {
      {"0123456789abcdef0123456789abcdef", "Máy quầy 1", kNow - 7 * 60 * kMinute},
      {"fedcba9876543210fedcba9876543210", "", 0},
  };
  // UTC+7: the stored times are UTC.
  const auto lines = peerLines(peers, "Máy quầy 1", kNow, 7 * 60 * kMinute);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Máy quầy 1 (máy này) · hôm nay 10:42");
  EXPECT_EQ(lines[1], "Máy fedc · chưa thấy");
}

TEST(TeamAccount, AskedOnlyForANewAccountNotKeptBefore) {
  const auto account = [](const char* bank, const char* number, const char* name) {
    QrProfile p;
    p.bankID = bank;
    p.accountNumber = number;
    p.accountName = name;
    return p;
  };
  const QrProfile current = account("VCB", "0011223344", "CUA HANG A");
  QrProfile other = account("TCB", "9988776655", "NGUOI KHAC");
  QrProfile sameButMemo = current;
  sameButMemo.defaultMemo = "khac";
  QrProfile newer = other;
  newer.accountNumber = "9988776656";

  EXPECT_FALSE(askAboutAccount(std::nullopt, current, std::nullopt));
  EXPECT_TRUE(askAboutAccount(other, current, std::nullopt));
  // Same bank, number and name: nothing about where money goes changes.
  EXPECT_FALSE(askAboutAccount(sameButMemo, current, std::nullopt));
  // "Giữ tài khoản cũ" for this account: not asked again ...
  EXPECT_FALSE(askAboutAccount(other, current, other));
  // ... but asked for a different one that arrives later.
  EXPECT_TRUE(askAboutAccount(newer, current, other));

  const std::string text = accountQuestionText(current, other);
  const auto oldAt = text.find("0011223344"), newAt = text.find("9988776655");
  ASSERT_NE(oldAt, std::string::npos);
  ASSERT_NE(newAt, std::string::npos);
  EXPECT_LT(oldAt, newAt);
  EXPECT_LT(text.find("Tài khoản đang dùng"), oldAt);
  EXPECT_LT(text.find("Tài khoản mới"), newAt);
  EXPECT_LT(oldAt, text.find("Tài khoản mới"));
  EXPECT_NE(accountQuestionText(QrProfile{}, other).find("Số tài khoản: —"), std::string::npos);
}

}  // namespace
}  // namespace quillmar
