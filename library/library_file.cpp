#include "library/library_file.h"

#include <algorithm>
#include <atomic>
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

// The length rule of the reader, on a record whose trigger may still lack its ";".
void checkRecordLengths(const SnippetRecord& r) {
  const bool addsSemicolon = !r.trigger.empty() && r.trigger.front() != ';';
  if (r.title.size() > kMaxTitleBytes || r.trigger.size() + addsSemicolon > kMaxTriggerBytes ||
      r.text.size() > kMaxTextBytes) {
    fail("Mau qua dai");
  }
}

// The edit control and the clipboard end a text at its first NUL, so a text
// holding one could never be shown or pasted whole. It has no visible form:
// dropping it keeps every character the user can see, and only shortens.
void dropNulCharacters(std::string& text) { std::erase(text, '\0'); }

// Decoded size of a picture, with the reader's messages.
std::size_t checkedPictureBytes(const std::string& extension, const std::string& data) {
  if (!isPictureExtension(extension)) fail("Dinh dang anh khong ho tro");
  const std::size_t size = base64Decode(data).size();
  if (size == 0) fail("Anh rong");
  return size;
}

// Builds the JSON tree of a library file without what the reader never looks
// at: values under keys it ignores, the contents of containers standing where
// it needs a string, number or boolean (it only reports their type), and
// snippets and picture entries past the 5001st (it only reports that there
// are too many). A file of small ignored values would otherwise cost about 32
// times its size. Every file gets the same document or the same message as
// from the whole tree.
class TrimmingSax {
 public:
  // Of a flat picture table: 5001 pairs, one more than a file can use, so the
  // reader still sees a table that is too long. A hostile table of millions
  // of pairs would otherwise cost about 17 times its size.
  static constexpr std::size_t kKeptImageElements = 2 * (kMaxSnippets + 1);

  explicit TrimmingSax(json& result) : dom_(result) {}

  bool null() { return !keep() || dom_.null(); }
  bool boolean(bool v) { return !keep() || dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return !keep() || dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return !keep() || dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const std::string& s) {
    return !keep() || dom_.number_float(v, s);
  }
  bool string(std::string& v) { return !keep() || dom_.string(v); }
  bool binary(json::binary_t& v) { return !keep() || dom_.binary(v); }

  bool start_object(std::size_t n) { return open(true, n); }
  bool start_array(std::size_t n) { return open(false, n); }
  bool end_object() { return close() ? dom_.end_object() : true; }
  bool end_array() {
    if (skipDepth_ > 0) {
      --skipDepth_;
      return true;
    }
    const Level level = levels_.back();
    levels_.pop_back();
    // A cut picture table keeps the parity of its length, which decides
    // between the reader's two messages for it.
    if (level.kind == Kind::imageArray && level.elements > kKeptImageElements &&
        level.elements % 2 != 0 && !dom_.null()) {
      return false;
    }
    return dom_.end_array();
  }

  bool key(std::string& k) {
    if (skipDepth_ > 0) return true;
    const Kind parent = levels_.back().kind;
    pendingKey_ = kindForKey(parent, k);
    // Picture table as an object: the first 5001 distinct ids are kept (a
    // repeated id replaces its value, as in the whole tree), the rest only
    // add to a table the reader refuses anyway.
    if (parent == Kind::imageObject && !imageIds_.contains(k)) {
      if (imageIds_.size() > kMaxSnippets)
        pendingKey_ = Kind::skip;
      else
        imageIds_.insert(k);
    }
    return pendingKey_ == Kind::skip || dom_.key(k);
  }

  [[noreturn]] bool parse_error(std::size_t, const std::string&,
                                const nlohmann::detail::exception& ex) {
    throw ex;  // exactly what the whole-tree parse raises
  }

 private:
  // What the reader does with a container at a place, or with a member's value.
  enum class Kind : std::uint8_t {
    root,
    snippets,
    snippet,
    imageArray,
    imageObject,
    imageEntry,
    profile,
    scalar,  // a string, number or boolean is read here: a container keeps only its type
    skip,    // never read
  };
  struct Level {
    Kind kind;
    bool object;
    std::size_t elements = 0;
  };

