/*
 * Keeps per-template use counts in one file in the data folder, read back whole and rewritten
 * whole for each use, with no copy held in memory between calls.
 */
#include "dialogs/template_usage.h"

#include <exception>
#include <filesystem>
#include <string>

#include "library/data_folder.h"
#include "library/settings.h"
#include "ui/controls_win.h"
#include "ui/main_window_services.h"

namespace quillmar {
namespace {

std::filesystem::path usageFile() { return dataFolder() / std::string(kUsageFileName); }

}  // namespace

UsageCounts usageForPicker() {
  if (!currentSettings().countUses) return {};
  try {
    return readUsage(usageFile());
  } catch (const std::exception&) {
    // A failed read looks the same to the caller as counting switched off: empty counts.
    return {};
  }
}

void recordTemplateUse(std::string_view id) {
  if (!currentSettings().countUses || id.empty()) return;
  try {
    UsageCounts counts;
    try {
      counts = readUsage(usageFile());
    } catch (const std::exception&) {
      // A damaged file starts again: it holds only numbers the next pastes rebuild.
    }
    countUse(counts, id);
    writeUsage(usageFile(), counts);
  } catch (const std::exception& error) {
    setStatus(L"Không ghi được số lần dùng mẫu: " + wideFromUtf8(error.what()));
  }
}

bool clearTemplateUsage() {
  try {
    // Doesn't check countUses, so old counts can be cleared while counting is off.
    writeUsage(usageFile(), {});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quillmar
