// The exact batches of the output injection, seen through a stand-in for
// SendInput, and the switch to English when Windows refuses input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/injection.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

// Swaps SendInput for a recorder that keeps a copy of each batch, then compares the batches event
// by event with short expected lists. Tests feed words, keys or text to the injection functions,
// and expectBatch checks what would have reached Windows. The recorder can also report fewer
// events than it was given, which drives the refusal path: mode off, focus generation advanced,
// messages posted to the main window. The recording and the mode are globals, so the fixture
// resets them before each test.
struct Sent {
  std::vector<std::vector<INPUT>> calls;
  std::vector<int> sizes;
  UINT shortBy = 0;  // events the stand-in claims it could not send
};
Sent sent;

// The events are copied because the caller's array need not outlive the call. The clamp keeps the
// unsigned result from wrapping: 2 events with shortBy 100 give 0.
UINT WINAPI recordingSendInput(UINT count, LPINPUT inputs, int size) {
  sent.calls.emplace_back(inputs, inputs + count);
  sent.sizes.push_back(size);
  return count - std::min(count, sent.shortBy);
}

// One expected event: virtual key (0 for Unicode), UTF-16 unit (0 for virtual keys), up.
struct Event {
  WORD vk;
  wchar_t unit;
  bool up;
};

std::vector<Event> keyPair(WORD vk) { return {{vk, 0, false}, {vk, 0, true}}; }
std::vector<Event> unitPairs(std::wstring_view text) {
  std::vector<Event> out;
  for (wchar_t u : text) {
    out.push_back({0, u, false});
    out.push_back({0, u, true});
  }
  return out;
}
std::vector<Event> concat(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Set-1 scan codes of the keys the program sends, on a US layout.
WORD scanCodeOf(WORD vk) {
  switch (vk) {
    case VK_BACK:
      return 0x0E;
    case VK_TAB:
      return 0x0F;
    case VK_RETURN:
      return 0x1C;
    case VK_CONTROL:
      return 0x1D;
    case 'V':
      return 0x2F;
  }
  // A key missing from the table fails the test here, so a newly sent key needs its own case
  // above.
  ADD_FAILURE() << "no scan code known for " << vk;
  return 0;
}

void expectBatch(const std::vector<INPUT>& batch, const std::vector<Event>& expected) {
  // A length mismatch must end the function here, since the loop indexes both lists with the same
  // i.
  ASSERT_EQ(batch.size(), expected.size());
  for (size_t i = 0; i < batch.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    const INPUT& in = batch[i];
    EXPECT_EQ(in.type, static_cast<DWORD>(INPUT_KEYBOARD));
    EXPECT_EQ(in.ki.wVk, expected[i].vk);
    if (expected[i].vk == 0) {
      EXPECT_EQ(in.ki.wScan, static_cast<WORD>(expected[i].unit));
    } else {
      EXPECT_EQ(in.ki.wScan, scanCodeOf(expected[i].vk));
    }
    // A Unicode unit has KEYEVENTF_UNICODE on both its events and its release adds
    // KEYEVENTF_KEYUP; a virtual key pressed down has no flag at all.
    DWORD flags =
        (expected[i].vk == 0 ? KEYEVENTF_UNICODE : 0) | (expected[i].up ? KEYEVENTF_KEYUP : 0);
    EXPECT_EQ(in.ki.dwFlags, flags);
    EXPECT_EQ(in.ki.time, 0u);
    EXPECT_EQ(in.ki.dwExtraInfo, ULONG_PTR{0x514C4D52});
  }
}

class InjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This also puts shortBy back to 0, so a refusal set up by one test cannot reach the next.
    sent = {};
    previous_ = setSendInputForTesting(&recordingSendInput);
    vietnameseMode = 1;
  }
  void TearDown() override { setSendInputForTesting(previous_); }
  SendInputFunction previous_ = nullptr;
};

