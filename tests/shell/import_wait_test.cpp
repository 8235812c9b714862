// The import's wait for its worker, under Wine: it keeps the UI thread
// answering without burning it, also when a quit request arrives meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "shell/backup_page.h"
#include "state/shared_state.h"

namespace quillmar {
namespace {

// CPU time (user + kernel) this thread used so far, in 100 ns units.
std::uint64_t threadCpuTime() {
  FILETIME created{}, ended{}, kernel{}, user{};
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  auto units = [](FILETIME t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return units(kernel) + units(user);
}

TEST(ImportWait, AQuitRequestDuringTheWorkIsKeptAndPassedOnAfterIt) {
  PostQuitMessage(3);
  bool done = false;
  const std::uint64_t before = threadCpuTime();
  runWithProgress([&] {
    Sleep(1500);  // a slow step; the quit request is already waiting
    done = true;
  });
  const std::uint64_t used = threadCpuTime() - before;
  EXPECT_TRUE(done);
  // Waking every 50 ms costs the UI thread a few milliseconds of CPU over the
  // step; a loop woken at once by a re-posted quit burns most of the step.
  EXPECT_LT(used, 2'000'000u) << used / 10'000 << " ms of CPU";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(modalFormOpen.load(), 0);
}

TEST(ImportWait, TheWorksErrorReachesTheCallerAfterTheQuitIsPassedOn) {
  PostQuitMessage(4);
  EXPECT_THROW(runWithProgress([] { throw std::runtime_error("Khong luu duoc file"); }),
               std::runtime_error);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_EQ(modalFormOpen.load(), 0);
}

}  // namespace
}  // namespace quillmar
