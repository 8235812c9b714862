// The tray icon's retry schedule, its drawing size and the order in which it
// asks the shell to show it.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "shell/tray_logic.h"

namespace quillmar {
namespace {

TEST(TrayRetry, DoublesThenStaysAtTheCap) {
  const std::pair<int, int> cases[] = {{0, 1000},  {1, 2000},       {2, 4000},  {3, 8000},
                                       {4, 16000}, {5, 30000},      {6, 30000}, {40, 30000},
                                       {-1, 1000}, {1 << 30, 30000}};
  for (auto [attempt, delay] : cases) EXPECT_EQ(trayRetryDelayMs(attempt), delay) << attempt;
}

TEST(TrayIconSize, TextKeepsItsProportionAtSmallIconSizes) {
  // Small-icon sizes at 100, 125, 150, 200 % and the old fixed 32 px.
  const std::pair<int, int> cases[] = {{16, 11}, {20, 14}, {24, 17}, {32, 22}, {40, 28}};
  for (auto [size, height] : cases) EXPECT_EQ(modeIconFontHeight(size), height) << size;
}

using Call = std::pair<TrayForm, TrayCall>;

// A shell that answers the calls it is given in order (missing answers: refused).
struct ScriptedShell {
  std::vector<bool> answers;
  std::vector<Call> calls;
  bool operator()(TrayForm form, TrayCall call) {
    const bool ok = calls.size() < answers.size() && answers[calls.size()];
    calls.emplace_back(form, call);
    return ok;
  }
};

TEST(TrayAdd, TriesTheGuidFirstThenFallsBackToTheWindowForm) {
  constexpr auto G = TrayForm::guid, W = TrayForm::windowAndId;
  constexpr auto add = TrayCall::add, remove = TrayCall::remove;
  struct Case {
    const char* what;
    std::vector<bool> answers;
    std::optional<TrayForm> shown;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"shell takes the GUID", {true}, G, {{G, add}}},
      {"a copy was there already", {false, true, true}, G, {{G, add}, {G, remove}, {G, add}}},
      {"GUID refused: belongs to another path",
       {false, false, true},
       W,
       {{G, add}, {G, remove}, {W, add}}},
      {"GUID copy removed but not added again",
       {false, true, false, true},
       W,
       {{G, add}, {G, remove}, {G, add}, {W, add}}},
      {"no shell yet (logon)", {}, std::nullopt, {{G, add}, {G, remove}, {W, add}, {W, remove}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedShell shell{c.answers, {}};
    EXPECT_EQ(addTrayIconVia(std::ref(shell)), c.shown);
    EXPECT_EQ(shell.calls, c.calls);
  }
}

}  // namespace
}  // namespace quillmar
