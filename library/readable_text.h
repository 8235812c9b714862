// Texts from outside (file contents copied into error messages, customer
// files) made fit for a message box or a terminal.
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// Valid UTF-8 kept; every byte of an invalid sequence written as \xNN (upper
// case hex), so that the rest of the message still shows.
std::string readableText(std::string_view bytes);

// readableText, and also C0 controls, DEL and C1 controls (U+0080..U+009F)
// written as \xNN or \u00NN and the backslash doubled, so that nothing printed
// can move the cursor or start an escape sequence.
std::string terminalSafeText(std::string_view bytes);

// How many leading bytes terminalSafeText leaves as they are (printable
// ASCII other than the backslash), so a caller can write them uncopied.
std::size_t terminalSafePrefix(std::string_view bytes);

}  // namespace quillmar
