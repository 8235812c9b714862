// Another Vietnamese input method by what it is to the Text Services
// Framework: its active keyboard profile. Windows only.
#pragma once

namespace quillmar {

// True when the calling thread's active keyboard profile is a Vietnamese text
// service or the Vietnamese keyboard layout. The thread must be in a COM
// apartment. Where the framework cannot answer (Wine), nothing is detected.
bool vietnameseTextServiceActive() noexcept;

// Asks again and publishes the answer for the hook thread.
void refreshVietnameseTextService() noexcept;

}  // namespace quillmar
