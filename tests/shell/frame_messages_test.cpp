// Which handler each of the main window's messages reaches, and which the
// default procedure still answers.
#include <gtest/gtest.h>

#include "shell/frame_messages.h"

namespace quillmar {
namespace {

namespace m = frame_message;
using H = FrameHandler;

constexpr uint32_t kTaskbarCreated = 0xC0F3;  // registered messages lie in 0xC000-0xFFFF

TEST(FrameMessages, EachMessageReachesItsHandler) {
  struct Row {
    uint32_t message;
    uint64_t wParam;
    FrameRoute route;
  };
  const Row rows[] = {
      {m::paint, 0, {H::paint}},
      {m::measureItem, 0, {H::measureItem}},
      {m::drawItem, 0, {H::drawItem}},
      {m::close, 0, {H::close}},
      {m::destroy, 0, {H::destroy}},
      {m::queryEndSession, 0, {H::queryEndSession}},
      {m::endSession, 1, {H::sessionEnds}},
      {m::endSession, 0, {H::sessionGoesOn}},
      {m::dpiChanged, 0x00900090, {H::dpiChanged}},
      {m::command, 0x01000204, {H::command}},
      {m::trayCallback, 0, {H::trayCallback}},
      {m::stateChanged, 0, {H::stateChanged}},
      {m::exitRequest, 0, {H::exitRequest}},
      {m::notice, 0, {H::notice}},
      {m::status, 0, {H::status}},
      {m::quietNotice, 0, {H::quietNotice}},
      {m::expandTemplate, 0, {H::expandTemplate}},
      {m::convertClipboard, 0, {H::convertClipboard}},
      {m::teamReport, 0, {H::teamReport}},
      {m::openPicker, 0, {H::openPicker}},
      {kTaskbarCreated, 0, {H::taskbarCreated}},
      // Noted, then answered by Windows: the move loop and the work area.
      {m::enterSizeMove, 0, {H::moveLoopStarts, true}},
      {m::exitSizeMove, 0, {H::moveLoopEnds, true}},
      {m::displayChange, 32, {H::workAreaChanged, true}},
      {m::settingChange, m::workAreaSetting, {H::workAreaChanged, true}},
      // Other settings (here SPI_SETNONCLIENTMETRICS, and a policy change),
      // other threads' messages and unknown ones: Windows alone.
      {m::settingChange, 0x2A, {}},
      {m::settingChange, 0, {}},
      {0x800B, 0, {}},  // a paste request: the hook thread's, never the window's
      {0x800D, 0, {}},  // a field reading: the hook thread's
      {0x0400, 0, {}},
      {0x0000, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << "message 0x" << row.message << " wParam 0x" << row.wParam);
    const FrameRoute got = routeFrameMessage(row.message, row.wParam, kTaskbarCreated);
    EXPECT_EQ(static_cast<int>(got.handler), static_cast<int>(row.route.handler));
    EXPECT_EQ(got.thenDefault, row.route.thenDefault);
  }
}

// Without the registered message (registration failed: 0), nothing is taken
// for it, least of all WM_NULL (0), which other programs send to see whether
// a window answers.
TEST(FrameMessages, AnUnregisteredTaskbarMessageCatchesNothing) {
  EXPECT_EQ(routeFrameMessage(0, 0, 0), FrameRoute{});
  EXPECT_EQ(routeFrameMessage(kTaskbarCreated, 0, 0), FrameRoute{});
  EXPECT_EQ(routeFrameMessage(kTaskbarCreated, 0, kTaskbarCreated + 1), FrameRoute{});
}

}  // namespace
}  // namespace quillmar
