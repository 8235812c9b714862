// A paste's steps through the platform-free core: the clipboard jobs asked
// for tick by tick, the exact Ctrl+V batch, and where the saved clipboard
// text goes when the paste finishes or ends early.
#include <gtest/gtest.h>

#include <vector>

#include "input/paste_core.h"

namespace quillmar {
namespace {

constexpr WindowPair kTarget{0x100, 0x200};
constexpr WindowPair kElsewhere{0x100, 0x300};
constexpr uint64_t kStart = 50'000;

using Batch = std::vector<OutKey>;

Batch pasteBatch(int backspaces) {
  Batch b;
  for (int i = 0; i < backspaces; ++i) {
    b.push_back({0x08, 0, 0, false, false});
    b.push_back({0x08, 0, 0, true, false});
  }
  b.push_back({0x11, 0, 0, false, false});
  b.push_back({'V', 0, 0, false, false});
  b.push_back({'V', 0, 0, true, false});
  b.push_back({0x11, 0, 0, true, false});
  return b;
}

// The core with a clipboard whose sequence number moves on each write.
struct Paste {
  PasteCore core;
  uint64_t tick = kStart;
  uint32_t sequence = 7;
  bool hasText = true;
  bool hasPicture = false;
  bool keysHeld = false;
  bool accepts = true;
  WindowPair focus = kTarget;

