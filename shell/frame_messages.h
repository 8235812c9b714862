// How the main window answers its messages, as plain data: which message
// goes to which handler, and whether the default procedure answers after it.
// Messages are Windows' own numbers; the window code checks them against the
// system's headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillmar {

namespace frame_message {
inline constexpr uint32_t destroy = 0x0002;
inline constexpr uint32_t paint = 0x000F;
inline constexpr uint32_t close = 0x0010;
inline constexpr uint32_t queryEndSession = 0x0011;
inline constexpr uint32_t endSession = 0x0016;
inline constexpr uint32_t settingChange = 0x001A;
inline constexpr uint32_t drawItem = 0x002B;
inline constexpr uint32_t measureItem = 0x002C;
inline constexpr uint32_t displayChange = 0x007E;
inline constexpr uint32_t command = 0x0111;
inline constexpr uint32_t enterSizeMove = 0x0231;
inline constexpr uint32_t exitSizeMove = 0x0232;
inline constexpr uint32_t dpiChanged = 0x02E0;
// The program's own, posted by the tray, the hook thread and the workers.
inline constexpr uint32_t trayCallback = 0x8001;
inline constexpr uint32_t stateChanged = 0x8002;
inline constexpr uint32_t notice = 0x8003;
inline constexpr uint32_t expandTemplate = 0x800A;
inline constexpr uint32_t openPicker = 0x800C;
inline constexpr uint32_t status = 0x800E;
inline constexpr uint32_t exitRequest = 0x8020;
inline constexpr uint32_t convertClipboard = 0x8021;
inline constexpr uint32_t teamReport = 0x8030;
inline constexpr uint32_t quietNotice = 0x8031;
// WM_SETTINGCHANGE's wParam when the work area changed (SPI_SETWORKAREA).
inline constexpr uint64_t workAreaSetting = 0x002F;
}  // namespace frame_message

enum class FrameHandler : uint8_t {
  none,  // the default procedure alone
  paint,
  measureItem,  // a page's owner-drawn list; unanswered: the default procedure
  drawItem,
  close,
  destroy,
  queryEndSession,
  sessionEnds,
  sessionGoesOn,
  dpiChanged,
  moveLoopStarts,
  moveLoopEnds,
  workAreaChanged,
  command,
  trayCallback,
  stateChanged,
  exitRequest,
  notice,
  status,
  quietNotice,
  expandTemplate,
  convertClipboard,
  teamReport,
  openPicker,
  taskbarCreated,
};
inline constexpr std::size_t kFrameHandlerCount =
    static_cast<std::size_t>(FrameHandler::taskbarCreated) + 1;

struct FrameRoute {
  FrameHandler handler = FrameHandler::none;
  // The handler only takes note; the default procedure still answers.
  bool thenDefault = false;
  bool operator==(const FrameRoute&) const = default;
};

// `taskbarCreated`: the registered "TaskbarCreated" message (a number the
// system hands out at run time), 0 when it could not be registered.
FrameRoute routeFrameMessage(uint32_t message, uint64_t wParam, uint32_t taskbarCreated);

}  // namespace quillmar
