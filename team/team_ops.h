// The team folder's records: hybrid-clock stamps, field-level changes of
// templates, deletions and the QR account, and the change files that carry
// them. Everything here is read from a folder anyone on the team can write:
// every reader validates and bounds what it accepts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar::team {

// Hybrid logical clock value: physical milliseconds, a counter for events in
// the same millisecond (or behind a clock that ran ahead), and the device as
// the final tie break, so two stamps are never equal across devices.
// A device id held in place (a sync state and a merge keep seven stamps for
// each of 5000 templates): the 32 lower-case hex digits as 16 bytes, or none
// in the zero stamp. Orders as the text does, the zero stamp first.
struct DeviceId {
  std::array<std::uint8_t, 16> bytes{};
  bool set = false;

  DeviceId() = default;
  // Ids are checked by validDeviceId where they are read; anything else is no id.
  DeviceId(std::string_view id) {  // NOLINT: converts like the text it replaces
    if (id.size() != 32) return;
    for (std::size_t i = 0; i < 32; ++i) {
      const char c = id[i];
      const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (v < 0) {
        bytes = {};
        return;
      }
      bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] << 4 | v);
    }
    set = true;
  }
  DeviceId(const std::string& id) : DeviceId(std::string_view(id)) {}
  DeviceId(const char* id) : DeviceId(std::string_view(id)) {}
  bool empty() const { return !set; }
  std::string str() const {
    if (!set) return {};
    std::string out(32, '0');
    for (std::size_t i = 0; i < 32; ++i)
      out[i] = "0123456789abcdef"[(bytes[i / 2] >> (i % 2 ? 0 : 4)) & 15];
    return out;
  }
  auto operator<=>(const DeviceId&) const = default;
  bool operator==(const DeviceId&) const = default;
};

struct Stamp {
  std::int64_t ms = 0;
  std::uint32_t counter = 0;
  DeviceId device;  // 32 lower-case hex digits; empty only in the zero stamp

  auto operator<=>(const Stamp&) const = default;
  bool operator==(const Stamp&) const = default;
  bool zero() const { return device.empty(); }
};

// "ms.counter.device"; the zero stamp is "".
std::string stampText(const Stamp& stamp);
// Nullopt unless `text` is exactly what stampText writes (or empty).
std::optional<Stamp> parseStamp(std::string_view text);

// Clock of one device. tick: a stamp for a local change made at `nowMs`,
// after everything seen; seen: takes a stamp that arrived into account.
struct Clock {
  std::int64_t ms = 0;
  std::uint32_t counter = 0;
};
Stamp tick(Clock& clock, std::int64_t nowMs, const std::string& device);
void seen(Clock& clock, const Stamp& stamp);

bool validDeviceId(std::string_view id);

// The template fields that merge one by one.
enum Field : int { title, trigger, text, picture, dynamicQR, quickReply, hotkeySlot };
inline constexpr int kFieldCount = 7;
extern const std::array<const char*, kFieldCount> kFieldNames;

// A template as the folder knows it: the picture is "<sha256>.<ext>" of a
// picture file in the folder ("" for none), never the picture itself.
struct TemplateValues {
  std::string title, trigger, text, picture;
  bool dynamicQR = false, quickReply = false;
  std::int32_t hotkeySlot = 0;
  bool operator==(const TemplateValues&) const = default;
};
// Field `f` as text ("0"/"1" for flags, the digit for the slot), for hashing
// and comparing.
std::string fieldText(const TemplateValues& values, int f);
bool hasContentValues(const TemplateValues& values);
// A 64-bit hash of fieldText, stable across builds (FNV-1a).
std::uint64_t valueHash(const TemplateValues& values, int f);

enum class OpKind : std::uint8_t { edit, remove, account };

// One change of one device.
//  edit:    `changed` fields of template `id`, each replacing the value with
//           stamp prev[f] that its writer held; `values` is the whole template
//           after the change (absent in compacted records, which then only
//           keep what they overwrote).
//  remove:  template `id` deleted by a writer that held the value with stamp
//           prev[f] of each field f.
//  account: the QR account (`account`), replacing prev[0].
struct Op {
  OpKind kind = OpKind::edit;
  std::string id;  // lower-case template id (edit, remove)
  Stamp stamp;
  std::uint8_t changed = 0;  // bit f = field f
  std::array<Stamp, kFieldCount> prev;
  // Shared: the same template as twenty PCs published it is held once.
  std::shared_ptr<const TemplateValues> values;
  // valueHash of each changed field: what a compacted record keeps of its values.
  std::array<std::uint64_t, kFieldCount> hashes{};
  // Out of line: a compacting round holds a hundred thousand changes, one of them an account.
  std::shared_ptr<const QrProfile> account;
  std::string deviceName;  // the writer's name when it wrote this (edit)
};

// The account of an account change; an empty one for any other.
const QrProfile& accountOf(const Op& op);

// hashes[] of the changed fields from `values`, when the op has them.
void fillHashes(Op& op);

// Budgets for reading the folder: one small seam so the import's budgets can
// take over; today the library file's limits.
struct ReadBudget {
  std::size_t fileBytes;   // one change file or picture file
  std::size_t totalBytes;  // everything read in one round
  std::size_t templates;   // distinct template ids
  std::size_t ops;         // records in one round
  std::size_t files;       // entries of the folder looked at
};
ReadBudget readBudget();

// A change file "<device>-<seq>.qmops": a header line, one JSON object per
// line, and an end line with the count, so a file cut short is refused.
struct ChangeFile {
  std::string device;
  std::uint64_t seq = 0;
  std::string deviceName;
  std::int64_t writtenMs = 0;
  bool snapshot = false;  // holds the writer's whole merged state
  std::vector<Op> ops;
};

// Parsed name of a change file; nullopt for any other name (sync-conflict
// copies "x (1).qmops", "conflicted copy", temporary names, placeholders).
struct ChangeFileName {
  std::string device;
  std::uint64_t seq = 0;
};
std::optional<ChangeFileName> parseChangeFileName(std::string_view name);
std::string changeFileName(const std::string& device, std::uint64_t seq);

// "<sha256>.qmpic" holds the picture bytes; nullopt for other names.
std::optional<std::string> parsePictureFileName(std::string_view name);
std::string pictureFileName(const std::string& hash);

// Bytes -> change file. Nullopt for anything not exactly as written by
// writeChangeFile (partial, damaged, over a limit, another device's name
// inside): the caller skips it and tries again later.
std::optional<ChangeFile> parseChangeFile(std::string_view bytes, const ChangeFileName& name,
                                          std::size_t opBudget);
// The same read line by line from `in`, at most `byteLimit` bytes, each record
// handed to `onOp` as soon as it is read (the returned file has no ops).
// Nullopt where parseChangeFile refuses: the records handed over then do not
// count. `bytesRead` gets what was read.
std::optional<ChangeFile> readChangeFile(std::istream& in, const ChangeFileName& name,
                                         std::size_t opBudget, std::size_t byteLimit,
                                         const std::function<void(Op&&)>& onOp,
                                         std::size_t& bytesRead);
std::string writeChangeFile(const ChangeFile& file);
// The same bytes handed to `sink` in pieces of about 64 KB, so that a snapshot
// of a hundred thousand changes is never held whole. False once `sink` is.
bool writeChangeFileTo(const ChangeFile& file, const std::function<bool(std::string_view)>& sink);

// Template values <-> the library's record (picture hashes resolved by the
// caller).
TemplateValues valuesOf(const SnippetRecord& record, std::string picture);

}  // namespace quillmar::team
