// Transfer memos: the friendly wishes, their no-repeat draw, and the memo mode
// of the saved account.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "library/template_model.h"

namespace quillmar {

// Upper-case ASCII, each at most 24 characters: valid memos as they are.
inline constexpr std::array<std::string_view, 30> kWishes = {
    "CHUC MUNG SINH NHAT",    "PHAT TAI PHAT LOC",        "VAN SU NHU Y",
    "AN KHANG THINH VUONG",   "NGAY MOI VUI VE",          "LUON LUON MAY MAN",
    "HANH PHUC MOI NGAY",     "BINH AN VA MAY MAN",       "CUOI TUOI MOI NGAY",
    "THANH CONG RUC RO",      "CONG VIEC THUAN LOI",      "MOI DIEU TOT LANH",
    "NHIEU NIEM VUI NHE",     "LUON TRAN DAY NANG LUONG", "CHUC BAN THAT HANH PHUC",
    "TIEN VAO NHU NUOC",      "MUA MAY BAN DAT",          "BUON MAY BAN DAT",
    "SUON SE MOI VIEC",       "CHUC BAN NGAY DEP TROI",   "UOC MO THANH HIEN THUC",
    "LUON VUI VA KHOE MANH",  "DUYEN LANH GO CUA",        "TIN VUI DEN MOI NGAY",
    "CHUC BAN NHIEU TAI LOC", "THUAN BUOM XUOI GIO",      "GAP NHAU LA MAY MAN",
    "MOT NGAY THAT TUYET",    "NIEM VUI NGAP TRAN",       "CAM ON VA HEN GAP LAI"};

// Stands in for a random memo when an account is validated; never pasted.
inline constexpr std::string_view kSampleWish = "CHUC BAN MAY MAN";

// The next wish of a process-wide bag shuffled at every refill: each run of 30
// draws from a refill gives every wish once, and no wish comes twice in a row.
// UI thread only (no lock).
std::string nextWish();

enum class MemoMode { random = 0, fixed = 1, empty = 2 };

struct MemoModeInfo {
  std::string_view button;  // UTF-8
  std::string_view hint;
};
// Indexed by MemoMode.
inline constexpr std::array<MemoModeInfo, 3> kMemoModes = {{
    {"Ngẫu nhiên", "Mỗi lần dán chọn một câu chúc mới."},
    {"Cố định", "Nhập nội dung dùng cho mọi lần dán."},
    {"Để trống", "QR không kèm nội dung chuyển khoản."},
}};

// randomMemo set: random; else an empty defaultMemo: empty; else fixed.
MemoMode memoModeOf(const QrProfile& profile);

// Stores the mode: random and fixed keep `memoField` as defaultMemo (random
// does not use it for pictures); empty discards it.
void setMemoMode(QrProfile& profile, MemoMode mode, std::string_view memoField);

// The memo of one picture: nextWish() when randomMemo is set, else
// normalizeQrText of defaultMemo (empty gives no memo). Raises as normalizeQrText.
std::string memoForPicture(const QrProfile& profile);

}  // namespace quillmar
