#include "team/team_round.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "library/atomic_replace.h"
#include "library/base64.h"
#include "library/library_file.h"
#include "library/snippet_id.h"
#include "team/sha256.h"
#include "team/team_merge.h"

namespace quillmar::team {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Own files beyond this count are folded into one snapshot.
constexpr std::size_t kCompactAfterFiles = 8;
// With unreadable files left, the whole folder is read again at most this often.
constexpr std::int64_t kRetryMs = 5 * 60 * 1000;

std::uint64_t fnv(std::string_view s, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A field as the library holds it, for telling what changed here.
std::uint64_t libraryFieldHash(const SnippetRecord& r, int f) {
  switch (f) {
    case title:
      return fnv(r.title);
    case trigger:
      return fnv(r.trigger);
    case text:
      return fnv(r.text);
    case picture:
      return fnv(r.fileExtension, fnv(r.imageData) ^ 0x2e);
    case dynamicQR:
      return r.dynamicQR ? 1 : 2;
    case quickReply:
      return r.quickReply ? 1 : 2;
    default:
      return static_cast<std::uint64_t>(r.hotkeySlot) + 3;
  }
}

std::uint64_t accountHash(const QrProfile& p) {
  std::uint64_t h = fnv(p.bankID);
  for (const std::string* s : {&p.accountNumber, &p.accountName, &p.amount, &p.defaultMemo})
    h = fnv(*s, h ^ 0x1f);
  return h ^ (p.randomMemo ? 1 : 0);
}

bool sameAccount(const QrProfile& a, const QrProfile& b) {
  return a.bankID == b.bankID && a.accountNumber == b.accountNumber &&
         a.accountName == b.accountName;
}

std::string asciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// What this PC last wrote into its library for one template: the stamp of
// each field's value and a hash of it as the library holds it.
using StampArray = std::array<Stamp, kFieldCount>;
const StampArray kNoStamps{};

// One copy of each distinct row of stamps: the templates merged from one
// change share theirs, and 5000 entries do not hold 35000 stamps.
struct StampRows {
  std::map<StampArray, std::shared_ptr<const StampArray>> rows;
  std::shared_ptr<const StampArray> of(const StampArray& row) {
    auto& held = rows[row];
    if (!held) held = std::make_shared<const StampArray>(row);
    return held;
  }
};

struct BaseEntry {
  std::shared_ptr<const StampArray> stamps;  // none: all zero
  std::array<std::uint64_t, kFieldCount> hashes{};
  std::string picture;   // "<sha256>.<ext>" of the picture held, "" for none
  bool derived = false;  // a copy the merge made; it goes when its conflict does
};

const StampArray& stampsOf(const BaseEntry& b) { return b.stamps ? *b.stamps : kNoStamps; }

struct FileSeen {
  std::uint64_t size = 0;
  std::int64_t time = 0;
  bool operator==(const FileSeen&) const = default;
};

struct SyncState {
  std::string device;
  std::string name;
  std::string folder;
  Clock clock;
  std::uint64_t nextSeq = 1;
  std::map<std::string, BaseEntry> base;
  bool accountKnown = false;
  Stamp accountStamp;
  std::uint64_t accountHashValue = 0;
  std::optional<Op> pending;
  std::map<std::string, FileSeen> listing;
  std::map<std::string, Peer> peers;
  std::size_t copies = 0;
  std::size_t skipped = 0;
  std::int64_t lastFullMs = 0;
  StampRows rows;  // of base, not saved
};

std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// One text per template, "<picture>|<derived>|<hashes>|<stamps>": the state
// of 5000 templates is read and written in a few milliseconds.
std::string baseEntryText(const BaseEntry& b) {
  std::string out = b.picture + (b.derived ? "|1|" : "|0|");
  for (int f = 0; f < kFieldCount; ++f) {
    if (f) out += ',';
    out += hex(b.hashes[f]);
  }
  out += '|';
  for (int f = 0; f < kFieldCount; ++f) {
    if (f) out += ',';
    out += stampText(stampsOf(b)[f]);
  }
  return out;
}

std::optional<BaseEntry> parseBaseEntry(std::string_view text, StampRows& rows) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t bar = text.find('|', at);
    parts.push_back(
        text.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  if (parts.size() != 4 || (parts[1] != "0" && parts[1] != "1")) return std::nullopt;
  BaseEntry b;
  StampArray stamps;
  b.picture = parts[0];
  b.derived = parts[1] == "1";
  const auto split = [](std::string_view list, auto each) {
    int f = 0;
    for (std::size_t at = 0; f < kFieldCount; ++f) {
      const std::size_t comma = list.find(',', at);
      const bool last = f == kFieldCount - 1;
      if (last != (comma == std::string_view::npos)) return false;
      if (!each(f, list.substr(at, last ? std::string_view::npos : comma - at))) return false;
      at = comma + 1;
    }
    return true;
  };
  const bool ok = split(parts[2],
                        [&](int f, std::string_view h) {
                          if (h.size() != 16) return false;
                          const auto [end, ec] =
                              std::from_chars(h.data(), h.data() + 16, b.hashes[f], 16);
                          return ec == std::errc() && end == h.data() + 16;
                        }) &&
                  split(parts[3], [&](int f, std::string_view st) {
                    const auto stamp = parseStamp(st);
                    if (!stamp) return false;
                    stamps[f] = *stamp;
                    return true;
                  });
  if (!ok) return std::nullopt;
  b.stamps = rows.of(stamps);
  return b;
}

std::string newDeviceId() {
  std::string id = asciiLower(newSnippetId());
  id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
  return id;
}

// The state is this PC's own file; anything in it that does not read back
// starts the state afresh (everything is then published again, which the
// merge takes as the same changes or as copies, never as a loss).
SyncState loadState(const fs::path& file) {
  SyncState s;
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return s;
    const json j = json::parse(in);
    if (j.at("version").get<int>() != 1) return s;
    s.device = j.at("device").get<std::string>();
    if (!validDeviceId(s.device)) return SyncState{};
    s.name = j.at("name").get<std::string>();
    s.folder = j.at("folder").get<std::string>();
    s.clock.ms = j.at("clock").at(0).get<std::int64_t>();
    s.clock.counter = j.at("clock").at(1).get<std::uint32_t>();
    s.nextSeq = j.at("seq").get<std::uint64_t>();
    for (const auto& [id, e] : j.at("base").items()) {
      auto b = parseBaseEntry(e.get_ref<const std::string&>(), s.rows);
      if (!b) return SyncState{};
      s.base.emplace(id, std::move(*b));
    }
    s.accountKnown = j.at("accountKnown").get<bool>();
    s.accountStamp = parseStamp(j.at("accountStamp").get<std::string>()).value();
    s.accountHashValue = std::stoull(j.at("accountHash").get<std::string>(), nullptr, 16);
    if (const json& p = j.at("pending"); !p.is_null()) {
      Op op;
      op.kind = OpKind::account;
      op.stamp = parseStamp(p.at("s").get<std::string>()).value();
      QrProfile account;
      account.bankID = p.at("bankID").get<std::string>();
      account.accountNumber = p.at("accountNumber").get<std::string>();
      account.accountName = p.at("accountName").get<std::string>();
      op.account = std::make_shared<const QrProfile>(std::move(account));
      s.pending = std::move(op);
    }
    for (const auto& [name, v] : j.at("listing").items())
      s.listing[name] = FileSeen{v.at(0).get<std::uint64_t>(), v.at(1).get<std::int64_t>()};
    for (const auto& [device, v] : j.at("peers").items())
      s.peers[device] = Peer{device, v.at(0).get<std::string>(), v.at(1).get<std::int64_t>()};
    s.copies = j.at("copies").get<std::size_t>();
    s.skipped = j.at("skipped").get<std::size_t>();
    s.lastFullMs = j.at("lastFull").get<std::int64_t>();
  } catch (const std::exception&) {
    return SyncState{};
  }
  return s;
}

// A JSON string as the JSON library writes it.
void putString(const ByteSink& out, std::string& block, const std::string& s) {
  const bool plain = std::all_of(
      s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
  if (plain) {
    block += '"';
    block += s;
    block += '"';
  } else {
    block += json(s).dump(-1, ' ', false, json::error_handler_t::strict);
  }
  if (block.size() >= (1 << 16)) {
    if (!out(block)) throw std::runtime_error("Khong ghi duoc file");
    block.clear();
  }
}

void saveState(const fs::path& file, const SyncState& s) {
  // The templates' entries are written as they are made (5000 of them would
  // take the text and a tree of it twice over); the rest is a small tree.
  const json base = json::object();
  json listing = json::object();
  for (const auto& [name, f] : s.listing) listing[name] = json::array({f.size, f.time});
  json peers = json::object();
  for (const auto& [device, p] : s.peers) peers[device] = json::array({p.name, p.lastSeenMs});
  json pending = nullptr;
  if (s.pending)
    pending = json{{"s", stampText(s.pending->stamp)},
                   {"bankID", accountOf(*s.pending).bankID},
                   {"accountNumber", accountOf(*s.pending).accountNumber},
                   {"accountName", accountOf(*s.pending).accountName}};
  const json j{{"version", 1},
               {"device", s.device},
               {"name", s.name},
               {"folder", s.folder},
               {"clock", json::array({s.clock.ms, s.clock.counter})},
               {"seq", s.nextSeq},
               {"base", std::move(base)},
               {"accountKnown", s.accountKnown},
               {"accountStamp", stampText(s.accountStamp)},
               {"accountHash", hex(s.accountHashValue)},
               {"pending", std::move(pending)},
               {"listing", std::move(listing)},
               {"peers", std::move(peers)},
               {"copies", s.copies},
               {"skipped", s.skipped},
               {"lastFull", s.lastFullMs}};
  const std::string text = j.dump(2, ' ', false, json::error_handler_t::strict);
  const std::string_view marker = "\n  \"base\": {}";
  const std::size_t at = text.find(marker) + marker.size() - 2;
  fs::path temporary = file;
  temporary += ".tmp";
  const bool written = writeFileDurablyFrom(temporary, [&](const ByteSink& out) {
    std::string block = text.substr(0, at);
    if (s.base.empty()) block += "{}";
    bool first = true;
    for (const auto& [id, b] : s.base) {
      block += first ? "{\n    " : ",\n    ";
      first = false;
      putString(out, block, id);
      block += ": ";
      putString(out, block, baseEntryText(b));
    }
    if (!s.base.empty()) block += "\n  }";
    block += std::string_view(text).substr(at + 2);
    return out(block);
  });
  if (!written) throw std::runtime_error("Khong ghi duoc file");
  if (!replaceFileAtomically(temporary, file)) {
    std::error_code ec;
    fs::remove(temporary, ec);
    throw std::runtime_error("Khong luu duoc file");
  }
}

// At most `limit` bytes of a file the folder holds; nullopt if it is larger,
// unreadable or changes size while read. The file is closed on return.
std::optional<std::string> readBounded(const fs::path& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Written beside under a name no reader accepts, then renamed into place.
void writeIntoFolderFrom(const fs::path& folder, const std::string& name,
                         const std::function<bool(const ByteSink&)>& produce) {
  const fs::path tmp = folder / ("." + name + ".tmp");
  if (!writeFileDurablyFrom(tmp, produce) || !replaceFileAtomically(tmp, folder / name)) {
    std::error_code ec;
    fs::remove(tmp, ec);
    throw std::runtime_error("Khong ghi duoc thu muc nhom");
  }
}
void writeIntoFolder(const fs::path& folder, const std::string& name, std::string_view bytes) {
  writeIntoFolderFrom(folder, name, [bytes](const ByteSink& out) { return out(bytes); });
}

std::string publishPicture(const fs::path& folder, const SnippetRecord& r) {
  if (r.imageData.empty()) return {};
  const std::vector<std::uint8_t> bytes = base64Decode(r.imageData);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string hash = sha256Hex(view);
  std::string ext = asciiLower(r.fileExtension);
  if (ext.empty() || ext.size() > 8 || !std::all_of(ext.begin(), ext.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      }))
    ext = "png";
  std::error_code ec;
  if (!fs::exists(folder / pictureFileName(hash), ec))
    writeIntoFolder(folder, pictureFileName(hash), view);
  return hash + "." + ext;
}

// The picture "<sha256>.<ext>" from the folder as the library holds it, only
// if its bytes have that hash.
std::optional<std::pair<std::string, std::string>> loadPicture(const fs::path& folder,
                                                               const std::string& picture) {
  const std::string hash = picture.substr(0, 64);
  const auto bytes = readBounded(folder / pictureFileName(hash), kMaxPictureBytes);
  if (!bytes || bytes->empty() || sha256Hex(*bytes) != hash) return std::nullopt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  return std::pair{base64Encode({data, bytes->size()}), picture.substr(65)};
}

struct Listing {
  std::map<std::string, FileSeen> files;
  std::vector<std::pair<std::string, ChangeFileName>> changeFiles;
};

Listing listFolder(const fs::path& folder, const ReadBudget& budget) {
  Listing out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) throw std::runtime_error("Khong doc duoc thu muc nhom");
  std::size_t looked = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec || ++looked > budget.files) break;
    // Only ASCII names can be ours; others are skipped before any conversion
    // (a name the code page cannot hold would raise).
    const auto native = it->path().filename().native();
    if (native.size() > 80 ||
        std::any_of(native.begin(), native.end(), [](auto c) { return c <= 0x20 || c >= 0x7f; }))
      continue;
    const std::string name(native.begin(), native.end());
    const auto change = parseChangeFileName(name);
    if (!change && !parsePictureFileName(name)) continue;
    std::error_code e2;
    if (!it->is_regular_file(e2) || e2) continue;
    const auto size = it->file_size(e2);
    if (e2) continue;
    const auto time = it->last_write_time(e2);
    if (e2) continue;
    out.files[name] = FileSeen{size, static_cast<std::int64_t>(time.time_since_epoch().count())};
    if (change) out.changeFiles.emplace_back(name, *change);
  }
  return out;
}

}  // namespace

