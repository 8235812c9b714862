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

// Needs no more than the first 8 bytes, the length of the PNG signature, which is why the loader
// can test a short head before reading the rest. Input shorter than a signature does not match it,
// and empty input gives an empty result.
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

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// CON, NUL, COM1, LPT1 and the like name a device in any folder and with any
// extension ("nul.png").
bool isDeviceName(std::string_view part) {
  // Cut at the first dot, not the last: "nul.tar.gz" becomes "nul". Spaces left before the dot go
  // next, so "con .txt" is still caught as "con".
  part = part.substr(0, part.find('.'));
  while (part.ends_with(' ')) part.remove_suffix(1);
  const std::string name = asciiLower(part);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"}) {
    if (name == device) return true;
  }
  if (name.size() >= 4 && (name.starts_with("com") || name.starts_with("lpt"))) {
    // What follows the three letters must be exactly one digit or superscript: "com1" is a device,
    // while "com10" and "command" are ordinary names. The superscripts take two bytes each in
    // UTF-8, hence the string comparison.
    const std::string_view digit = std::string_view(name).substr(3);
    if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return true;
    if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;  // ¹ ² ³
  }
  return false;
}

}  // namespace

bool isLocalPicturePath(std::string_view path) {
  if (path.empty()) return false;
  // \\server, //server, \\?\, \\.\ and the NT namespace \??\.
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return false;
  if (path.find_first_of("?*<>|\"") != std::string_view::npos) return false;
  for (std::size_t colon = path.find(':'); colon != std::string_view::npos;
       colon = path.find(':', colon + 1)) {
    // Only "X:\" starts a drive path; any other colon is a stream or a
    // drive's own current folder.
    const bool drive =
        colon == 1 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    // "C:\a.png" passes. "C:a.png" fails for want of a separator, and "a.png:x" fails because its
    // colon is not at index 1.
    if (!drive || path.size() < 3 || !isSeparator(path[2])) return false;
  }
  std::size_t start = 0;
  // Each folder name is tested as well as the last part, so "nul/a.png" is refused. Running up to
  // the size itself only adds an empty part after a trailing separator, and the step past the end
  // stops the loop.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    if (isDeviceName(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

PictureLoader pictureLoaderBeside(const std::filesystem::path& folder) {
  PictureLoader loader;
  loader.find = [folder](std::string_view written) -> std::optional<PictureFile> {
    // The text is judged before any file system call, since merely looking up a refused path could
    // already reach another host or a device.
    if (!isLocalPicturePath(written)) return std::nullopt;
    std::error_code error;
    const std::u16string wide = utf8ToUtf16(written);
    if (wide.empty()) return std::nullopt;
    // Joining with an absolute path drops the folder, so one expression serves both kinds of name.
    const std::filesystem::path named = folder / std::filesystem::path(wide);
    // Resolving links and dots gives two spellings of one file the same key, which sharing depends
    // on. If that fails, the path is only made absolute and tidied as text.
    std::filesystem::path file = std::filesystem::canonical(named, error);
    if (error) file = std::filesystem::absolute(named, error).lexically_normal();
    if (error || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > kMaxPictureBytes) return std::nullopt;
    const std::u16string key = file.u16string();
    return PictureFile{utf16ToUtf8(key), static_cast<std::size_t>(size)};
  };
  loader.read = [](const PictureFile& picture) -> std::optional<std::vector<std::uint8_t>> {
    std::ifstream in(std::filesystem::path(utf8ToUtf16(picture.key)), std::ios::binary);
    // Sized from what the lookup found: a file that has shrunk since then fails a read below, and
    // bytes added since are ignored.
    std::vector<std::uint8_t> bytes(picture.bytes);
    // The signature first: a file that is no picture is never read further.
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
  return loader;
}

}  // namespace quillmar
