// The hook thread's start and stop, the payload registry of the private
// messages, and the packed input-field state.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/composition_verdict.h"
#include "input/focus_context.h"
#include "input/hook_thread.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

HANDLE startHookThread() {
  hookThreadId.store(0);
  hookThreadEnded.store(0);
  return CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        runHookThread();
        return 0;
      },
      nullptr, 0, nullptr);
}

DWORD waitForHookThreadId() {
  DWORD id = 0;
  while ((id = hookThreadId.load()) == 0) Sleep(0);
  return id;
}

// Returns once the hook thread handled everything posted to it before: it
// counts a paste request with a pointer it never handed out. False when the
// thread is gone.
bool drainHookThread(HANDLE hook, DWORD id) {
  const uint32_t before = forgedMessages.load();
  if (!PostThreadMessageW(id, msgPasteRequest, 0, 0x10)) return false;
  while (forgedMessages.load() == before) {
    if (WaitForSingleObject(hook, 1) == WAIT_OBJECT_0) return false;
  }
  return true;
}

// The program's shutdown: runFlag cleared, then the quit. Returns whether the
// first quit was taken.
bool stopHookThread(HANDLE hook, DWORD id) {
  runFlag.store(0);
  const bool posted = PostThreadMessageW(id, WM_QUIT, 0, 0) != 0;
  // Without a quit a running thread would never end.
  while (WaitForSingleObject(hook, 0) == WAIT_TIMEOUT && !PostThreadMessageW(id, WM_QUIT, 0, 0)) {
    Sleep(1);
  }
  EXPECT_EQ(WaitForSingleObject(hook, INFINITE), WAIT_OBJECT_0);
  CloseHandle(hook);
  runFlag.store(1);
  EXPECT_EQ(hookThreadEnded.load(), 1);
  hookThreadId.store(0);
  return posted;
}

// The id becomes visible only once the queue exists: a quit posted the moment
// it is seen must arrive, or shutdown would wait for the thread forever.
TEST(HookThread, QuitPostedAsSoonAsTheIdIsSeenEndsTheThread) {
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    HANDLE hook = startHookThread();
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(stopHookThread(hook, waitForHookThreadId()));
  }
}

// Any program can post these to the hook thread: a quit must not stop typing,
// a hotkey that nobody pressed must do nothing.
TEST(HookThread, QuitAndHotkeysPostedByOthersAreIgnored) {
  HANDLE hook = startHookThread();
  ASSERT_NE(hook, nullptr);
  const DWORD id = waitForHookThreadId();
  vietnameseMode.store(1);
  EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 0, 0));
  EXPECT_TRUE(PostThreadMessageW(id, WM_HOTKEY, 1, MAKELPARAM(MOD_CONTROL | MOD_ALT, '0')));
  EXPECT_TRUE(drainHookThread(hook, id)) << "the quit ended the thread";
  EXPECT_EQ(hookThreadEnded.load(), 0);
  EXPECT_EQ(vietnameseMode.load(), 1);
  stopHookThread(hook, id);
}

// A reinstall asked by the watchdog happens on the thread's own timer and
// leaves the mode alone.
TEST(HookThread, ReinstallRequestInstallsTheHooksAgain) {
  HANDLE hook = startHookThread();
  ASSERT_NE(hook, nullptr);
  const DWORD id = waitForHookThreadId();
  ASSERT_TRUE(drainHookThread(hook, id));
  vietnameseMode.store(1);
  lastHookedInputTick.store(0);
  requestHookReinstall();
  while (lastHookedInputTick.load() == 0) Sleep(1);
  EXPECT_EQ(vietnameseMode.load(), 1);  // a hook that failed to install turns it off
  EXPECT_TRUE(drainHookThread(hook, id));
  stopHookThread(hook, id);
}

TEST(Payloads, OnlyHandedOutPointersAreTakenAndEachOnce) {
  const uint32_t forgedBefore = forgedMessages.load();
  // A thread message to ourselves stands in for the receiver's queue.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  auto text = std::make_unique<std::wstring>(L"thông báo");
  const std::wstring* sent = text.get();
  ASSERT_TRUE(postPayload(nullptr, GetCurrentThreadId(), msgNotice, text));
  EXPECT_EQ(text, nullptr);  // the receiver owns it now
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, msgNotice, msgNotice, PM_REMOVE));
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(sent));

  EXPECT_EQ(takePayload<std::wstring>(msgPasteRequest, msg.lParam), nullptr);  // wrong message
  const std::unique_ptr<std::wstring> taken = takeNotice(msg.lParam);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, L"thông báo");
  EXPECT_EQ(takeNotice(msg.lParam), nullptr);  // a replay frees nothing twice
  EXPECT_EQ(takeNotice(0), nullptr);
  EXPECT_EQ(takeNotice(0x1234), nullptr);
  EXPECT_EQ(takePayload<FocusRecord>(msgOpenPicker, 0x10000), nullptr);
  EXPECT_EQ(forgedMessages.load() - forgedBefore, 5u);

  // A failed post leaves the payload with the sender and unlisted.
  auto record = std::make_unique<FocusRecord>();
  const LPARAM never = reinterpret_cast<LPARAM>(record.get());
  EXPECT_FALSE(postPayload(nullptr, 0, msgOpenPicker, record));
  EXPECT_FALSE(postPayload(nullptr, 0xFFFF'FFF0u, msgOpenPicker, record));  // no such thread
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(takePayload<FocusRecord>(msgOpenPicker, never), nullptr);
}

TEST(Payloads, AFullRegistryRefusesInsteadOfForgetting) {
  PayloadRegistry registry;
  int values[65];
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(registry.add(&values[i]));
  EXPECT_FALSE(registry.add(&values[64]));
  EXPECT_TRUE(registry.remove(reinterpret_cast<uintptr_t>(&values[10])));
  EXPECT_FALSE(registry.remove(reinterpret_cast<uintptr_t>(&values[10])));
  EXPECT_TRUE(registry.add(&values[64]));
  EXPECT_TRUE(registry.remove(reinterpret_cast<uintptr_t>(&values[64])));
}

}  // namespace
}  // namespace quillmar
