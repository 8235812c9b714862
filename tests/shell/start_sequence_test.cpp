// What a failed start step leaves, whether the window shows at start, and
// when the message loop ends.
#include <gtest/gtest.h>

#include <string>

#include "shell/start_sequence.h"

namespace quillmar {
namespace {

TEST(StartSequence, AFailedStepTellsWhatTheUserCanActOn) {
  struct Row {
    StartStep step;
    int exitCode;
    const char16_t* message;
    bool error;
  };
  const Row rows[] = {
      // A second start is the user looking for the running copy: exit 0, no error.
      {StartStep::singleInstance, 0,
       u"Quillmar đang chạy. Tìm biểu tượng Vi/En trong khay hệ thống (có thể nằm dưới dấu ^).",
       false},
      {StartStep::dataFolder, 1, u"Không tạo được thư mục dữ liệu Quillmar.", true},
      // Nothing the user can do: the debugger output names the cause.
      {StartStep::graphics, 1, nullptr, true},
      {StartStep::window, 1, nullptr, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.step));
    const StartFailure f = startFailure(row.step);
    EXPECT_EQ(f.exitCode, row.exitCode);
    if (row.message == nullptr) {
      EXPECT_EQ(f.message, nullptr);
    } else {
      ASSERT_NE(f.message, nullptr);
      EXPECT_EQ(std::u16string(f.message), row.message);
      EXPECT_EQ(f.error, row.error);
    }
  }
}

TEST(StartSequence, TheLogonStartStaysInTheTrayOnceWelcomed) {
  struct Row {
    bool welcomeShown;
    const char16_t* commandLine;
    bool show;
    bool welcome;
  };
  const Row rows[] = {
      {true, uR"("C:\Quillmar\quillmar.exe" --background)", false, false},
      {true, uR"("C:\Quillmar\quillmar.exe")", true, false},
      // The first start shows where the program went, even from the logon entry.
      {false, uR"("C:\Quillmar\quillmar.exe" --background)", true, true},
      {false, u"", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(&row - rows);
    const StartView v = startView(row.welcomeShown, row.commandLine);
    EXPECT_EQ(v.showWindow, row.show);
    EXPECT_EQ(v.welcome, row.welcome);
  }
}

TEST(StartSequence, AQuitEndsTheLoopOnlyWithoutTheWindow) {
  EXPECT_EQ(afterGetMessage(1, true), LoopStep::dispatch);
  EXPECT_EQ(afterGetMessage(1, false), LoopStep::dispatch);  // a message still on its way
  EXPECT_EQ(afterGetMessage(0, true), LoopStep::skip);       // another program's WM_QUIT
  EXPECT_EQ(afterGetMessage(0, false), LoopStep::end);
  EXPECT_EQ(afterGetMessage(-1, true), LoopStep::end);
}

}  // namespace
}  // namespace quillmar
