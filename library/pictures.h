// Pictures of templates: any picture the system decodes becomes PNG before it
// enters the library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "library/picture_shrink.h"
#include "library/template_model.h"

namespace quillmar {

inline constexpr uint64_t maxPictureFileBytes = 25'000'000;
inline constexpr uint64_t maxPicturePixels = 16'000'000;

// Asked with the upright size of a picture that shrinkOffer offers to shrink;
// true shrinks it. Without a question nothing is shrunk.
using ShrinkQuestion = std::function<bool(PixelSize upright)>;

// Decodes a picture file held in memory (PNG, JPEG, BMP, TIFF, ...), turns it
// upright by its EXIF orientation and returns it as PNG at that size, or with
// its long side at kShrunkLongSide when `ask` says so (then up to
// kMaxShrinkSourcePixels decode). Raises "Khong doc duoc anh", the
// 16-megapixel message (undecodable, a zero side, or more than 16,000,000
// pixels kept) or an error of the PNG encoder.
std::vector<uint8_t> decodePictureToPng(std::span<const uint8_t> bytes,
                                        const ShrinkQuestion& ask = {});

// Whether decodePictureToPng would ask about these bytes: the size from the
// file's header when it has one, else from decoding. False for undecodable
// bytes (their error comes with the conversion).
bool offersShrink(std::span<const uint8_t> bytes);

// ---- The editor's picture operations on its draft snippet (UI thread) ------
// Each changes only the draft; errors are raised for showErrorBox and leave
// the draft as it was.

// Asks for a picture file and stores it in the draft as PNG (clearing the QR
// flag), asking `ask` about a large one. False when the user cancels.
bool attachPicture(Snippet& draft, const ShrinkQuestion& ask);

// The file half of attachPicture: raises "Anh qua 25 MB" for a file above
// 25,000,000 bytes before reading it, "Khong doc duoc anh" when it cannot be
// read, or the errors of decodePictureToPng.
void attachPictureFile(Snippet& draft, const std::filesystem::path& file,
                       const ShrinkQuestion& ask = {});

// Writes the draft's picture to "xem-truoc.png" in the data folder and asks the
// shell to open it. Nothing happens without a picture.
void viewPicture(const Snippet& draft);

// The file half of viewPicture: the path written, empty without a picture.
// Write failures are not reported (the viewer then shows what the file holds).
std::filesystem::path writePreviewFile(const Snippet& draft);

void removePicture(Snippet& draft);

// The editor's status line after a picture operation or a QR flag change.
std::string_view pictureStatusText(const Snippet& draft);  // UTF-8

}  // namespace quillmar