  static Kind kindForKey(Kind parent, const std::string& k) {
    switch (parent) {
      case Kind::root:
        if (k == "snippets") return Kind::snippets;
        if (k == "images") return Kind::imageArray;  // or imageObject, by the container
        if (k == "qrProfile") return Kind::profile;
        return k == "version" ? Kind::scalar : Kind::skip;
      case Kind::snippet:
        return k == "id" || k == "title" || k == "trigger" || k == "text" || k == "dynamicQR" ||
                       k == "quickReply" || k == "hotkeySlot" || k == "imageFilename"
                   ? Kind::scalar
                   : Kind::skip;
      case Kind::imageObject:
        return Kind::imageEntry;
      case Kind::imageEntry:
        return k == "fileExtension" || k == "data" ? Kind::scalar : Kind::skip;
      case Kind::profile:
        return k == "bankID" || k == "accountNumber" || k == "accountName" || k == "amount" ||
                       k == "defaultMemo" || k == "randomMemo"
                   ? Kind::scalar
                   : Kind::skip;
      default:
        return Kind::skip;
    }
  }

  // The kind of the next value in the current container; counts array elements.
  Kind nextKind() {
    if (levels_.empty()) return Kind::root;
    Level& parent = levels_.back();
    if (parent.object) return pendingKey_;
    const std::size_t index = parent.elements++;
    switch (parent.kind) {
      case Kind::snippets:
        lastKind_ = index <= kMaxSnippets ? Kind::snippet : Kind::skip;
        break;
      case Kind::imageArray:
        lastKind_ = index >= kKeptImageElements ? Kind::skip
                    : index % 2 == 0            ? Kind::scalar
                                                : Kind::imageEntry;
        break;
      default:
        lastKind_ = Kind::skip;
        break;  // contents of a container read only for its type
    }
    return lastKind_;
  }

  bool keep() {
    if (skipDepth_ > 0) return false;
    return nextKind() != Kind::skip;
  }

  bool open(bool object, std::size_t n) {
    if (skipDepth_ > 0 || nextKind() == Kind::skip) {
      ++skipDepth_;
      return true;
    }
    Kind kind = levels_.empty() ? Kind::root : levels_.back().object ? pendingKey_ : lastKind_;
    if (kind == Kind::imageArray && object) kind = Kind::imageObject;
    if (kind == Kind::imageObject) imageIds_.clear();  // a repeated "images" key replaces it
    const bool wantsArray = kind == Kind::snippets || kind == Kind::imageArray;
    const bool wantsObject = kind == Kind::root || kind == Kind::snippet ||
                             kind == Kind::imageObject || kind == Kind::imageEntry ||
                             kind == Kind::profile;
    if (object ? !wantsObject : !wantsArray) kind = Kind::scalar;  // only its type is reported
    levels_.push_back({kind, object});
    return object ? dom_.start_object(n) : dom_.start_array(n);
  }

