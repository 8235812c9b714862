#include "library/library_file.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "library/atomic_replace.h"
#include "library/base64.h"

namespace quillmar {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxTitleBytes = 2000;
constexpr std::size_t kMaxTriggerBytes = 256;
constexpr std::size_t kMaxTextBytes = 1'000'000;

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 8-4-4-4-12 hexadecimal digits joined by hyphens, nothing else.
bool isUuidText(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? id[i] != '-' : !isHex(id[i])) return false;
  }
  return true;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Absent or null: the default. Present with another type: the JSON library's
// type error 302. A non-object holder has no members.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string optionalString(const json& object, const char* key) {
  const json* value = member(object, key);
  return value ? value->get<std::string>() : std::string();
}

bool optionalBool(const json& object, const char* key, bool fallback) {
  const json* value = member(object, key);
  return value ? value->get<bool>() : fallback;
}

// The JSON library would convert with a plain cast, which wraps large integers
// (4294967297 -> 1) and is undefined for large floats: range-check first.
std::int32_t readHotkeySlot(const json& snippet) {
  const json* value = member(snippet, "hotkeySlot");
  if (value == nullptr) return 0;
  std::int64_t slot;
  if (value->is_number_unsigned()) {
    const auto u = value->get<std::uint64_t>();
    slot = u > 9 ? 10 : static_cast<std::int64_t>(u);
  } else if (value->is_number_integer()) {
    slot = value->get<std::int64_t>();
  } else if (value->is_number_float()) {
    const double d = value->get<double>();
    slot = (d > -1.0 && d < 10.0) ? static_cast<std::int64_t>(d) : 10;  // truncation toward zero
  } else {
    slot = value->get<std::int32_t>();  // booleans count as 0 or 1; others raise 302
  }
  if (slot < 0 || slot > 9) fail("Phim tat khong hop le");
  return static_cast<std::int32_t>(slot);
}

bool isPictureExtension(std::string_view ext) {
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp" || ext == "tiff" ||
         ext == "heic";
}

double secondsSince2001() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return static_cast<double>(ns) / 1'000'000'000.0 - 978'307'200.0;
}

std::mutex pathMutex;
std::filesystem::path libraryPath;
ReplaceFileFn replaceFile = replaceFileAtomically;

}  // namespace

LibraryDocument parseLibraryDocument(const json& value) {
  if (value.at("version") != 1) fail("Ban sao luu khong duoc ho tro");
  const json& snippets = value.at("snippets");
  if (!snippets.is_array() || snippets.size() > kMaxSnippets) fail("Ban sao luu khong duoc ho tro");

  LibraryDocument document;

  // Pictures waiting for their snippet, by id exactly as written.
  std::unordered_map<std::string, const json*> pending;
  const json& images = value.at("images");
  if (images.is_array()) {
    if (images.size() % 2 != 0) fail("Du lieu anh bi loi");
    for (std::size_t i = 0; i < images.size(); i += 2) {
      std::string id = images[i].get<std::string>();
      if (!pending.emplace(std::move(id), &images[i + 1]).second) fail("Trung anh");
    }
  } else if (images.is_object()) {
    for (const auto& [id, entry] : images.items()) pending.emplace(id, &entry);
  } else {
    fail("Du lieu anh bi loi");
  }

  std::unordered_set<std::string> seenIds;
  std::size_t pictureBytes = 0;
  document.snippets.reserve(snippets.size());
  for (const json& element : snippets) {
    SnippetRecord record;
    record.id = element.at("id").get<std::string>();
    if (!isUuidText(record.id) || !seenIds.insert(asciiLower(record.id)).second) {
      fail("Ma mau khong hop le");
    }
    record.title = optionalString(element, "title");
    record.trigger = optionalString(element, "trigger");
    record.text = optionalString(element, "text");
    if (!record.trigger.empty() && record.trigger.front() != ';') record.trigger.insert(0, 1, ';');
    if (record.title.size() > kMaxTitleBytes || record.trigger.size() > kMaxTriggerBytes ||
        record.text.size() > kMaxTextBytes) {
      fail("Mau qua dai");
    }
    record.dynamicQR = optionalBool(element, "dynamicQR", false);
    record.quickReply = optionalBool(element, "quickReply", false);
    record.hotkeySlot = readHotkeySlot(element);

    const auto picture = pending.find(record.id);
    const bool found = picture != pending.end();
    const bool marked = member(element, "imageFilename") != nullptr;
    if (found != marked) fail("Thieu anh cua mau");
    if (found) {
      const json& entry = *picture->second;
      record.fileExtension = optionalString(entry, "fileExtension");
      if (!isPictureExtension(record.fileExtension)) fail("Dinh dang anh khong ho tro");
      record.imageData = optionalString(entry, "data");
      const std::size_t size = base64Decode(record.imageData).size();
      if (size == 0) fail("Anh rong");
      pictureBytes += size;
      if (pictureBytes > kMaxAllPictureBytes) fail("Tong anh qua lon");
      pending.erase(picture);
    }
    document.snippets.push_back(std::move(record));
  }
  if (!pending.empty()) fail("Anh khong thuoc mau nao");

  const json& profile = value.at("qrProfile");
  QrProfile& qr = document.qrProfile;
  qr.bankID = optionalString(profile, "bankID");
  qr.accountNumber = optionalString(profile, "accountNumber");
  qr.accountName = optionalString(profile, "accountName");
  qr.amount = optionalString(profile, "amount");
  qr.defaultMemo = optionalString(profile, "defaultMemo");
  qr.randomMemo = optionalBool(profile, "randomMemo", true);
  return document;
}