LibraryAccess libraryFileAccess(const fs::path& libraryJson) {
  return LibraryAccess{[libraryJson] {
                         std::error_code ec;
                         if (!fs::exists(libraryJson, ec)) return LibraryDocument{};
                         return parseLibraryDocument(readJsonFile(libraryJson));
                       },
                       [libraryJson](const LibraryDocument&, const LibraryDocument& next) {
                         writeLibraryDocument(libraryJson, next, ReadBack::yes);
                         return true;
                       }};
}

LibraryAccess liveLibraryAccess() {
  auto asked = std::make_shared<LibrarySnapshot>();
  return LibraryAccess{[asked] {
                         *asked = snapshotLibrary();
                         return toDocument(asked->snippets, asked->profile);
                       },
                       [asked](const LibraryDocument&, const LibraryDocument& next) {
                         try {
                           replaceLibraryIfUnchanged(*asked, fromDocument(next), next.qrProfile);
                           return true;
                         } catch (const std::runtime_error& e) {
                           if (std::string_view(e.what()) == kChangedMeanwhileMessage) return false;
                           throw;
                         }
                       }};
}

RoundResult runRound(const RoundOptions& o, const LibraryAccess& library) {
  const ReadBudget budget = readBudget();
  const fs::path stateFile = o.dataDir / kSyncStateFile;
  SyncState s = loadState(stateFile);
  if (s.device.empty()) s.device = newDeviceId();
  const std::string storedName = s.name;
  if (!o.deviceName.empty()) s.name = o.deviceName;
  if (s.name.empty()) s.name = "Máy " + s.device.substr(0, 4);
  const std::u8string folderText = fs::absolute(o.folder).lexically_normal().generic_u8string();
  const std::string folderKey(folderText.begin(), folderText.end());
  if (s.folder != folderKey) {
    // Another folder knows nothing of what this PC published: start over there.
    const SyncState fresh = s;
    s = SyncState{};
    s.device = fresh.device;
    s.name = fresh.name;
    s.clock = fresh.clock;
    s.nextSeq = fresh.nextSeq;
    s.folder = folderKey;
  }
  const bool nameChanged = s.name != storedName || s.folder != folderKey;
  LibraryDocument doc = library.load();

  // 1. What changed here since the last round.
  std::vector<Op> mine;
  std::map<std::string, std::size_t> localIndex;
  for (std::size_t i = 0; i < doc.snippets.size(); ++i)
    localIndex.emplace(asciiLower(doc.snippets[i].id), i);
  std::map<std::string, std::uint8_t> changedHere;
  for (const auto& [id, i] : localIndex) {
    const SnippetRecord& r = doc.snippets[i];
    const auto b = s.base.find(id);
    std::uint8_t mask = 0;
    for (int f = 0; f < kFieldCount; ++f) {
      if (b == s.base.end() || b->second.hashes[f] != libraryFieldHash(r, f)) mask |= 1u << f;
    }
    if (b == s.base.end() && r.text.empty() && r.imageData.empty() && !r.dynamicQR) continue;
    // The first edit of a copy the merge made takes the whole copy over, so it
    // stays as it is here even once its conflict is seen by others.
    if (mask && b != s.base.end() && b->second.derived) mask = (1u << kFieldCount) - 1;
    if (mask) changedHere[id] = mask;
  }
  for (const auto& [id, b] : s.base) {
    if (localIndex.count(id)) continue;
    Op op;
    op.kind = OpKind::remove;
    op.id = id;
    op.prev = stampsOf(b);
    mine.push_back(std::move(op));
  }
  const bool accountChanged = s.accountKnown ? accountHash(doc.qrProfile) != s.accountHashValue
                                             : !(doc.qrProfile == QrProfile{});
  RoundResult result;
  std::size_t published = 0;
  if (!changedHere.empty() || !mine.empty() || accountChanged) {
    const Stamp stamp = tick(s.clock, o.nowMs, s.device);
    for (Op& op : mine) op.stamp = stamp;
    for (const auto& [id, mask] : changedHere) {
      const SnippetRecord& r = doc.snippets[localIndex[id]];
      BaseEntry& b = s.base[id];
      const std::string pic = (mask & (1u << picture)) ? publishPicture(o.folder, r) : b.picture;
      Op op;
      op.id = id;
      op.stamp = stamp;
      op.changed = mask;
      op.values = std::make_shared<const TemplateValues>(valuesOf(r, pic));
      op.deviceName = s.name;
      StampArray stamps = stampsOf(b);
      for (int f = 0; f < kFieldCount; ++f) {
        if (!(mask & (1u << f))) continue;
        op.prev[f] = stamps[f];
        stamps[f] = stamp;
        b.hashes[f] = libraryFieldHash(r, f);
      }
      b.stamps = s.rows.of(stamps);
      b.picture = pic;
      mine.push_back(std::move(op));
    }
    for (const Op& op : mine)
      if (op.kind == OpKind::remove) s.base.erase(op.id);
    if (accountChanged) {
      Op op;
      op.kind = OpKind::account;
      op.stamp = stamp;
      op.prev[0] = s.accountStamp;
      op.account = std::make_shared<const QrProfile>(doc.qrProfile);
      mine.push_back(std::move(op));
      s.accountKnown = true;
      s.accountStamp = stamp;
      s.accountHashValue = accountHash(doc.qrProfile);
      s.pending.reset();
    }
    ChangeFile file{s.device, s.nextSeq, s.name, o.nowMs, false, std::move(mine)};
    writeIntoFolder(o.folder, changeFileName(s.device, s.nextSeq), writeChangeFile(file));
    ++s.nextSeq;
    published = file.ops.size();
  }
  result.published = published;

  // 2. Anything new in the folder?
  Listing listing = listFolder(o.folder, budget);
  const bool retry = s.skipped > 0 && o.nowMs - s.lastFullMs >= kRetryMs;
  if (published == 0 && listing.files == s.listing && !retry && !o.acceptAccount) {
    result.devices = std::max<std::size_t>(1, s.peers.size());
    result.copies = s.copies;
    result.skippedFiles = s.skipped;
    for (const auto& [d, p] : s.peers) result.peers.push_back(p);
    result.account = doc.qrProfile;
    if (s.pending) result.pendingAccount = accountOf(*s.pending);
    result.deviceName = s.name;
    if (nameChanged) saveState(stateFile, s);
    return result;
  }
  result.readFolder = true;

  // 3. Read every change file, within the budgets, each record folded into
  // the merge as it is read. A round that may compact keeps the records too:
  // the snapshot repeats them.
  const bool keepOps =
      std::count_if(listing.changeFiles.begin(), listing.changeFiles.end(), [&](const auto& cf) {
        return cf.second.device == s.device;
      }) >= static_cast<std::ptrdiff_t>(kCompactAfterFiles);
  MergeFold fold;
  std::deque<Op> ops;
  std::size_t opCount = 0;
  std::size_t totalBytes = 0;
  std::size_t skipped = 0;
  std::vector<std::pair<std::string, std::uint64_t>> ownRead;
  std::sort(listing.changeFiles.begin(), listing.changeFiles.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, cf] : listing.changeFiles) {
    const std::uint64_t size = listing.files[name].size;
    if (size > budget.fileBytes || totalBytes + size > budget.totalBytes) {
      ++skipped;
      continue;
    }
    std::ifstream in(o.folder / name, std::ios::binary);
    if (!in) {
      ++skipped;
      continue;
    }
    const std::size_t limit = std::min(budget.fileBytes, budget.totalBytes - totalBytes);
    const std::size_t firstOp = ops.size();
    std::size_t fileOps = 0;
    Clock fileClock;
    std::size_t bytesRead = 0;
    const auto file = readChangeFile(
        in, cf, budget.ops - std::min(budget.ops, opCount), limit,
        [&](Op&& op) {
          seen(fileClock, op.stamp);
          ++fileOps;
          stageOp(fold, op);
          if (keepOps) ops.push_back(std::move(op));
        },
        bytesRead);
    if (!file && bytesRead <= limit) {
      // A refused file still counts whole against the round's bytes.
      char buf[1 << 16];
      while (bytesRead <= limit && (in.read(buf, sizeof buf) || in.gcount() > 0))
        bytesRead += static_cast<std::size_t>(in.gcount());
      if (in.bad()) bytesRead = limit + 1;
    }
    if (bytesRead > limit) {
      dropStaged(fold);
      ops.resize(firstOp);
      ++skipped;
      continue;
    }
    totalBytes += bytesRead;
    if (!file || templatesAfterCommit(fold) > budget.templates) {
      dropStaged(fold);
      ops.resize(firstOp);
      ++skipped;
      continue;
    }
    commitStaged(fold);
    opCount += fileOps;
    seen(s.clock, Stamp{fileClock.ms, fileClock.counter, {}});
    Peer& p = s.peers[file->device];
    p.device = file->device;
    if (file->writtenMs >= p.lastSeenMs || p.name.empty()) {
      p.name = file->deviceName;
      p.lastSeenMs = std::max(p.lastSeenMs, file->writtenMs);
    }
    if (file->device == s.device) ownRead.emplace_back(name, file->seq);
  }
  s.peers[s.device] = Peer{s.device, s.name, o.nowMs};

  // 4. Merge, and 5. carry the result into the library.
  const bool compact = ownRead.size() >= kCompactAfterFiles;
  MergeResult merged;
  if (keepOps) {
    fold = MergeFold{};
    merged = mergeFolderOps(std::move(ops), compact);
  } else {
    merged = finishMerge(std::move(fold));
  }
  // The merge gives its templates by id.
  const auto findMerged = [&merged](const std::string& id) -> std::ptrdiff_t {
    const auto it = std::lower_bound(
        merged.templates.begin(), merged.templates.end(), id,
        [](const MergedTemplate& t, const std::string& key) { return t.id < key; });
    return it != merged.templates.end() && it->id == id ? it - merged.templates.begin() : -1;
  };
  std::vector<bool> placed(merged.templates.size(), false);

  LibraryDocument next;
  next.qrProfile = doc.qrProfile;
  // Room for every template at once: growing by doubling would hold the list twice.
  next.snippets.reserve(std::min(kMaxSnippets, doc.snippets.size() + merged.templates.size()));
  std::map<std::string, BaseEntry> nextBase = s.base;
  // The merged texts move into the library: the library is not held twice.
  const auto apply = [&](SnippetRecord& r, MergedTemplate& m, const BaseEntry* b) {
    BaseEntry e;
    StampArray stamps;
    const StampArray& held = b ? stampsOf(*b) : kNoStamps;
    for (int f = 0; f < kFieldCount; ++f) {
      // A value older than the one held here (its file gone or unreadable) never takes over.
      if (b && m.stamps[f] < held[f]) {
        stamps[f] = held[f];
        if (f == picture) e.picture = b->picture;
        continue;
      }
      stamps[f] = m.stamps[f];
      TemplateValues& v = m.values;
      switch (f) {
        case title:
          r.title = std::move(v.title);
          break;
        case trigger:
          r.trigger = std::move(v.trigger);
          break;
        case text:
          r.text = std::move(v.text);
          break;
        case dynamicQR:
          r.dynamicQR = v.dynamicQR;
          break;
        case quickReply:
          r.quickReply = v.quickReply;
          break;
        case hotkeySlot:
          r.hotkeySlot = v.hotkeySlot;
          break;
        default:
          if (v.picture.empty()) {
            r.imageData.clear();
            r.fileExtension.clear();
          } else if (!b || v.picture != b->picture) {
            if (auto pic = loadPicture(o.folder, v.picture)) {
              r.imageData = std::move(pic->first);
              r.fileExtension = std::move(pic->second);
              e.picture = v.picture;
            } else {
              // Not arrived yet: keep what is here and take it when it comes.
              stamps[f] = b ? held[f] : Stamp{};
              e.picture = b ? b->picture : std::string();
              continue;
            }
          }
          e.picture = v.picture;
          break;
      }
    }
    for (int f = 0; f < kFieldCount; ++f) e.hashes[f] = libraryFieldHash(r, f);
    e.stamps = s.rows.of(stamps);
    e.derived = m.derived;
    return e;
  };
  for (const SnippetRecord& local : doc.snippets) {
    const std::string id = asciiLower(local.id);
    const std::ptrdiff_t at = findMerged(id);
    if (at < 0) {
      // Not in the folder: kept (its files may be unreadable for now), unless
      // it was a copy whose conflict turned out to be none.
      const auto b = s.base.find(id);
      if (b != s.base.end() && b->second.derived) {
        nextBase.erase(id);
        continue;
      }
      next.snippets.push_back(local);
      continue;
    }
    placed[static_cast<std::size_t>(at)] = true;
    MergedTemplate* const m = &merged.templates[static_cast<std::size_t>(at)];
    if (m->deleted) {
      // As a deletion here does: a blank with a new id keeps every other
      // template at its place, which the editor's saves count on.
      nextBase.erase(id);
      SnippetRecord blank;
      blank.id = newSnippetId();
      next.snippets.push_back(std::move(blank));
      continue;
    }
    SnippetRecord r = local;
    const auto b = s.base.find(id);
    nextBase[id] = apply(r, *m, b == s.base.end() ? nullptr : &b->second);
    next.snippets.push_back(std::move(r));
  }
  // Taken from the front: each merged template goes once it is in the library.
  for (std::size_t i = 0; !merged.templates.empty(); ++i) {
    MergedTemplate m = std::move(merged.templates.front());
    merged.templates.pop_front();
    if (m.deleted || placed[i] || !hasContentValues(m.values)) continue;
    SnippetRecord r;
    r.id = asciiUpper(m.id);
    BaseEntry e = apply(r, m, nullptr);
    if (next.snippets.size() >= kMaxSnippets) {
      // Full: a blank template makes room, otherwise it waits in the folder.
      const auto blank =
          std::find_if(next.snippets.begin(), next.snippets.end(), [](const SnippetRecord& x) {
            return x.text.empty() && x.imageData.empty() && !x.dynamicQR;
          });
      if (blank == next.snippets.end()) continue;
      nextBase[std::move(m.id)] = std::move(e);
      *blank = std::move(r);
      continue;
    }
    nextBase[std::move(m.id)] = std::move(e);
    next.snippets.push_back(std::move(r));
  }

  // The account: taken only when it is the one this PC already uses, or
  // after this PC confirmed the one shown to it.
  if (merged.account && s.accountStamp < merged.account->stamp) {
    const Op& w = *merged.account;
    const bool confirmed = o.acceptAccount && s.pending && s.pending->stamp == w.stamp &&
                           sameAccount(accountOf(*s.pending), accountOf(w));
    if (sameAccount(accountOf(w), doc.qrProfile) || confirmed) {
      next.qrProfile = accountOf(w);
      s.accountStamp = w.stamp;
      s.accountKnown = true;
      s.pending.reset();
    } else {
      s.pending = w;
    }
  } else {
    s.pending.reset();
  }
  s.accountHashValue = accountHash(next.qrProfile);
  if (!(next.qrProfile == QrProfile{})) s.accountKnown = true;

  if (!(next == doc)) {
    if (!library.store(doc, next)) {
      // Changed meanwhile: keep what was published, merge again next round.
      s.listing.clear();
      saveState(stateFile, s);
      result.deviceName = s.name;
      result.account = doc.qrProfile;
      return result;
    }
    result.libraryChanged = true;
  }
  s.base = std::move(nextBase);

  // The library is written: it is not held while the state is.
  merged.templates = {};
  next.snippets = {};
  doc.snippets = {};

  // 6. Compaction: one snapshot of everything known replaces this PC's files.
  if (compact) {
    ChangeFile snap{s.device, s.nextSeq, s.name, o.nowMs, true, std::move(merged.compacted)};
    writeIntoFolderFrom(o.folder, changeFileName(s.device, s.nextSeq),
                        [&snap](const ByteSink& out) { return writeChangeFileTo(snap, out); });
    ++s.nextSeq;
    for (const auto& [name, seq] : ownRead) {
      std::error_code ec;
      fs::remove(o.folder / name, ec);
    }
    listing = listFolder(o.folder, budget);
  }

  s.listing = std::move(listing.files);
  s.copies = merged.copies;
  s.skipped = skipped;
  s.lastFullMs = o.nowMs;
  saveState(stateFile, s);

  result.devices = s.peers.size();
  result.copies = merged.copies;
  result.skippedFiles = skipped;
  for (const auto& [d, p] : s.peers) result.peers.push_back(p);
  std::sort(result.peers.begin(), result.peers.end(),
            [](const Peer& a, const Peer& b) { return a.name < b.name; });
  result.account = next.qrProfile;
  if (s.pending) result.pendingAccount = accountOf(*s.pending);
  result.deviceName = s.name;
  return result;
}

std::string summaryLine(const RoundResult& r, int hour, int minute) {
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", hour % 24, minute % 60);
  std::string line = std::string("Đồng bộ ") + time + " · " + std::to_string(r.devices) + " máy";
  if (r.copies > 0) line += " · " + std::to_string(r.copies) + " bản khác";
  return line;
}

}  // namespace quillmar::team