  // False when the container was skipped.
  bool close() {
    if (skipDepth_ > 0) {
      --skipDepth_;
      return false;
    }
    levels_.pop_back();
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<Level> levels_;
  Kind pendingKey_ = Kind::skip;              // kind of the value after the last key
  Kind lastKind_ = Kind::skip;                // kind of the last array element counted
  std::size_t skipDepth_ = 0;                 // > 0 inside a skipped container
  std::unordered_set<std::string> imageIds_;  // ids kept in the picture table object
};

void removeQuietly(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

std::mutex pathMutex;
std::filesystem::path libraryPath;
ReplaceFileFn replaceFile = replaceFileAtomically;

}  // namespace

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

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
    // Each entry needs a template of its own: a longer table can only end in
    // this message, and the file reader stops building it there.
    if (images.size() / 2 > kMaxSnippets) fail("Anh khong thuoc mau nao");
    for (std::size_t i = 0; i < images.size(); i += 2) {
      std::string id = images[i].get<std::string>();
      if (!pending.emplace(std::move(id), &images[i + 1]).second) fail("Trung anh");
    }
  } else if (images.is_object()) {
    if (images.size() > kMaxSnippets) fail("Anh khong thuoc mau nao");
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
    checkRecordLengths(record);
    dropNulCharacters(record.title);
    dropNulCharacters(record.trigger);
    dropNulCharacters(record.text);
    if (!record.trigger.empty() && record.trigger.front() != ';') record.trigger.insert(0, 1, ';');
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
      pictureBytes += checkedPictureBytes(record.fileExtension, record.imageData);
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

void checkDocumentForWriting(const LibraryDocument& document) {
  if (document.snippets.size() > kMaxSnippets) fail("Ban sao luu khong duoc ho tro");
  std::unordered_set<std::string> seenIds;
  for (const SnippetRecord& r : document.snippets) {
    if (!isUuidText(r.id) || !seenIds.insert(asciiLower(r.id)).second) {
      fail("Ma mau khong hop le");
    }
    checkRecordLengths(r);
    if (r.hotkeySlot < 0 || r.hotkeySlot > 9) fail("Phim tat khong hop le");
    // Pictures above 150 MB in all need more than 200 MB of Base64: the reader
    // refuses such a file by its size first, and so does writeJsonAtomically.
    if (!r.imageData.empty()) checkedPictureBytes(r.fileExtension, r.imageData);
  }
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

void writeJsonAtomically(const std::filesystem::path& path, const json& value,
                         const WrittenFileCheck& check) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  const std::string text = value.dump(2, ' ', false, json::error_handler_t::strict);
  if (text.size() > kMaxFileBytes) fail("Du lieu qua 200 MB");
  if (!writeFileDurably(temporary, text)) fail("Khong ghi duoc file");
  // From here the temporary file is ours: every failure removes it, or each
  // failed save on a full disk would keep one more.
  bool accepted = true;
  if (check) {
    try {
      check(temporary);
    } catch (const std::exception&) {
      accepted = false;
    }
  }
  if (!accepted) {
    removeQuietly(temporary);
    fail("Khong ghi duoc file");
  }
  if (!replaceFile(temporary, path)) {
    removeQuietly(temporary);
    fail("Khong luu duoc file");
  }
}

namespace {

std::uint64_t fnv(std::string_view bytes, std::uint64_t h) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}
constexpr std::uint64_t kFnvStart = 1469598103934665603ull;

// Pieces of the file gathered into blocks for the sink, counted and hashed as
// they pass, so that the read-back can tell the file on the disk is these bytes.
struct LibraryOut {
  static constexpr std::size_t kBlock = 1 << 16;
  const ByteSink& sink;
  std::string block;
  std::size_t size = 0;
  std::uint64_t hash = kFnvStart;
  bool ok = true;

  void put(std::string_view piece) {
    size += piece.size();
    if (size > kMaxFileBytes) fail("Du lieu qua 200 MB");
    hash = fnv(piece, hash);
    if (block.size() + piece.size() > kBlock) flush();
    if (piece.size() >= kBlock)
      ok = ok && sink(piece);
    else
      block += piece;
  }
  void flush() {
    if (!block.empty()) ok = ok && sink(block);
    block.clear();
  }
  // As the JSON library writes a string: a picture's Base64 needs no escapes
  // and is not copied.
  void string(const std::string& s) {
    const bool plain = std::all_of(
        s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
    if (!plain) return put(json(s).dump(-1, ' ', false, json::error_handler_t::strict));
    put("\"");
    put(s);
    put("\"");
  }
  void boolean(bool b) { put(b ? "true" : "false"); }
};

// buildLibraryJson(document).dump(2) byte for byte (keys in the JSON library's
// order), without the tree or the text in memory.
void streamLibraryJson(LibraryOut& o, const LibraryDocument& document, double createdAt) {
  o.put("{\n  \"createdAt\": ");
  o.put(json(createdAt).dump());
  o.put(",\n  \"images\": ");
  bool any = false;
  for (const SnippetRecord& r : document.snippets) {
    if (r.imageData.empty()) continue;
    o.put(any ? ",\n    " : "[\n    ");
    any = true;
    o.string(r.id);
    o.put(",\n    {\n      \"data\": ");
    o.string(r.imageData);
    o.put(",\n      \"fileExtension\": ");
    o.string(r.fileExtension);
    o.put("\n    }");
  }
  o.put(any ? "\n  ]" : "[]");
  const QrProfile& qr = document.qrProfile;
  o.put(",\n  \"qrProfile\": {\n    \"accountName\": ");
  o.string(qr.accountName);
  o.put(",\n    \"accountNumber\": ");
  o.string(qr.accountNumber);
  o.put(",\n    \"amount\": ");
  o.string(qr.amount);
  o.put(",\n    \"bankID\": ");
  o.string(qr.bankID);
  o.put(",\n    \"defaultMemo\": ");
  o.string(qr.defaultMemo);
  o.put(",\n    \"randomMemo\": ");
  o.boolean(qr.randomMemo);
  o.put("\n  },\n  \"snippets\": ");
  any = false;
  for (const SnippetRecord& r : document.snippets) {
    o.put(any ? ",\n    {\n      \"dynamicQR\": " : "[\n    {\n      \"dynamicQR\": ");
    any = true;
    o.boolean(r.dynamicQR);
    if (r.hotkeySlot != 0) {
      o.put(",\n      \"hotkeySlot\": ");
      o.put(std::to_string(r.hotkeySlot));
    }
    o.put(",\n      \"id\": ");
    o.string(r.id);
    if (!r.imageData.empty()) {
      o.put(",\n      \"imageFilename\": ");
      o.string(r.id + "." + r.fileExtension);
    }
    o.put(",\n      \"quickReply\": ");
    o.boolean(r.quickReply);
    o.put(",\n      \"text\": ");
    o.string(r.text);
    o.put(",\n      \"title\": ");
    o.string(r.title);
    o.put(",\n      \"trigger\": ");
    o.string(r.trigger);
    o.put("\n    }");
  }
  o.put(any ? "\n  ]" : "[]");
  o.put(",\n  \"version\": 1\n}");
}

// The file holds exactly `size` bytes with this hash.
bool holdsBytes(const std::filesystem::path& file, std::size_t size, std::uint64_t hash) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::uint64_t h = kFnvStart;
  std::size_t read = 0;
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    const auto n = static_cast<std::size_t>(in.gcount());
    read += n;
    if (read > size) return false;
    h = fnv({buf, n}, h);
  }
  return !in.bad() && read == size && h == hash;
}

}  // namespace

