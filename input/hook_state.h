// Everything the hook thread knows between two events, in one record that the
// hook thread owns and hands to each handler: the platform-free core that the
// decisions read and change, and the pending paste.
#pragma once

#include "input/hook_core.h"
#include "input/paste_delivery.h"

namespace quillmar {

struct HookState {
  HookCore core;
  PasteState paste;
  HookActions actions;  // reused for every event: a key costs no allocation
};

}  // namespace quillmar
