// Which focused elements take composition, which are address bars, which focus
// events reset the word, and when a reading may be renewed without asking.
#include <gtest/gtest.h>

#include "input/composition_verdict.h"

namespace quillmar {
namespace {

// Feeds hand-made facts about a focused element, named by its UI Automation control type, to the
// rules that decide whether it takes composition. Later cases follow that verdict as it ages: it
// is packed into one word with its window and request number, then goes stale on a new request or
// another window. The rest cover timing, such as focus that moves just after a letter. Everything
// is passed in as arguments, so neither a window nor a clock is involved.
constexpr int kDataItem = 50029;
constexpr int kGroup = 50026;
constexpr int kPane = 50033;
constexpr int kCustom = 50025;

// Baseline element: enabled, fully read and no password field. Each case below changes what it
// needs, so a differing verdict can be traced to that change.
ElementFacts field(int type) {
  ElementFacts e;
  e.passwordRead = true;
  e.isPassword = false;
  e.typeRead = true;
  e.controlType = type;
  e.enabled = true;
  return e;
}

// Adds a value pattern; the read-only flag counts only together with it.
ElementFacts withValue(ElementFacts e, bool readOnly) {
  e.valuePattern = true;
  e.valueReadOnly = readOnly;
  return e;
}

TEST(FieldRules, ElementAcceptsComposition) {
  ElementFacts password = withValue(field(kEditControlType), false);
  password.isPassword = true;
  ElementFacts passwordUnread = withValue(field(kDataItem), false);
  passwordUnread.passwordRead = false;
  ElementFacts disabled = withValue(field(kGroup), false);
  disabled.enabled = false;
  ElementFacts typeUnread = withValue(field(0), false);
  typeUnread.typeRead = false;
  ElementFacts omnibox = withValue(field(kEditControlType), false);
  omnibox.className = L"OmniboxViewViews";
  ElementFacts urlbar = withValue(field(kCustom), false);
  urlbar.automationId = L"urlbar-input";
  ElementFacts namedBar = withValue(field(kGroup), false);
  namedBar.lowerName = L"address and search bar";
  ElementFacts valueRemembered = field(kPane);
  valueRemembered.valueReadOnly = false;  // no pattern: its read-only flag means nothing

  const struct {
    const char* name;
    ElementFacts facts;
    bool accepts;
  } cases[] = {
      {"edit", field(kEditControlType), true},
      {"document, nothing read beyond its type", field(kDocumentControlType), false},
      {"combo box, nothing read beyond its type", field(kComboBoxControlType), false},
      {"spreadsheet cell before typing", field(kDataItem), false},
      {"spreadsheet cell with writable value", withValue(field(kDataItem), false), true},
      {"spreadsheet cell with read-only value", withValue(field(kDataItem), true), false},
      {"web editor group", field(kGroup), false},
      {"web editor group with writable value", withValue(field(kGroup), false), true},
      {"web editor group with read-only value", withValue(field(kGroup), true), false},
      {"custom role with writable value", withValue(field(kCustom), false), true},
      {"pane", field(kPane), false},
      {"pane without pattern", valueRemembered, false},
      {"control type unread, writable value", typeUnread, true},
      {"password before value", password, false},
      {"password unread", passwordUnread, false},
      {"disabled", disabled, false},
      {"chromium omnibox", omnibox, false},
      {"firefox address field", urlbar, false},
      {"address bar by name", namedBar, false},
      {"nothing read", ElementFacts{}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(elementAcceptsComposition(c.facts), c.accepts) << c.name;
}

ElementFacts withText(ElementFacts e, bool caret, std::wstring_view before = L"") {
  e.textPattern = true;
  e.caretSelection = caret;
  e.beforeCaret = before;
  return e;
}

// Documents and combo boxes are composed only where text can be typed.
TEST(FieldRules, DocumentsAndComboBoxesOnlyWhenEditable) {
  const ElementFacts doc = field(kDocumentControlType);
  const ElementFacts combo = field(kComboBoxControlType);
  ElementFacts protectedView = withText(doc, true);
  protectedView.textReadOnly = true;
  const struct {
    const char* name;
    ElementFacts facts;
    bool accepts;
  } cases[] = {
      {"editable document: writable value", withValue(doc, false), true},
      {"rich editor: no value, caret in its text", withText(doc, true), true},
      {"page root with nothing focused: no caret", withText(doc, false), false},
      {"page root without a text pattern", doc, false},
      {"pdf viewer: read-only value", withValue(doc, true), false},
      {"read-only value wins over a caret", withText(withValue(doc, true), true), false},
      {"protected view: caret in read-only text", protectedView, false},
      {"editable combo box", withValue(combo, false), true},
      {"drop-down list: read-only value", withValue(combo, true), false},
      {"drop-down list: no value, no text", combo, false},
      {"combo box with a caret", withText(combo, true), true},
      {"edit needs neither", field(kEditControlType), true},
  };
  for (const auto& c : cases) EXPECT_EQ(elementAcceptsComposition(c.facts), c.accepts) << c.name;
  EXPECT_TRUE(needsTextPattern(doc));
  EXPECT_TRUE(needsTextPattern(combo));
  EXPECT_FALSE(needsTextPattern(field(kEditControlType)));
}

TEST(FieldRules, ConsolePasswordQuestions) {
  const struct {
    const wchar_t* before;
    bool question;
  } cases[] = {
      {L"user@host's password: ", true},
      {L"[sudo] password for minh: ", true},
      {L"Password for 'https://minh@git.example.com':", true},
      {L"Enter passphrase for key '/home/minh/.ssh/id_ed25519': ", true},
      {L"Enter the password for ADMIN\\minh:", true},
      {L"PIN:", true},
      {L"Enter PIN:  \t", true},
      {L"PASSWORD:", true},
      {L"Nhập mật khẩu:", true},
      {L"MẬT KHẨU: ", true},
      {L"C:\\> ssh host\r\nminh@host's password: ", true},
      {L"Password：", true},  // full-width colon
      // Not a question, or not the last line.
      {L"", false},
      {L"C:\\Users\\minh> ", false},
      {L"$ git commit -m 'password:'\r\n$ ", false},
      {L"Password for x:\r\nLogin incorrect\r\nlogin:", false},
      {L"$ echo password", false},
      {L"spinning:", false},
      {L"Opinion:", false},
      {L"mật khẩu đã đổi.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(endsInPasswordQuestion(c.before), c.question)
        << testing::PrintToString(std::wstring(c.before));
    ElementFacts console = withText(field(kDocumentControlType), true, c.before);
    EXPECT_EQ(elementAcceptsComposition(console), !c.question);
  }
}

// A console's password question may come after the reading: a document
// composed on its caret alone is read again while it stays in front.
TEST(FieldRules, ConsoleLikeFieldsReadAgain) {
  const ElementFacts doc = field(kDocumentControlType);
  EXPECT_TRUE(readAgainWhileInFront(withText(doc, true, L"C:\\> ")));
  EXPECT_FALSE(readAgainWhileInFront(withText(doc, true, L"Password: ")));  // already raw
  EXPECT_FALSE(readAgainWhileInFront(withValue(doc, false)));  // an editor with a Value pattern
  EXPECT_FALSE(readAgainWhileInFront(withText(doc, false)));
  EXPECT_FALSE(readAgainWhileInFront(withText(field(kEditControlType), true)));
}

TEST(FieldRules, SecretsByIdNameOrAnEarlierPasswordAnswer) {
  const struct {
    const wchar_t* automationId;
    const wchar_t* lowerName;
    bool secret;
  } cases[] = {
      {L"txtPwd", L"", true},
      {L"login-PASSWORD", L"", true},
      {L"user_passwd", L"", true},
      {L"MatKhau", L"", true},
      {L"", L"password", true},
      {L"", L"mật khẩu", true},
      {L"", L"enter pin", true},
      {L"", L"pwd", true},
      {L"txtUser", L"tên đăng nhập", false},
      {L"", L"dung lượng", false},
      {L"", L"spinner", false},
  };
  for (const auto& c : cases) {
    ElementFacts e = field(kEditControlType);
    e.automationId = c.automationId;
    e.lowerName = c.lowerName;
    EXPECT_EQ(elementAcceptsComposition(e), !c.secret)
        << testing::PrintToString(std::wstring(c.automationId)) << " "
        << testing::PrintToString(std::wstring(c.lowerName));
  }
  ElementFacts revealed = field(kEditControlType);
  revealed.wasPassword = true;
  EXPECT_FALSE(elementAcceptsComposition(revealed));
}

// The "show" eye: the same element stays a secret after it stops saying
// IsPassword, as long as its window stays in front.
TEST(FieldRules, PasswordRememberedWhileTheWindowStaysInFront) {
  PasswordMemory m;
  EXPECT_FALSE(recallPassword(m, 1, 10, false));
  EXPECT_TRUE(recallPassword(m, 1, 20, true));
  EXPECT_TRUE(recallPassword(m, 1, 20, false));   // revealed
  EXPECT_FALSE(recallPassword(m, 1, 10, false));  // another field of the window
  EXPECT_FALSE(recallPassword(m, 2, 20, false));  // another window: forgotten
  EXPECT_FALSE(recallPassword(m, 1, 20, false));  // and not recalled on return
  for (uint64_t e = 100; e < 100 + m.elements.size(); ++e) recallPassword(m, 1, e, true);
  EXPECT_TRUE(recallPassword(m, 1, 100, false));
  recallPassword(m, 1, 999, true);  // the oldest makes room
  EXPECT_FALSE(recallPassword(m, 1, 100, false));
  EXPECT_TRUE(recallPassword(m, 1, 101, false));
}

TEST(FieldRules, AddressBarsByClassIdThenName) {
  // One matching identifier is enough, whatever the others say. Class and id are compared whole
  // and with their case: "urlbar" is not "urlbar-input", and the lower-case omnibox class fails.
  // Names are expected in lower case already.
  const struct {
    const wchar_t* className;
    const wchar_t* automationId;
    const wchar_t* lowerName;
    bool addressBar;
  } cases[] = {
      {L"OmniboxViewViews", L"", L"", true},  // any language: no name needed
      {L"OmniboxViewViews", L"", L"barre d'adresse et de recherche", true},
      {L"", L"urlbar-input", L"search with google or enter address", true},
      {L"", L"urlbar-input", L"", true},
      {L"", L"", L"address and search bar", true},
      {L"", L"", L"search or enter address", true},
      {L"", L"", L"thanh địa chỉ và tìm kiếm", true},
      // Close but not these fields.
      {L"omniboxviewviews", L"", L"", false},
      {L"OmniboxPopupViews", L"", L"", false},
      {L"", L"urlbar", L"", false},
      {L"", L"searchbar-input", L"search", false},
      {L"Chrome_RenderWidgetHostHWND", L"", L"tin nhắn", false},
      {L"", L"", L"", false},
  };
  for (const auto& c : cases) {
    ElementFacts e = field(kEditControlType);
    e.className = c.className;
    e.automationId = c.automationId;
    e.lowerName = c.lowerName;
    // The failure text shows first characters as numbers, because wide text does not print in a
    // narrow stream: 79 is the O of the omnibox class, 0 an empty string.
    EXPECT_EQ(isAddressBar(e), c.addressBar)
        << static_cast<int>(c.className[0]) << " " << static_cast<int>(c.automationId[0]);
  }
}

TEST(FieldRules, OnlyForegroundThreadFocusEventsCount) {
  EXPECT_TRUE(focusEventCounts(1200, 1200));
  EXPECT_FALSE(focusEventCounts(1300, 1200));  // a background program moved its own focus
  EXPECT_FALSE(focusEventCounts(0, 1200));
  EXPECT_TRUE(focusEventCounts(1300, 0));           // no foreground window: reset to be safe
  EXPECT_TRUE(focusEventCounts(1300, 1200, true));  // a hosted window inside the one in front
}

// A reading holds until the next request; until that one is answered the
// verdict is pending, never a guess.
TEST(FieldRules, VerdictPerReadingRequest) {
  constexpr uint32_t window = 0x10A2;
  // The parts are window, accepts, guard selection and request number, kept in one 64-bit word so
  // that a reader can't combine the window of one reading with the verdict of another.
  const uint64_t yes = packFieldState({window, true, false, 7});
  const uint64_t no = packFieldState({window, false, false, 7});
  // Window and request must both match before the stored answer is used. The request is compared
  // by its low 30 bits, so a counter at 0xFFFF'FFFF still matches the stored 0x3FFF'FFFF. An
  // all-zero word names window 0 and therefore answers for no real window.
  const struct {
    const char* name;
    uint64_t word;
    uint32_t window;
    uint32_t requests;
    FieldVerdict verdict;
  } cases[] = {
      {"answered, positive", yes, window, 7, FieldVerdict::yes},
      {"answered, negative", no, window, 7, FieldVerdict::no},
      {"a newer request (Enter, click)", yes, window, 8, FieldVerdict::pending},
      {"a newer request, negative before", no, window, 8, FieldVerdict::pending},
      {"another foreground window", yes, window + 4, 7, FieldVerdict::pending},
      {"nothing read yet", 0, window, 0, FieldVerdict::pending},
      {"request counter wrapped", packFieldState({window, true, false, 0x3FFF'FFFF}), window,
       0xFFFF'FFFF, FieldVerdict::yes},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fieldVerdict(c.word, c.window, c.requests), c.verdict) << c.name;

  // With all window bits and both flags set, overlapping parts would corrupt the request number on
  // the way back.
  const FieldReading r = unpackFieldState(packFieldState({0xFFFF'FFFF, true, true, 12345}));
  EXPECT_EQ(r.window, 0xFFFF'FFFFu);
  EXPECT_TRUE(r.accepts && r.guardSelection);
  EXPECT_EQ(r.request, 12345u);
}

// A verdict names the focus window it read: the application may move its
// focus after the reading (a Tab it handled late), and then nothing holds.
TEST(FieldRules, VerdictOnlyForTheFocusItRead) {
  constexpr uint32_t window = 0x10A2;
  constexpr uint32_t focus = 0x20B4;
  const uint64_t yes = packFieldState({window, true, false, 7});
  const struct {
    const char* name;
    uint64_t focusWord;
    uint32_t focus;
    uint32_t requests;
    FieldVerdict verdict;
    bool askAgain;
  } cases[] = {
      {"same focus", packFocusState(focus, 7), focus, 7, FieldVerdict::yes, false},
      {"the focus moved after the reading", packFocusState(focus, 7), focus + 2, 7,
       FieldVerdict::pending, true},
      {"focus word of another reading", packFocusState(focus, 6), focus, 7, FieldVerdict::pending,
       false},
      {"a newer request", packFocusState(focus, 7), focus, 8, FieldVerdict::pending, false},
  };
  for (const auto& c : cases) {
    const FocusedVerdict v = focusedVerdict(yes, c.focusWord, window, c.focus, c.requests);
    EXPECT_EQ(v.verdict, c.verdict) << c.name;
    EXPECT_EQ(v.askAgain, c.askAgain) << c.name;
  }
}

// A UI Automation focus event is a move only when it tells the hook
// something new; each row is one situation the hook meets.
TEST(FieldRules, AutomationFocusEventCountsOnlyForANewFocus) {
  using enum AutomationFocusCount;
  constexpr uint32_t kEdit = 0x200;   // the field typed in
  constexpr uint32_t kOther = 0x300;  // another field of the same application
  constexpr uint32_t kCore = 0x400;   // a hosted window whose elements have no window
  constexpr uint64_t kTyped = 0xA1;   // runtime ids
  constexpr uint64_t kElsewhere = 0xB2;
  // Typing in kEdit; the last reading named it; no paste pending.
  constexpr KnownFocus typing{0, kEdit, kEdit, 0, 0, kEdit, 5'000, kEdit};
  KnownFocus pasting = typing;  // a paste began at 10 000, the focus adopted as its target
  pasting.pasteBegan = 10'000;
  KnownFocus hosted{0, kCore, kCore, kTyped, kTyped, 0, 0, kCore};  // typing in a UWP app
  KnownFocus hostedJustTold = hosted;  // the Win32 event of the hosted window just counted
  hostedJustTold.win32Window = kCore;
  hostedJustTold.win32Tick = 10'000;
  KnownFocus hostedAfterMove = hosted;  // moved to kElsewhere; its reading still pending
  hostedAfterMove.element = kElsewhere;
  hostedAfterMove.verdictElement = 0;
  const struct {
    const char* name;
    AutomationFocusEvent event;
    KnownFocus known;
    AutomationFocusCount want;
  } rows[] = {
      {"UWP element in another process", {false, kElsewhere, 0, 10'050}, hosted, move},
      {"UWP element the reading named", {false, kTyped, 0, 10'050}, hosted, alreadyFocused},
      {"UWP element, windowless, id unread", {false, 0, 0, 10'050}, hosted, move},
      {"back to the first UWP element before its reading",
       {false, kTyped, 0, 10'050},
       hostedAfterMove,
       move},
      {"UWP move told by Win32 80 ms before",
       {false, kElsewhere, 0, 10'080},
       hostedJustTold,
       toldByWin32},
      {"UWP move 300 ms after a Win32 event", {false, kElsewhere, 0, 10'300}, hostedJustTold, move},
      {"own dialog's button", {true, kElsewhere, kOther, 10'050}, pasting, ownProcess},
      {"own dialog closing, no paste yet", {true, kTyped, 0, 9'000}, typing, ownProcess},
      {"paste's own restore, received before it began",
       {false, kTyped, kEdit, 9'990},
       pasting,
       beforePaste},
      {"paste's own restore, on the paste's tick",
       {false, kTyped, kEdit, 10'000},
       pasting,
       beforePaste},
      {"paste's own restore, received after it began",
       {false, kTyped, kEdit, 10'040},
       pasting,
       alreadyFocused},
      {"duplicate of a counted Win32 event",
       {false, kElsewhere, kOther, 5'020},
       {0, kEdit, kEdit, 0, 0, kOther, 5'000, kOther},
       alreadyFocused},
      {"the field the last reading named",
       {false, kTyped, kEdit, 5'020},
       {0, 0, kEdit, 0, 0, 0, 0, kEdit},
       alreadyFocused},
      {"real move during a paste", {false, kElsewhere, kOther, 10'400}, pasting, move},
      {"real move, no paste", {false, kElsewhere, kOther, 10'400}, typing, move},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(countAutomationFocus(row.event, row.known), row.want);
  }
}

// The event crosses threads in two message words; its tick comes back whole.
TEST(FieldRules, AutomationFocusEventCrossesInTwoWords) {
  const uint64_t now = (uint64_t{7} << 31) + 1'000;  // past a wrap of the 31 low bits
  for (const AutomationFocusEvent e :
       {AutomationFocusEvent{true, 0xFFFF'FFFF'FFFF'FFFFull, 0xFFFF'FFFFu, now - 1'500},
        AutomationFocusEvent{false, 0, 0, now}}) {
    const AutomationFocusEvent back = unpackAutomationFocus(packAutomationFocus(e), now + 20);
    EXPECT_EQ(back.ownProcess, e.ownProcess);
    EXPECT_EQ(back.element, e.element);
    EXPECT_EQ(back.elementWindow, e.elementWindow);
    EXPECT_EQ(back.received, e.received);
  }
}

TEST(FieldRules, FocusMovedByTheLetterJustTyped) {
  EXPECT_TRUE(focusMovedByLetter(1000, 1040, true));
  // The limit itself still belongs to the letter; one millisecond later does not.
  EXPECT_TRUE(focusMovedByLetter(1000, 1000 + kLetterMovesFocusMs, true));
  EXPECT_FALSE(focusMovedByLetter(1000, 1001 + kLetterMovesFocusMs, true));
  EXPECT_FALSE(focusMovedByLetter(1000, 1040, false));  // another window came to the front
  // The gap is 40 ms, as in the first line, so it is the 0 for "no letter" that refuses, not the
  // time.
  EXPECT_FALSE(focusMovedByLetter(0, 40, true));        // no letter passed yet
}

TEST(FieldRules, CorrectionBetweenKeysWaitsForTheLastKey) {
  EXPECT_FALSE(mayCorrectBetweenKeys(1000, 1000));
  EXPECT_FALSE(mayCorrectBetweenKeys(1000, 1000 + kKeyInFlightMs - 1));
  // The wait is over exactly at kKeyInFlightMs; one millisecond earlier a key may still be on its
  // way to the program.
  EXPECT_TRUE(mayCorrectBetweenKeys(1000, 1000 + kKeyInFlightMs));
  EXPECT_TRUE(mayCorrectBetweenKeys(0, 5000));  // nothing typed yet
}

}  // namespace
}  // namespace quillmar
