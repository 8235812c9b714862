// Which window attribute darkens the title bar on the running Windows build.
#pragma once

#include <cstdint>

namespace quillmar {

// Windows 10 builds before 18985 know "immersive dark mode" as attribute 19;
// from 18985 on (and on Windows 11) it is 20, and 19 means nothing.
constexpr std::uint32_t immersiveDarkModeAttribute(std::uint32_t build) {
  return build >= 18985 ? 20 : 19;
}

#ifdef _WIN32
// The running build as the system reports it, whatever the manifest declares.
std::uint32_t runningWindowsBuild();
#endif

}  // namespace quillmar
