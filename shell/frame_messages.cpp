#include "shell/frame_messages.h"

namespace quillmar {
namespace {

namespace m = frame_message;
using H = FrameHandler;

struct Entry {
  uint32_t message;
  FrameRoute route;
};

constexpr Entry kRoutes[] = {
    {m::paint, {H::paint}},
    {m::measureItem, {H::measureItem}},
    {m::drawItem, {H::drawItem}},
    {m::close, {H::close}},
    {m::destroy, {H::destroy}},
    {m::queryEndSession, {H::queryEndSession}},
    {m::dpiChanged, {H::dpiChanged}},
    // Windows runs the move loop and answers; the frame notes that the user drags.
    {m::enterSizeMove, {H::moveLoopStarts, true}},
    {m::exitSizeMove, {H::moveLoopEnds, true}},
    {m::displayChange, {H::workAreaChanged, true}},
    {m::command, {H::command}},
    {m::trayCallback, {H::trayCallback}},
    {m::stateChanged, {H::stateChanged}},
    {m::exitRequest, {H::exitRequest}},
    {m::notice, {H::notice}},
    {m::status, {H::status}},
    {m::quietNotice, {H::quietNotice}},
    {m::expandTemplate, {H::expandTemplate}},
    {m::convertClipboard, {H::convertClipboard}},
    {m::teamReport, {H::teamReport}},
    {m::openPicker, {H::openPicker}},
};

}  // namespace

FrameRoute routeFrameMessage(uint32_t message, uint64_t wParam, uint32_t taskbarCreated) {
  // The shell restarted: the tray icon is added again.
  if (taskbarCreated != 0 && message == taskbarCreated) return {H::taskbarCreated};
  // wParam 0: a program refused to end, the session goes on.
  if (message == m::endSession) return {wParam != 0 ? H::sessionEnds : H::sessionGoesOn};
  if (message == m::settingChange) {
    if (wParam == m::workAreaSetting) return {H::workAreaChanged, true};
    return {};
  }
  for (const Entry& e : kRoutes)
    if (e.message == message) return e.route;
  return {};
}

}  // namespace quillmar
