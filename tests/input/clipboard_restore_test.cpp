// When the text saved before a paste goes back on the clipboard.
#include <gtest/gtest.h>

#include <cstdint>

#include "input/clipboard_restore.h"

namespace quillmar {
namespace {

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
  const Case cases[] = {
      {"earlier paste waits, clipboard holds its content", waiting, 12, true},
      {"user copied in between: that is the text to save", waiting, 13, false},
      {"nothing waits", {}, 0, false},
      {"nothing waits, same number", {false, 5000, 12}, 12, false},
  };
  for (const Case& c : cases) EXPECT_EQ(keepsWaitingText(c.restore, c.sequence), c.keeps) << c.name;
}

}  // namespace
}  // namespace quillmar