TEST_F(InjectionTest, WordChangesBecomeOneMarkedBatch) {
  struct Row {
    std::u32string oldWord, newWord;
    std::wstring suffix;
    std::vector<Event> expected;
  };
  // Only the part after the common beginning is redone. "zôm" to "zoom" shares "z", so two
  // Backspaces erase "ôm", then "oom" and the suffix are typed: 4 + 6 + 2 = 12 events. The emoji
  // is one code point but two UTF-16 units, hence four events.
  const std::vector<Row> rows = {
      {U"tiê", U"tiế", L"", concat({keyPair(VK_BACK), unitPairs(L"ế")})},
      {U"zôm", U"zoom", L" ",
       concat({keyPair(VK_BACK), keyPair(VK_BACK), unitPairs(L"oom"), unitPairs(L" ")})},
      {U"", U"a", L"", unitPairs(L"a")},
      {U"a", U"ab", L"", unitPairs(L"b")},  // appending needs no Backspace
      {U"ab", U"a", L"", keyPair(VK_BACK)},
      {U"x", U"x\U0001F600", L"", unitPairs(L"\xD83D\xDE00")},  // high surrogate first
      {U"a", U"a\xD800", L"", unitPairs(L"\xD800")},            // a lone surrogate as is
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.oldWord.begin(), row.oldWord.end()) + " -> " +
                 std::string(row.newWord.begin(), row.newWord.end()));
    // SetUp runs once for the whole table, so each row has to drop the calls of the row before it.
    sent.calls.clear();
    sent.sizes.clear();
    EXPECT_TRUE(injectWordChange(row.oldWord, row.newWord, row.suffix));
    ASSERT_EQ(sent.calls.size(), 1u) << "one SendInput call per change";
    // INPUT takes 40 bytes in a 64-bit build, and SendInput fails when given another size.
    EXPECT_EQ(sent.sizes[0], 40);
    expectBatch(sent.calls[0], row.expected);
  }
}

TEST_F(InjectionTest, EqualWordsWithoutSuffixSendNothing) {
  EXPECT_TRUE(injectWordChange(U"viê", U"viê", L""));
  // An empty batch counts as success and must not reach SendInput.
  EXPECT_TRUE(sendBatch({}));
  EXPECT_TRUE(sent.calls.empty());
}

TEST_F(InjectionTest, AddKeyAndAddTextAppendInOrder) {
  InputBatch batch;
  addKey(batch, VK_CONTROL, false);
  addKey(batch, 'V', false);
  addKey(batch, 'V', true);
  addKey(batch, VK_CONTROL, true);
  addKey(batch, VK_TAB, false);
  addKey(batch, VK_RETURN, true);
  // The carriage return is expected as a Unicode unit, not as VK_RETURN.
  addText(batch, L"Đ\r");
  expectBatch(batch, {{VK_CONTROL, 0, false},
                      {'V', 0, false},
                      {'V', 0, true},
                      {VK_CONTROL, 0, true},
                      {VK_TAB, 0, false},
                      {VK_RETURN, 0, true},
                      {0, L'Đ', false},
                      {0, L'Đ', true},
                      {0, L'\r', false},
                      {0, L'\r', true}});
}

// A window of this thread standing in for the main window.
struct MessageSink {
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // The window member is initialised before this body runs, so mainWindow receives a finished
  // handle.
  MessageSink() { mainWindow = window; }
  ~MessageSink() {
    MSG msg;
    // Draining has to come before DestroyWindow, because the handle can no longer be used to fetch
    // messages afterwards.
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
      if (msg.message == msgNotice) takeNotice(msg.lParam);
    mainWindow = nullptr;
    DestroyWindow(window);
  }
};

TEST_F(InjectionTest, RefusedInputSwitchesToEnglishAndTellsTheUser) {
  MessageSink sink;
  const uint32_t generation = focusGeneration.load();
  sent.shortBy = 1;

  EXPECT_FALSE(injectWordChange(U"tiê", U"tiế", L""));

  EXPECT_EQ(sent.calls.size(), 1u) << "nothing is retried";
  EXPECT_EQ(vietnameseMode.load(), 0);
  EXPECT_EQ(focusGeneration.load(), generation + 1);
  MSG first{}, second{};
  // Messages posted to one window come out in posting order, so this pins the state change ahead
  // of the notice.
  ASSERT_TRUE(PeekMessageW(&first, sink.window, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&second, sink.window, 0, 0, PM_REMOVE));
  EXPECT_EQ(first.message, msgStateChanged);
  ASSERT_EQ(second.message, msgNotice);
  EXPECT_EQ(*takeNotice(second.lParam),
            L"Windows chặn nhập phím. Quillmar đã chuyển En. Hãy thử trong Notepad mở bình "
            L"thường, không Run as administrator.");
  MSG none{};
  EXPECT_FALSE(PeekMessageW(&none, sink.window, 0, 0, PM_NOREMOVE)) << "one notice per batch";
}

TEST_F(InjectionTest, RefusalWithoutMainWindowStillSwitchesToEnglish) {
  mainWindow = nullptr;
  sent.shortBy = 100;  // SendInput sent nothing
  EXPECT_FALSE(injectWordChange(U"", U"a", L""));
  EXPECT_EQ(vietnameseMode.load(), 0);
  MSG stray{};
  // With the handle -1 PeekMessageW sees only messages that belong to no window, which is where a
  // post to a null window would end up.
  EXPECT_FALSE(PeekMessageW(&stray, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE))
      << "no message may land in this thread's own queue";
}

}  // namespace
}  // namespace quillmar
