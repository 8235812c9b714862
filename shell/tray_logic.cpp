/*
 * Works out the icon's retry delay, text height and registration form from arguments alone,
 * leaving shell calls to the callback it is given.
 */
#include "shell/tray_logic.h"

#include <algorithm>

namespace quillmar {

int trayRetryDelayMs(int attempt) {
  constexpr int kFirst = 1000, kLongest = 30000;
  // The clamp also keeps the shift valid for negative or huge attempts: 4 gives 16000, 5 gives
  // 32000, cut to 30000.
  const int doublings = std::clamp(attempt, 0, 5);  // 2^5 s is past the cap already
  return std::min(kFirst << doublings, kLongest);
}

// Adding 16 rounds to nearest: size 20 gives 456 / 32 = 14.
int modeIconFontHeight(int size) { return (22 * size + 16) / 32; }

std::optional<TrayForm> addTrayIconVia(const std::function<bool(TrayForm, TrayCall)>& shell) {
  for (TrayForm form : {TrayForm::guid, TrayForm::windowAndId}) {
    if (shell(form, TrayCall::add)) return form;
    if (shell(form, TrayCall::remove) && shell(form, TrayCall::add)) return form;
  }
  return std::nullopt;
}

}  // namespace quillmar
