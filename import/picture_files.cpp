// The picture files entries name: recognised by their signature, read from
// beside the imported file.
#include <algorithm>
#include <fstream>
#include <initializer_list>

#include "import/entry_collector.h"
#include "import/tool_import.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/text_encoding.h"

namespace quillmar {

namespace import_detail {

// Decides from the leading bytes whether a named file is a picture, and loads it whole only if it
// is. The loader works from cheap checks to costly ones: the written path, the file's type and
// size, its first bytes, then the rest. Each failed step gives nullopt, so the caller learns that
// there is no picture but not why.
std::string_view pictureExtension(std::span<const std::uint8_t> b) {
  auto starts = [&](std::initializer_list<std::uint8_t> sig) {
    return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts({0xFF, 0xD8, 0xFF})) return "jpg";
  if (starts({'B', 'M'})) return "bmp";
  if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'}))
    return "gif";
  if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A})) return "tiff";
  return {};
}

}  // namespace import_detail

namespace {

// A Windows path that names another machine or a device.
bool namesAnotherHost(std::string_view path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

}  // namespace

PictureLoader pictureLoaderBeside(const std::filesystem::path& folder) {
  // `folder` is captured by value, so the loader may outlive the argument it was made from.
  return [folder](std::string_view written) -> std::optional<std::vector<std::uint8_t>> {
    if (namesAnotherHost(written)) return std::nullopt;
    std::error_code error;
    const std::u16string wide = utf8ToUtf16(written);
    if (wide.empty()) return std::nullopt;
    // An absolute `wide` replaces `folder` in this join; a relative one is appended to it.
    const std::filesystem::path path = folder / std::filesystem::path(wide);
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Also bounds the buffer allocated below, which takes its length from this size.
    if (error || size == 0 || size > kMaxPictureBytes) return std::nullopt;
    // The signature first: a file that is no picture is never read further.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Eight bytes cover the longest signature, PNG's; a 5-byte file is tested on its 5 bytes.
    const std::size_t head = std::min<std::size_t>(bytes.size(), 8);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(head)) ||
        import_detail::pictureExtension(std::span(bytes).first(head)).empty()) {
      return std::nullopt;
    }
    if (!in.read(reinterpret_cast<char*>(bytes.data() + head),
                 static_cast<std::streamsize>(bytes.size() - head))) {
      return std::nullopt;
    }
    return bytes;
  };
}

}  // namespace quillmar
