/*
 * Asks the Text Services Framework for the active keyboard profile and stores the verdict as 0 or
 * 1 in a shared atomic.
 */
#include "input/text_service.h"

#include <windows.h>

#include <msctf.h>

#include "base/owners_win.h"
#include "input/other_input_methods.h"
#include "state/shared_state.h"

namespace quillmar {

bool vietnameseTextServiceActive() noexcept {
  ComPtr<ITfInputProcessorProfileMgr> profiles;
  if (FAILED(CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ITfInputProcessorProfileMgr, profiles.putVoid())) ||
      !profiles) {
    return false;
  }
  TF_INPUTPROCESSORPROFILE profile{};
  // Compared with S_OK exactly: another success code such as S_FALSE would leave the zeroed
  // profile to be judged as an answer.
  if (profiles->GetActiveProfile(GUID_TFCAT_TIP_KEYBOARD, &profile) != S_OK) return false;
  return isVietnameseTextService(profile.dwProfileType, profile.langid,
                                 static_cast<uint64_t>(reinterpret_cast<uintptr_t>(profile.hkl)));
}

void refreshVietnameseTextService() noexcept {
  // Relaxed is enough because the flag stands alone and orders no other data.
  vietnameseTextService.store(vietnameseTextServiceActive() ? 1 : 0, std::memory_order_relaxed);
}

}  // namespace quillmar
