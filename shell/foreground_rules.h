// Rules per application on the UI thread: follows the program in front (its
// file name once per foreground change, its title when that changes and a
// rule needs it), applies the rule's mode and publishes its template flags to
// the hook thread. UI thread only.
#pragma once

#include <string>

#include "input/app_rules.h"

namespace quillmar {

// Start-up, after the tray icon exists and before the main window shows:
// reads the "Apps" lines of the settings (lines that cannot be read are reported with
// a notice and skipped), applies the rule of the program in front and starts
// following the foreground.
void startForegroundRules();
void stopForegroundRules();

// The rules as last read from the settings.
const AppRules& currentAppRules();

// After the settings changed: reads the rules again and publishes the flags for
// the program in front. Its mode changes the next time it comes to the front.
void reloadAppRules();

// The file name of the program that was in front before this program's
// windows; empty when none was seen yet.
std::u16string lastForeignProgram();

// The key of the rule that decided the current mode ("zalo.exe",
// "chrome.exe|Shopee"); empty when the mode is the user's own choice.
std::u16string ruleDecidingMode();

}  // namespace quillmar
