/*
 * Supplies the memo for a QR, either a wish drawn from a shuffled bag or the account's own text,
 * and converts between the memo mode and the two profile fields that store it. The bag is shared
 * state, so a call of memoForPicture for a random account uses up a wish.
 */
#include "qr/memos.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "library/text_encoding.h"
#include "qr/bank_directory.h"

namespace quillmar {

namespace {

struct WishBag {
  std::vector<std::string_view> bag;  // drawn from the back
  std::string_view last;
};
WishBag wishBag;

}  // namespace

std::string nextWish() {
  WishBag& w = wishBag;
  if (w.bag.empty()) {
    w.bag.assign(kWishes.begin(), kWishes.end());
    std::random_device source;
    std::mt19937 generator(static_cast<std::mt19937::result_type>(source()));
    std::shuffle(w.bag.begin(), w.bag.end(), generator);
    // The back is drawn next, so a repeat across the refill is swapped to the front. This works
    // because the wishes are all different.
    if (w.bag.back() == w.last) std::swap(w.bag.back(), w.bag.front());
  }
  w.last = w.bag.back();
  w.bag.pop_back();
  return std::string(w.last);
}

MemoMode memoModeOf(const QrProfile& profile) {
  // The flag is tested first because random mode may keep a text in defaultMemo.
  if (profile.randomMemo) return MemoMode::random;
  return profile.defaultMemo.empty() ? MemoMode::empty : MemoMode::fixed;
}

void setMemoMode(QrProfile& profile, MemoMode mode, std::string_view memoField) {
  profile.randomMemo = mode == MemoMode::random;
  profile.defaultMemo = mode == MemoMode::empty ? std::string() : std::string(memoField);
}

std::string memoForPicture(const QrProfile& profile) {
  if (profile.randomMemo) return nextWish();
  return normalizeQrText(utf8ToUtf16(profile.defaultMemo));
}

}  // namespace quillmar
