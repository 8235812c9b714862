// When the user is told that an elevated window cannot be typed into, and
// what a failed look at its process means.
#include <gtest/gtest.h>

#include "input/elevation.h"

namespace quillmar {
namespace {

TEST(Elevation, NoticeOnlyFromBelowAnElevatedWindowAndOnce) {
  struct Row {
    const char* name;
    bool selfElevated;
    Elevation foreground;
    bool alreadyShown;
    bool notice;
  };
  const Row rows[] = {
      {"elevated window, first time", false, Elevation::elevated, false, true},
      {"elevated window, already told", false, Elevation::elevated, true, false},
      {"ordinary window", false, Elevation::notElevated, false, false},
      {"could not look: never a guess", false, Elevation::unknown, false, false},
      {"we are elevated too: typing works", true, Elevation::elevated, false, false},
      {"we are elevated, ordinary window", true, Elevation::notElevated, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shouldNoticeElevated(row.selfElevated, row.foreground, row.alreadyShown), row.notice);
  }
}

TEST(Elevation, OnlyAccessDeniedMeansAbove) {
  struct Row {
    uint32_t error;
    Elevation meaning;
  };
  const Row rows[] = {
      {5, Elevation::elevated},    // ERROR_ACCESS_DENIED: a process above ours
      {87, Elevation::unknown},    // ERROR_INVALID_PARAMETER: the process has exited
      {6, Elevation::unknown},     // ERROR_INVALID_HANDLE
      {0, Elevation::unknown},     // no error recorded
      {1314, Elevation::unknown},  // ERROR_PRIVILEGE_NOT_HELD
  };
  for (const Row& row : rows) {
    EXPECT_EQ(elevationAfterFailure(row.error), row.meaning) << row.error;
  }
}

}  // namespace
}  // namespace quillmar
