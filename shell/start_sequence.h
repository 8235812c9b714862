// What the program's start decides, without a window: what a failed step
// tells and which exit code it leaves, whether the window shows, and when the
// message loop ends.
#pragma once

#include <string_view>

namespace quillmar {

// The steps that can stop the start, in their order.
enum class StartStep { singleInstance, graphics, dataFolder, window };

struct StartFailure {
  int exitCode = 1;
  const char16_t* message = nullptr;  // a message box; none: only the debugger output
  bool error = true;                  // the box shows the error icon
};
StartFailure startFailure(StartStep failed);

struct StartView {
  bool showWindow = true;
  bool welcome = false;  // the first start's tray balloon
};
// `welcomeShown`: the balloon was seen before; a start from the logon entry
// (`--background` on the command line) then stays in the tray.
StartView startView(bool welcomeShown, std::u16string_view commandLine);

enum class LoopStep { dispatch, skip, end };
// After GetMessage returned `got`. A quit ends the program only once its main
// window is gone: any other program can post one to the UI thread.
LoopStep afterGetMessage(int got, bool windowExists);

}  // namespace quillmar