json buildLibraryJson(const LibraryDocument& document) {
  json snippets = json::array();
  json images = json::array();
  for (const SnippetRecord& r : document.snippets) {
    json s = {{"id", r.id},     {"title", r.title},         {"trigger", r.trigger},
              {"text", r.text}, {"dynamicQR", r.dynamicQR}, {"quickReply", r.quickReply}};
    if (r.hotkeySlot != 0) s["hotkeySlot"] = r.hotkeySlot;
    if (!r.imageData.empty()) {
      s["imageFilename"] = r.id + "." + r.fileExtension;
      images.push_back(r.id);
      images.push_back({{"fileExtension", r.fileExtension}, {"data", r.imageData}});
    }
    snippets.push_back(std::move(s));
  }
  const QrProfile& qr = document.qrProfile;
  return {{"version", 1},
          {"createdAt", secondsSince2001()},
          {"snippets", std::move(snippets)},
          {"images", std::move(images)},
          {"qrProfile",
           {{"bankID", qr.bankID},
            {"accountNumber", qr.accountNumber},
            {"accountName", qr.accountName},
            {"amount", qr.amount},
            {"defaultMemo", qr.defaultMemo},
            {"randomMemo", qr.randomMemo}}}};
}

void writeJsonAtomically(const std::filesystem::path& path, const json& value) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  const std::string text = value.dump(2, ' ', false, json::error_handler_t::strict);
  if (text.size() > kMaxFileBytes) fail("Du lieu qua 200 MB");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) fail("Khong ghi duoc file");
    out.close();
    if (!out) fail("Khong ghi duoc file");  // a failed close can lose buffered data
  }
  if (!replaceFile(temporary, path)) fail("Khong luu duoc file");
}

json readJsonFile(const std::filesystem::path& path) {
  if (std::filesystem::file_size(path) > kMaxFileBytes) fail("File qua 200 MB");
  std::ifstream in(path, std::ios::binary);
  return json::parse(in, nullptr, true, false);
}

void setLibraryFilePath(std::filesystem::path path) {
  std::lock_guard lock(pathMutex);
  libraryPath = std::move(path);
}

std::filesystem::path libraryFilePath() {
  std::lock_guard lock(pathMutex);
  return libraryPath;
}

void saveLibrary(const std::vector<Snippet>& snippets, const QrProfile& profile) {
  writeJsonAtomically(libraryFilePath(), buildLibraryJson(toDocument(snippets, profile)));
}

void loadLibrary() {
  const LibraryDocument document = parseLibraryDocument(readJsonFile(libraryFilePath()));
  std::vector<Snippet> snippets = fromDocument(document);
  std::lock_guard lock(libraryMutex);
  liveLibrary.snippets = std::move(snippets);
  liveLibrary.profile = document.qrProfile;
}

ReplaceFileFn setReplaceFileForTesting(ReplaceFileFn replace) {
  return std::exchange(replaceFile, replace);
}

}  // namespace quillmar
