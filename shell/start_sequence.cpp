#include "shell/start_sequence.h"

namespace quillmar {

StartFailure startFailure(StartStep failed) {
  switch (failed) {
    case StartStep::singleInstance:
      // Not an error: the user started it again, the running copy goes on.
      return {0,
              u"Quillmar đang chạy. Tìm biểu tượng Vi/En trong khay hệ thống (có thể nằm dưới "
              u"dấu ^).",
              false};
    case StartStep::dataFolder:
      return {1, u"Không tạo được thư mục dữ liệu Quillmar.", true};
    case StartStep::graphics:
    case StartStep::window:
      break;
  }
  return {};
}

StartView startView(bool welcomeShown, std::u16string_view commandLine) {
  const bool firstStart = !welcomeShown;
  return {firstStart || commandLine.find(u"--background") == std::u16string_view::npos, firstStart};
}

LoopStep afterGetMessage(int got, bool windowExists) {
  if (got < 0) return LoopStep::end;
  if (got == 0) return windowExists ? LoopStep::skip : LoopStep::end;
  return LoopStep::dispatch;
}

}  // namespace quillmar
