// When the text saved before a paste goes back on the clipboard.
#include <gtest/gtest.h>

#include <cstdint>

#include "input/clipboard_restore.h"

namespace quillmar {
namespace {

// Checks the pure decisions about giving the clipboard back after a paste, using invented times
// and sequence numbers, so no real clipboard is opened. A restore record carries an armed flag, a
// due time and the sequence number our own write left behind. Any other number means that someone
// has written since. One group of cases asks whether to wait, restore or drop, another whether a
// second paste keeps the text already saved. The last sorts what was on the clipboard beforehand.
TEST(ClipboardRestore, GoesBackOnlyWhenDueAndUntouched) {
  constexpr uint64_t due = 90'000;
  constexpr uint32_t ours = 41;
  const ClipboardRestore armed{true, due, ours};
  using A = RestoreAction;
  struct Case {
    const char* name;
    ClipboardRestore restore;
    uint64_t now;
    uint32_t sequence;
    RestoreAction action;
  };
  // The flag is tested before anything else, then the sequence number, then the time: at due - 500
  // a changed number already drops. The retry window includes its last millisecond. The wrap row
  // needs a test for inequality, since 0 is smaller than 0xFFFF'FFFF.
  const Case cases[] = {
      {"nothing saved", {}, due, 0, A::wait},
      {"nothing saved, time long past", {false, due, ours}, due + 60'000, ours, A::wait},
      {"target may still be reading", armed, due - 1, ours, A::wait},
      {"due", armed, due, ours, A::restore},
      {"busy clipboard, still trying", armed, due + kRestoreTryForMs, ours, A::restore},
      {"busy clipboard too long", armed, due + kRestoreTryForMs + 1, ours, A::drop},
      {"user copied before it was due", armed, due - 500, ours + 1, A::drop},
      {"user copied, now due", armed, due, ours + 2, A::drop},
      {"sequence wrapped to ours' neighbour", {true, due, 0xFFFF'FFFFu}, due, 0, A::drop},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restoreAction(c.restore, c.now, c.sequence), c.action) << c.name;
  }
}

TEST(ClipboardRestore, NextPasteKeepsTheTextStillWaiting) {
  const ClipboardRestore waiting{true, 5000, 12};
  struct Case {
    const char* name;
    ClipboardRestore restore;
    uint32_t sequence;
    bool keeps;
  };
  // Flag and number must both agree. The last row has 12 on both sides, so only the cleared flag
  // can refuse it.
  const Case cases[] = {
      {"earlier paste waits, clipboard holds its content", waiting, 12, true},
      {"user copied in between: that is the text to save", waiting, 13, false},
      {"nothing waits", {}, 0, false},
      {"nothing waits, same number", {false, 5000, 12}, 12, false},
  };
  for (const Case& c : cases) EXPECT_EQ(keepsWaitingText(c.restore, c.sequence), c.keeps) << c.name;
}

TEST(ClipboardRestore, EarlyEndPutsTextBackAtOnceUnlessAPasteWentOut) {
  // A paste time of 0 stands for no paste sent, so the answer is the current time.
  EXPECT_EQ(restoreDueAfterEarlyEnd(0, 7000), 7000u);
  EXPECT_EQ(restoreDueAfterEarlyEnd(6000, 7000), 6000 + kRestoreDelayMs);
}

// Only a clipboard that held text alone can be put back as a text copy.
TEST(ClipboardRestore, WhatCanBePutBack) {
  using S = SavedClipboard;
  const ClipboardFormat text[] = {{13, {}}, {1, {}}, {16, {}}, {7, {}}};
  const ClipboardFormat ours[] = {{13, {}}, {0xC0F1, L"CanIncludeInClipboardHistory"}};
  const ClipboardFormat html[] = {{13, {}}, {0xC0A2, L"HTML Format"}};
  const ClipboardFormat picture[] = {{8, {}}, {2, {}}};  // CF_DIB, CF_BITMAP
  const ClipboardFormat files[] = {{15, {}}};            // CF_HDROP
  const ClipboardFormat range[] = {{13, {}}, {0xC00B, L"Biff12"}, {0xC0D4, L"XML Spreadsheet"}};
  EXPECT_EQ(classifySavedClipboard(text, true, 12), S::text);
  EXPECT_EQ(classifySavedClipboard(ours, true, 12), S::text);
  EXPECT_EQ(classifySavedClipboard(text, true, kRestoreMaxUnits), S::text);
  EXPECT_EQ(classifySavedClipboard(text, true, kRestoreMaxUnits + 1), S::tooLarge);
  EXPECT_EQ(classifySavedClipboard({}, false, 0), S::empty);
  EXPECT_EQ(classifySavedClipboard(html, true, 12), S::moreThanText);
  EXPECT_EQ(classifySavedClipboard(picture, false, 0), S::moreThanText);
  EXPECT_EQ(classifySavedClipboard(files, false, 0), S::moreThanText);
  EXPECT_EQ(classifySavedClipboard(range, true, 40), S::moreThanText);
}

// The marks a private copy carries are noted one by one: each goes back alone.
TEST(ClipboardRestore, ThePrivateMarksOfACopyAreNoted) {
  const ClipboardFormat all[] = {{13, {}},
                                 {0xC0F1, L"CanIncludeInClipboardHistory"},
                                 {0xC0F2, L"CanUploadToCloudClipboard"},
                                 {0xC0F3, L"ExcludeClipboardContentFromMonitorProcessing"}};
  const ClipboardFormat monitorOnly[] = {{13, {}},
                                         {0xC0F3, L"ExcludeClipboardContentFromMonitorProcessing"}};
  const ClipboardFormat none[] = {{13, {}}, {16, {}}};
  EXPECT_EQ(privateMarksOf(all), (PrivateMarks{true, true, true, 0, 0}));
  EXPECT_EQ(privateMarksOf(monitorOnly), (PrivateMarks{false, false, true, 0, 0}));
  EXPECT_EQ(privateMarksOf(none), PrivateMarks{});
}

}  // namespace
}  // namespace quillmar
