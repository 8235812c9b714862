// Typing into a simulated edit box: each key goes through the same decision as
// the keyboard hook, and the outcome is applied to a text buffer.
#pragma once

#include <string>
#include <string_view>

#include "engine/key_decision.h"

namespace quillmar::cli {

// Types one line: letters/digits per the letter rule, U+0008 as Backspace,
// other characters end the word; the end of the line ends the word like Enter.
// Returns the buffer's final text.
std::u32string typeLine(std::u32string_view keys, const TypingOptions& options);

}  // namespace quillmar::cli
