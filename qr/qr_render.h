// Transfer QR pictures: a bank account becomes a PNG of its VietQR code, made
// on the machine. UI thread only (the random memo advances the wish bag).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/template_model.h"
#include "qr/order_code.h"

namespace quillmar {

inline constexpr int qrModulePixels = 8;
inline constexpr int qrQuietZonePixels = 32;

// `profile` is the caller's working copy: on return it holds the resolved bank
// fields (an alias becomes its BIN). Chooses the memo, builds the payload and
// returns the PNG. Raises the validation messages of the bank and payload
// code unchanged, or the PNG encoder's errors.
std::vector<uint8_t> makeQrPng(QrProfile& profile);

// An order's code: the order's amount and memo in place of the account's (the
// account's memo mode when the order has no code). When the code carries an
// amount, the caption of orderCaption is written under it. `memo` gets the
// memo the code carries. Raises as makeQrPng.
std::vector<uint8_t> makeOrderQrPng(QrProfile& account, const Order& order, std::string& memo);

// The drawing half: payload text -> QR symbol at level MEDIUM (qrcodegen's
// automatic version, mask and level boost) -> PNG of (n * 8 + 64) pixels per
// side in 32bppRGB, black 8 x 8 modules on white with a 32-pixel quiet zone.
// Caption lines make the picture taller: they are written under the code,
// centred, with the system's text drawing, at sizes that stay readable when a
// chat shows the picture at half size.
std::vector<uint8_t> qrPngFromPayload(std::string_view payload,
                                      const std::vector<CaptionLine>& caption = {});

}  // namespace quillmar