void writeLibraryDocument(const std::filesystem::path& path, const LibraryDocument& document,
                          ReadBack readBack) {
  checkDocumentForWriting(document);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  const double createdAt = secondsSince2001();
  std::size_t size = 0;
  std::uint64_t hash = 0;
  const bool written = writeFileDurablyFrom(temporary, [&](const ByteSink& sink) {
    LibraryOut out{sink, {}};
    streamLibraryJson(out, document, createdAt);
    out.flush();
    size = out.size;
    hash = out.hash;
    return out.ok;
  });
  if (!written) fail("Khong ghi duoc file");
  // The read-back: the file on the disk must be the bytes written, which the
  // writer's tests read back as the document.
  if (readBack == ReadBack::yes && !holdsBytes(temporary, size, hash)) {
    removeQuietly(temporary);
    fail("Khong ghi duoc file");
  }
  if (!replaceFile(temporary, path)) {
    removeQuietly(temporary);
    fail("Khong luu duoc file");
  }
}

json parseLibraryText(std::string_view text) {
  json result;
  TrimmingSax sax(result);
  json::sax_parse(text, &sax, json::input_format_t::json, true, false);
  return result;
}

json readJsonFile(const std::filesystem::path& path) {
  if (std::filesystem::file_size(path) > kMaxFileBytes) fail("File qua 200 MB");
  std::ifstream in(path, std::ios::binary);
  json result;
  TrimmingSax sax(result);
  json::sax_parse(in, &sax, json::input_format_t::json, true, false);
  return result;
}

void setLibraryFilePath(std::filesystem::path path) {
  std::lock_guard lock(pathMutex);
  libraryPath = std::move(path);
}

std::filesystem::path libraryFilePath() {
  std::lock_guard lock(pathMutex);
  return libraryPath;
}

namespace {
std::atomic<void (*)()> librarySaved{nullptr};
}  // namespace

void setLibrarySavedHook(void (*hook)()) { librarySaved.store(hook); }

void saveLibrary(const std::vector<Snippet>& snippets, const QrProfile& profile) {
  // No read-back here: this runs on every edit, and the reader's own checks
  // (checkDocumentForWriting) already ran on this very document.
  writeLibraryDocument(libraryFilePath(), toDocument(snippets, profile), ReadBack::no);
  if (void (*hook)() = librarySaved.load()) hook();
}

void loadLibrary() {
  const LibraryDocument document = parseLibraryDocument(readJsonFile(libraryFilePath()));
  std::vector<Snippet> snippets = fromDocument(document);
  setLiveLibrary(std::move(snippets), document.qrProfile);
}

ReplaceFileFn setReplaceFileForTesting(ReplaceFileFn replace) {
  return std::exchange(replaceFile, replace);
}

}  // namespace quillmar