  PasteStep step() {
    PasteStepFacts f;
    f.tick = tick;
    f.focus = focus;
    f.targetAccepts = accepts && focus == core.pending.target;
    f.keysHeld = keysHeld;
    f.sequence = sequence;
    f.hasText = hasText;
    f.hasPicture = hasPicture;
    return decidePasteStep(core, f);
  }
  WriteResult written(SavedClipboard saved = SavedClipboard::empty, bool ok = true) {
    if (ok) ++sequence;
    return onWriteResult(core, {core.pending.id, ok, saved, sequence, tick});
  }
  // Two free checks, then the Ctrl+V.
  Batch keysAfterFreeChecks() {
    for (int i = 0; i < kFreeTicksBeforePaste; ++i) {
      EXPECT_EQ(step(), PasteStep::checkFree);
      onFreeCheck(core, core.pending.id, true);
    }
    EXPECT_EQ(step(), PasteStep::sendKeys);
    Batch keys;
    pasteKeys(core, keys);
    return keys;
  }
};

TEST(PasteCore, TextPasteWaitsWritesChecksAndSendsOneBatchThenArmsTheRestore) {
  Paste p;
  ASSERT_TRUE(beginPaste(p.core, kTarget, kTarget, 6, p.tick));
  EXPECT_EQ(p.step(), PasteStep::wait);  // the first paste waits for the code's last key
  p.tick += kFirstPasteDelayMs;
  ASSERT_EQ(p.step(), PasteStep::writeText);
  const WriteStart start = startWrite(p.core, true, p.sequence);
  EXPECT_TRUE(start.save);
  EXPECT_FALSE(start.dropWaiting);
  const WriteResult r = p.written(SavedClipboard::text);
  EXPECT_EQ(r.step, WriteResultStep::written);
  EXPECT_TRUE(r.keepSaved);
  EXPECT_FALSE(r.takeWaitingText);
  EXPECT_EQ(p.keysAfterFreeChecks(), pasteBatch(6));
  EXPECT_EQ(afterPasteKeys(p.core, true, true, false, true, p.tick), AfterKeys::finishedSaved);
  EXPECT_FALSE(p.core.pending.active);
  EXPECT_TRUE(p.core.restore.armed);
  EXPECT_EQ(p.core.restore.due, p.tick + kRestoreDelayMs);
  EXPECT_EQ(p.core.restore.sequence, p.sequence);
  EXPECT_EQ(p.core.restoreTarget, kTarget.foreground);
  EXPECT_EQ(decideRestore(p.core, p.tick + kRestoreDelayMs - 1, p.sequence, true),
            RestoreStep::wait);
  EXPECT_EQ(decideRestore(p.core, p.tick + kRestoreDelayMs, p.sequence, true),
            RestoreStep::putBack);
  // The user copied something meanwhile: it stays.
  EXPECT_EQ(decideRestore(p.core, p.tick + kRestoreDelayMs, p.sequence + 1, true),
            RestoreStep::drop);
  EXPECT_FALSE(p.core.restore.armed);
}

TEST(PasteCore, PictureFollowsTheTextWithASecondCtrlVWithoutBackspaces) {
  Paste p;
  p.hasPicture = true;
  ASSERT_TRUE(beginPaste(p.core, kTarget, kTarget, 3, p.tick));
  p.tick += kFirstPasteDelayMs;
  ASSERT_EQ(p.step(), PasteStep::writeText);
  p.written();
  EXPECT_EQ(p.keysAfterFreeChecks(), pasteBatch(3));
  ASSERT_EQ(afterPasteKeys(p.core, true, true, true, false, p.tick), AfterKeys::pictureNext);
  p.tick += kPictureDelayMs - 1;
  EXPECT_EQ(p.step(), PasteStep::wait);
  p.tick += 1;
  ASSERT_EQ(p.step(), PasteStep::writePicture);
  p.hasPicture = false;                                     // its blocks went with the job
  EXPECT_FALSE(startWrite(p.core, true, p.sequence).save);  // saved once, before the text
  p.written();
  EXPECT_EQ(p.keysAfterFreeChecks(), pasteBatch(0));
  EXPECT_EQ(afterPasteKeys(p.core, true, false, false, false, p.tick), AfterKeys::finished);
  EXPECT_FALSE(p.core.restore.armed);
}

TEST(PasteCore, StepsOfAnActivePasteOnChangedFacts) {
  struct Row {
    const char* name;
    void (*change)(Paste&);
    PasteStep want;
  };
  const Row rows[] = {
      {"focus moved", [](Paste& p) { p.focus = kElsewhere; }, PasteStep::cancel},
      {"gave up", [](Paste& p) { p.tick = kStart + kGiveUpAfterMs + 1; }, PasteStep::cancel},
      {"modifier held", [](Paste& p) { p.keysHeld = true; }, PasteStep::wait},
      {"target not accepting", [](Paste& p) { p.accepts = false; }, PasteStep::wait},
      {"text replaced by another program", [](Paste& p) { ++p.sequence; }, PasteStep::writeText},
      {"clipboard busy once", [](Paste& p) { onFreeCheck(p.core, p.core.pending.id, false); },
       PasteStep::checkFree},
      {"nothing left",
       [](Paste& p) {
         p.hasText = false;
         p.core.pending.partOnClipboard = false;
       },
       PasteStep::cancel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Paste p;
    ASSERT_TRUE(beginPaste(p.core, kTarget, kTarget, 1, p.tick));
    p.tick += kFirstPasteDelayMs;
    ASSERT_EQ(p.step(), PasteStep::writeText);
    p.written();
    onFreeCheck(p.core, p.core.pending.id, true);
    onFreeCheck(p.core, p.core.pending.id, true);
    row.change(p);
    EXPECT_EQ(p.step(), row.want);
  }
}

TEST(PasteCore, AnEarlyEndPutsTheSavedTextBackAtOnceOrAfterTheCtrlVWasRead) {
  for (const bool keysSent : {false, true}) {
    SCOPED_TRACE(keysSent ? "after a Ctrl+V" : "before any Ctrl+V");
    Paste p;
    p.hasPicture = true;
    ASSERT_TRUE(beginPaste(p.core, kTarget, kTarget, 0, p.tick));
    p.tick += kFirstPasteDelayMs;
    ASSERT_EQ(p.step(), PasteStep::writeText);
    p.written(SavedClipboard::text);
    const uint64_t sentAt = p.tick;
    if (keysSent) {
      p.keysAfterFreeChecks();
      ASSERT_EQ(afterPasteKeys(p.core, true, true, true, true, p.tick), AfterKeys::pictureNext);
    }
    p.tick += 100;
    EXPECT_EQ(endPaste(p.core, true, p.tick), PasteEnd::endedSaved);
    EXPECT_FALSE(p.core.pending.active);
    EXPECT_EQ(p.core.restore.due, keysSent ? sentAt + kRestoreDelayMs : p.tick);
    EXPECT_EQ(p.core.restoreTarget, keysSent ? kTarget.foreground : 0u);
    EXPECT_EQ(endPaste(p.core, true, p.tick), PasteEnd::untouched);
  }
}

TEST(PasteCore, AWriteThatFinishesAfterItsPasteEndedHandsOverTheClipboard) {
  Paste p;
  ASSERT_TRUE(beginPaste(p.core, kTarget, kTarget, 0, p.tick));
  const uint64_t id = p.core.pending.id;
  EXPECT_EQ(endPaste(p.core, false, p.tick), PasteEnd::ended);
  // Its write saved the user's text: it goes back at once.
  WriteResult r = onWriteResult(p.core, {id, true, SavedClipboard::text, 9, p.tick});
  EXPECT_EQ(r.step, WriteResultStep::restoreFromResult);
  EXPECT_TRUE(p.core.restore.armed);
  EXPECT_EQ(p.core.restore.sequence, 9u);
  EXPECT_EQ(p.core.restorePaste, id);
  // A failed write of an ended paste changes nothing.
  r = onWriteResult(p.core, {id, false, SavedClipboard::empty, 0, p.tick});
  EXPECT_EQ(r.step, WriteResultStep::ignore);
  EXPECT_EQ(p.core.restore.sequence, 9u);
}

TEST(PasteCore, ASecondPasteCarriesTheWaitingTextOverOrDropsItAfterACopy) {
  for (const bool userCopied : {false, true}) {
    SCOPED_TRACE(userCopied ? "the user copied since" : "nothing copied since");
    Paste p;
    ASSERT_TRUE(beginPaste(p.core, kTarget, kTarget, 0, p.tick));
    p.tick += kFirstPasteDelayMs;
    ASSERT_EQ(p.step(), PasteStep::writeText);
    p.written(SavedClipboard::text);
    p.keysAfterFreeChecks();
    ASSERT_EQ(afterPasteKeys(p.core, true, true, false, true, p.tick), AfterKeys::finishedSaved);
    if (userCopied) ++p.sequence;
    ASSERT_TRUE(beginPaste(p.core, kTarget, kTarget, 0, p.tick));
    p.tick += kFirstPasteDelayMs;
    ASSERT_EQ(p.step(), PasteStep::writeText);
    const WriteStart start = startWrite(p.core, true, p.sequence);
    EXPECT_EQ(start.save, userCopied);
    EXPECT_EQ(start.dropWaiting, userCopied);
    const WriteResult r = p.written(userCopied ? SavedClipboard::text : SavedClipboard::empty);
    EXPECT_EQ(r.keepSaved, userCopied);
    EXPECT_EQ(r.takeWaitingText, !userCopied);
    EXPECT_FALSE(p.core.restore.armed);
  }
}

TEST(PasteCore, ThePasteThatMissedItsTargetOnlyGoesOnTheClipboard) {
  Paste p;
  EXPECT_FALSE(beginPaste(p.core, kTarget, kElsewhere, 4, p.tick));
  EXPECT_EQ(p.step(), PasteStep::writeText);
  EXPECT_FALSE(startWrite(p.core, true, p.sequence).save);
  EXPECT_EQ(endPaste(p.core, false, p.tick), PasteEnd::untouched);  // a key does not stop it
  EXPECT_EQ(p.written(SavedClipboard::text, false).step, WriteResultStep::clipboardOnlyDone);
  EXPECT_FALSE(p.core.pending.active);
}

TEST(PasteCore, APutBackThatFailsKeepsItsTextOnlyForTheRestoreThatSentIt) {
  PasteCore c;
  c.restore = {true, 1, 5};
  c.restorePaste = 3;
  EXPECT_EQ(onPutBackResult(c, 3, false, false), PutBackStep::takeBack);
  EXPECT_EQ(onPutBackResult(c, 2, false, false), PutBackStep::discard);
  EXPECT_EQ(onPutBackResult(c, 3, false, true), PutBackStep::discard);
  EXPECT_EQ(onPutBackResult(c, 3, true, false), PutBackStep::drop);
  EXPECT_FALSE(c.restore.armed);
}

}  // namespace
}  // namespace quillmar
