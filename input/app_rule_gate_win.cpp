#include "input/app_rule_gate.h"

#include "state/shared_state.h"

namespace quillmar {

ForegroundRule ruleFlagsFor(HWND window) {
  return foregroundRuleFor(foregroundRule.load(),
                           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
}

bool templateAllowedIn(HWND window, const Snippet& snippet) {
  switch (templateGate(ruleFlagsFor(window), snippet.dynamicQR)) {
    case TemplateGate::paste:
      return true;
    case TemplateGate::nothing:
      return false;
    case TemplateGate::qrNotice:
      postQuietNotice(L"Ứng dụng này có quy tắc không dán QR chuyển khoản.");
      return false;
  }
  return false;
}

}  // namespace quillmar
