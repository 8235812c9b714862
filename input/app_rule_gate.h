// The hook thread's side of the rules per application: the flags published
// for the program in front, and the check before a template is pasted.
#pragma once

#include <windows.h>

#include "input/app_rules.h"
#include "library/template_model.h"

namespace quillmar {

// The published flags when they are about `window`, none otherwise.
ForegroundRule ruleFlagsFor(HWND window);

// Before `snippet` goes to `window`: false when the window's rule keeps it
// out. A transfer QR template where QR is not allowed gets a short notice.
bool templateAllowedIn(HWND window, const Snippet& snippet);

}  // namespace quillmar
