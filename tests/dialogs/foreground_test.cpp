// The order in which a window is put in front: plain request, then attached
// to the foreground thread, then (own windows only) raised without the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/foreground.h"

namespace quillmar {
namespace {

// Walks the steps as bringToForeground does, against a desktop where the
// window comes to the front after the step `worksAt` (none: never).
std::string stepsTaken(ForegroundStep worksAt, bool otherThread, bool mayRaise,
                       bool frontHung = false) {
  std::string taken;
  ForegroundView view{false, otherThread, mayRaise, frontHung};
  ForegroundStep step = ForegroundStep::none;
  for (int guard = 0; guard < 10; ++guard) {
    step = nextForegroundStep(step, view);
    switch (step) {
      case ForegroundStep::request:
        taken += "request ";
        break;
      case ForegroundStep::attachedRequest:
        taken += "attached ";
        break;
      case ForegroundStep::raise:
        taken += "raise ";
        break;
      case ForegroundStep::none:
        return taken + "none!";
      case ForegroundStep::done:
        return taken + (view.inFront ? "front" : "behind");
    }
    if (step == worksAt) view.inFront = true;
  }
  return taken + "loops";
}

TEST(Foreground, StepsInOrderUntilTheWindowIsInFront) {
  struct Row {
    const char* name;
    ForegroundStep worksAt;
    bool otherThread;
    bool mayRaise;
    const char* steps;
  };
  const Row rows[] = {
      {"allowed at once", ForegroundStep::request, true, true, "request front"},
      {"refused, attaching helps", ForegroundStep::attachedRequest, true, true,
       "request attached front"},
      {"refused everywhere: form raised", ForegroundStep::none, true, true,
       "request attached raise behind"},
      {"refused everywhere: another's window left alone", ForegroundStep::none, true, false,
       "request attached behind"},
      // Nothing to attach to: no foreground window, or it is our own thread's.
      {"our thread in front, refused", ForegroundStep::none, false, true, "request raise behind"},
      {"target, nothing to attach to", ForegroundStep::none, false, false, "request behind"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(stepsTaken(row.worksAt, row.otherThread, row.mayRaise), row.steps);
  }
  // A hung application in front: never attached to, whatever else is tried.
  EXPECT_EQ(stepsTaken(ForegroundStep::none, true, true, true), "request raise behind");
  EXPECT_EQ(stepsTaken(ForegroundStep::none, true, false, true), "request behind");
}

TEST(Foreground, AlreadyInFrontNeedsNothing) {
  for (ForegroundStep tried : {ForegroundStep::none, ForegroundStep::request,
                               ForegroundStep::attachedRequest, ForegroundStep::raise}) {
    EXPECT_EQ(nextForegroundStep(tried, {true, true, true}), ForegroundStep::done);
  }
}

}  // namespace
}  // namespace quillmar
