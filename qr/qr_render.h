// Transfer QR pictures: a bank account becomes a PNG of its VietQR code, made
// on the machine. UI thread only (the random memo advances the wish bag).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

inline constexpr int qrModulePixels = 8;
inline constexpr int qrQuietZonePixels = 32;

// `profile` is the caller's working copy: on return it holds the resolved bank
// fields (an alias becomes its BIN). Chooses the memo, builds the payload and
// returns the PNG. Raises the validation messages of the bank and payload
// code unchanged, or the PNG encoder's errors.
std::vector<uint8_t> makeQrPng(QrProfile& profile);

// The drawing half: payload text -> QR symbol at level MEDIUM (qrcodegen's
// automatic version, mask and level boost) -> PNG of (n * 8 + 64) pixels per
// side in 32bppRGB, black 8 x 8 modules on white with a 32-pixel quiet zone.
std::vector<uint8_t> qrPngFromPayload(std::string_view payload);

}  // namespace quillmar
