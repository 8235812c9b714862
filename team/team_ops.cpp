/*
 * Turns the team's change records into lines of JSON and back, and supplies the stamps, hashes and
 * file names they depend on. On reading, a file name is parsed first, and its device and sequence
 * number then have to match the header; FileReader takes the lines in order and hands each record
 * to parseOp, which refuses the whole file on a bad one. Writing builds the same lines from a
 * ChangeFile and passes them to a sink in pieces. Both directions share the key names and the
 * field order, so a change to one needs the same change in the other.
 */
#include "team/team_ops.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "library/library_file.h"

namespace quillmar::team {

using nlohmann::json;

// Position f here is also Field f and bit f of Op::changed, so "text" at index 2 is mask value 4.
// The names are written into change files; renaming one makes readers refuse the edits that use
// it.
const std::array<const char*, kFieldCount> kFieldNames = {
    "title", "trigger", "text", "picture", "dynamicQR", "quickReply", "hotkeySlot"};

namespace {

// Lower case only, so one value has one spelling. An empty string passes; callers fix the length
// themselves.
bool isHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isDigits(std::string_view s) {
  // Nineteen digits are enough for the largest int64; whether such a number fits is left to
  // from_chars.
  return !s.empty() && s.size() <= 19 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename T>
bool parseNumber(std::string_view s, T& out) {
  // A leading zero is refused so that each number has a single text: "0" and "7" pass, "07" does
  // not. Without this, two file names could stand for the same sequence number.
  if (!isDigits(s) || (s.size() > 1 && s[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars reports a value too large for T, such as 4294967296 for a 32-bit counter.
  return ec == std::errc() && end == s.data() + s.size();
}

bool isUuid(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    // Dashes belong at exactly these four places of the 8-4-4-4-12 form. The next test refuses
    // both a missing dash here and a dash anywhere else.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (c == '-')) return false;
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  }
  return true;
}

// Texts from the folder: bounded and without NUL, which the library refuses.
bool goodText(const json& v, std::size_t maxBytes, std::string& out) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (s.size() > maxBytes || s.find('\0') != std::string::npos) return false;
  out = s;
  return true;
}

bool goodName(std::string_view name) {
  // The cast matters where char is signed: bytes of a UTF-8 letter, as in "Máy", would otherwise
  // be negative and count as control characters.
  return name.size() <= 64 && std::none_of(name.begin(), name.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
         });
}

bool goodPicture(std::string_view p) {
  if (p.empty()) return true;
  // 64 digits, a dot and an extension of 1 to 8 characters give 66 to 73. The length is tested
  // first so that p[64] is within the text.
  if (p.size() < 66 || p.size() > 73 || p[64] != '.') return false;
  const std::string_view ext = p.substr(65);
  return isHex(p.substr(0, 64)) && std::all_of(ext.begin(), ext.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// An empty string succeeds and gives the zero stamp, meaning no earlier value. A caller that needs
// a real stamp has to test zero() itself, as parseOp does.
bool getStamp(const json& object, const char* key, Stamp& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  const auto s = parseStamp(it->get_ref<const std::string&>());
  if (!s) return false;
  out = *s;
  return true;
}

// parseValues demands exactly these seven keys, so a new field has to be added in both places,
// together with its count.
json valuesJson(const TemplateValues& v) {
  return json{{"title", v.title},          {"trigger", v.trigger},     {"text", v.text},
              {"picture", v.picture},      {"dynamicQR", v.dynamicQR}, {"quickReply", v.quickReply},
              {"hotkeySlot", v.hotkeySlot}};
}

std::optional<TemplateValues> parseValues(const json& v) {
  // Seven members, and seven different keys fetched below with at(), leave no room for an unknown
  // key. A missing one makes at() throw, which ends in nullopt.
  if (!v.is_object() || v.size() != 7) return std::nullopt;
  TemplateValues out;
  try {
    if (!goodText(v.at("title"), kMaxTitleBytes, out.title) ||
        !goodText(v.at("trigger"), kMaxTriggerBytes, out.trigger) ||
        !goodText(v.at("text"), kMaxTextBytes, out.text) ||
        !goodText(v.at("picture"), 80, out.picture) || !goodPicture(out.picture))
      return std::nullopt;
    const json& qr = v.at("dynamicQR");
    const json& quick = v.at("quickReply");
    const json& slot = v.at("hotkeySlot");
    if (!qr.is_boolean() || !quick.is_boolean() || !slot.is_number_integer()) return std::nullopt;
    out.dynamicQR = qr.get<bool>();
    out.quickReply = quick.get<bool>();
    const auto n = slot.get<std::int64_t>();
    // The range is checked while the number is still 64 bits wide; cast first, 4294967297 would
    // become slot 1.
    if (n < 0 || n > 9) return std::nullopt;
    out.hotkeySlot = static_cast<std::int32_t>(n);
  } catch (const json::exception&) {
    return std::nullopt;
  }
  return out;
}

json accountJson(const QrProfile& p) {
  return json{{"bankID", p.bankID},           {"accountNumber", p.accountNumber},
              {"accountName", p.accountName}, {"amount", p.amount},
              {"defaultMemo", p.defaultMemo}, {"randomMemo", p.randomMemo}};
}

std::optional<QrProfile> parseAccount(const json& v) {
  // The same scheme as in parseValues: the count together with six required keys admits no other
  // key.
  if (!v.is_object() || v.size() != 6) return std::nullopt;
  QrProfile p;
  try {
    if (!goodText(v.at("bankID"), 256, p.bankID) ||
        !goodText(v.at("accountNumber"), 256, p.accountNumber) ||
        !goodText(v.at("accountName"), 256, p.accountName) ||
        !goodText(v.at("amount"), 32, p.amount) ||
        !goodText(v.at("defaultMemo"), 1024, p.defaultMemo) || !v.at("randomMemo").is_boolean())
      return std::nullopt;
    p.randomMemo = v.at("randomMemo").get<bool>();
  } catch (const json::exception&) {
    return std::nullopt;
  }
  return p;
}

// Checks the stamp and its device first, as they apply to every kind, then branches on "k": "q"
// for an account, "d" for a removal, "e" for an edit. Any nullopt makes take refuse the whole
// file, not just this record.
std::optional<Op> parseOp(const json& line, const ChangeFile& file) {
  if (!line.is_object()) return std::nullopt;
  const auto kind = line.find("k");
  if (kind == line.end() || !kind->is_string()) return std::nullopt;
  Op op;
  // Other stamps in a record may be zero, but its own may not: the merge needs to know who made
  // the change and when.
  if (!getStamp(line, "s", op.stamp) || op.stamp.zero()) return std::nullopt;
  // A device speaks for itself; only a snapshot repeats what it merged.
  if (!file.snapshot && op.stamp.device != DeviceId(file.device)) return std::nullopt;
  const std::string& k = kind->get_ref<const std::string&>();
  if (k == "q") {
    op.kind = OpKind::account;
    const auto v = line.find("v");
    if (!getStamp(line, "p", op.prev[0]) || v == line.end()) return std::nullopt;
    auto account = parseAccount(*v);
    if (!account) return std::nullopt;
    op.account = std::make_shared<const QrProfile>(std::move(*account));
    return op;
  }
  const auto id = line.find("id");
  if (id == line.end() || !id->is_string() || !isUuid(id->get_ref<const std::string&>()))
    return std::nullopt;
  // Ids arrive in either case; lowering them makes the same template compare equal whichever PC
  // wrote it.
  op.id = asciiLower(id->get_ref<const std::string&>());
  if (k == "d") {
    op.kind = OpKind::remove;
    const auto seenStamps = line.find("seen");
    if (seenStamps == line.end() || !seenStamps->is_array() || seenStamps->size() != kFieldCount)
      return std::nullopt;
    for (int f = 0; f < kFieldCount; ++f) {
      const json& one = (*seenStamps)[static_cast<std::size_t>(f)];
      if (!one.is_string()) return std::nullopt;
      const auto st = parseStamp(one.get_ref<const std::string&>());
      // A writer can only have held values older than its own removal. The zero stamp sorts before
      // every real one, so a field without an earlier value passes.
      if (!st || !(*st < op.stamp)) return std::nullopt;
      op.prev[f] = *st;
    }
    return op;
  }
  if (k != "e") return std::nullopt;
  const auto changed = line.find("c");
  const auto prev = line.find("p");
  const auto name = line.find("n");
  // "p" must have as many members as "c" has names. As the loop below refuses repeated names and
  // looks each one up in "p", the two hold exactly the same fields.
  if (changed == line.end() || !changed->is_array() || changed->empty() ||
      changed->size() > kFieldCount || prev == line.end() || !prev->is_object() ||
      prev->size() != changed->size() || name == line.end() ||
      !goodText(*name, 64, op.deviceName) || !goodName(op.deviceName))
    return std::nullopt;
  for (const json& c : *changed) {
    if (!c.is_string()) return std::nullopt;
    const auto it =
        std::find(kFieldNames.begin(), kFieldNames.end(), c.get_ref<const std::string&>());
    if (it == kFieldNames.end()) return std::nullopt;
    const int f = static_cast<int>(it - kFieldNames.begin());
    // A repeated name would set the same bit twice, and the size comparisons with "p" and "h"
    // would no longer prove anything.
    if (op.changed & (1u << f)) return std::nullopt;
    op.changed |= static_cast<std::uint8_t>(1u << f);
    if (!getStamp(*prev, kFieldNames[f], op.prev[f]) || !(op.prev[f] < op.stamp))
      return std::nullopt;
  }
  if (const auto v = line.find("v"); v != line.end()) {
    auto parsed = parseValues(*v);
    if (!parsed) return std::nullopt;
    op.values = std::make_shared<const TemplateValues>(std::move(*parsed));
    // Hashes are computed from the values rather than read, so full and compacted records look
    // alike to code that compares hashes.
    fillHashes(op);
    return op;
  }
  // A compacted record: the hash of each changed value instead.
  const auto h = line.find("h");
  if (h == line.end() || !h->is_object() || h->size() != changed->size()) return std::nullopt;
  for (int f = 0; f < kFieldCount; ++f) {
    if (!(op.changed & (1u << f))) continue;
    const auto one = h->find(kFieldNames[f]);
    if (one == h->end() || !one->is_string()) return std::nullopt;
    const auto& text = one->get_ref<const std::string&>();
    if (text.size() != 16 || !isHex(text)) return std::nullopt;
    // The result needs no check: 16 hex digits have just been verified, and they fit 64 bits
    // exactly.
    std::from_chars(text.data(), text.data() + 16, op.hashes[f], 16);
  }
  return op;
}

}  // namespace

std::string stampText(const Stamp& s) {
  if (s.zero()) return {};
  return std::to_string(s.ms) + "." + std::to_string(s.counter) + "." + s.device.str();
}

std::optional<Stamp> parseStamp(std::string_view text) {
  // An empty text is a valid zero stamp, not an error; nullopt is kept for malformed text.
  if (text.empty()) return Stamp{};
  const auto a = text.find('.');
  if (a == std::string_view::npos) return std::nullopt;
  const auto b = text.find('.', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  Stamp s;
  // Milliseconds stay below 2^53 (year 287,000): no overflow in clock arithmetic.
  if (!parseNumber(text.substr(0, a), s.ms) || s.ms > (std::int64_t{1} << 53) ||
      !parseNumber(text.substr(a + 1, b - a - 1), s.counter) || !validDeviceId(text.substr(b + 1)))
    return std::nullopt;
  // Everything after the second dot is the device, so a third dot fails validDeviceId above.
  s.device = text.substr(b + 1);
  return s;
}

// Gives a stamp later than anything the clock has seen, even if the wall clock is behind. From
// {1000, 4}, a time of 900 or 1000 gives {1000, 5}, while 1200 gives {1200, 0}. The clock has to
// be kept between calls and rounds, or stamps could repeat.
Stamp tick(Clock& clock, std::int64_t nowMs, const std::string& device) {
  if (nowMs > clock.ms) {
    clock.ms = nowMs;
    clock.counter = 0;
  } else if (clock.counter == UINT32_MAX) {
    // Wrapping the counter to 0 within the same millisecond would put the new stamp before earlier
    // ones, so the time moves on by one instead.
    ++clock.ms;
    clock.counter = 0;
  } else {
    ++clock.counter;
  }
  return Stamp{clock.ms, clock.counter, device};
}

void seen(Clock& clock, const Stamp& stamp) {
  // Only moves the clock forward, to the stamp's own value; the next tick then goes past it. With
  // the clock at {1000, 4}, a stamp {1000, 9} leads to {1000, 10} if the wall clock is not beyond
  // 1000. The device plays no part.
  if (stamp.ms > clock.ms || (stamp.ms == clock.ms && stamp.counter > clock.counter)) {
    clock.ms = stamp.ms;
    clock.counter = stamp.counter;
  }
}

bool validDeviceId(std::string_view id) { return id.size() == 32 && isHex(id); }

std::string fieldText(const TemplateValues& v, int f) {
  switch (f) {
    case title:
      return v.title;
    case trigger:
      return v.trigger;
    case text:
      return v.text;
    case picture:
      return v.picture;
    case dynamicQR:
      return v.dynamicQR ? "1" : "0";
    case quickReply:
      return v.quickReply ? "1" : "0";
    default:
      return std::to_string(v.hotkeySlot);
  }
}

// These hashes are stored in compacted records and compared with ones made on other PCs, so
// neither the constants nor the text from fieldText may change.
std::uint64_t valueHash(const TemplateValues& v, int f) {
  std::uint64_t h = 1469598103934665603ull;
  // Reading bytes as unsigned char keeps the result the same whether the platform's char is signed
  // or not.
  for (unsigned char c : fieldText(v, f)) h = (h ^ c) * 1099511628211ull;
  return h;
}

const QrProfile& accountOf(const Op& op) {
  // One shared empty account backs every op without one, so a reference can be returned. For an op
  // that has an account, the reference is good only while that account is held.
  static const QrProfile none;
  return op.account ? *op.account : none;
}

void fillHashes(Op& op) {
  // A compacted record has no values; returning early keeps the hashes that were read from its
  // file.
  if (!op.values) return;
  for (int f = 0; f < kFieldCount; ++f)
    if (op.changed & (1u << f)) op.hashes[f] = valueHash(*op.values, f);
}

// A title, trigger, quick reply flag or hotkey alone does not count. runRound uses this to leave
// such merged templates out of the library when they are not there yet.
bool hasContentValues(const TemplateValues& v) {
  return !v.text.empty() || !v.picture.empty() || v.dynamicQR;
}

ReadBudget readBudget() {
  // The order follows the members of ReadBudget. The total equals the limit for one file, so a
  // single file of full size uses up a round's bytes.
  return ReadBudget{kMaxFileBytes, kMaxFileBytes, kMaxSnippets * 4, 1'000'000, 100'000};
}

std::optional<ChangeFileName> parseChangeFileName(std::string_view name) {
  constexpr std::string_view ext = ".qmops";
  // 34 is the device's 32 digits, the dash and at least one digit of the number. The length test
  // comes first so that name[32] exists.
  if (name.size() < 34 + ext.size() || !name.ends_with(ext) || name[32] != '-') return std::nullopt;
  ChangeFileName out;
  if (!validDeviceId(name.substr(0, 32)) ||
      !parseNumber(name.substr(33, name.size() - 33 - ext.size()), out.seq) || out.seq == 0)
    return std::nullopt;
  out.device = name.substr(0, 32);
  return out;
}

std::string changeFileName(const std::string& device, std::uint64_t seq) {
  return device + "-" + std::to_string(seq) + ".qmops";
}

std::optional<std::string> parsePictureFileName(std::string_view name) {
  // 64 digits and the six characters of the extension make 70.
  if (name.size() != 70 || !name.ends_with(".qmpic") || !isHex(name.substr(0, 64)))
    return std::nullopt;
  return std::string(name.substr(0, 64));
}

std::string pictureFileName(const std::string& hash) { return hash + ".qmpic"; }

namespace {

// One change file line after line: the header, the records, the end line.
struct FileReader {
  // Device and seq must be filled from the file name before the first line is taken, as the header
  // is compared with them.
  ChangeFile file;
  // Counts records only: with a budget of 0, a file of just a header and an end line is still
  // read.
  std::size_t opBudget;
  std::size_t lineNo = 0;
  std::size_t ops = 0;
  bool ended = false;

  // False refuses the file.
  bool take(std::string_view text, const std::function<void(Op&&)>& onOp) {
    if (ended) return false;  // nothing may follow the end line
    // With exceptions turned off, text that is not JSON comes back as a discarded value, tested on
    // the next line.
    const json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) return false;
    // The first line is treated as the header whatever it holds, so a file cannot start with a
    // record or an end line.
    if (lineNo++ == 0) {
      const auto d = line.find("device");
      const auto s = line.find("seq");
      const auto n = line.find("name");
      const auto t = line.find("time");
      const auto snap = line.find("snapshot");
      const auto format = line.find("quillmar-team");
      if (format == line.end() || !format->is_number_unsigned() || *format != 1 ||
          d == line.end() || *d != file.device || s == line.end() || !s->is_number_unsigned() ||
          s->get<std::uint64_t>() != file.seq || n == line.end() ||
          !goodText(*n, 64, file.deviceName) || !goodName(file.deviceName) || t == line.end() ||
          !t->is_number_unsigned() || snap == line.end() || !snap->is_boolean())
        return false;
      // Capping before the cast keeps a huge unsigned time from turning negative.
      file.writtenMs = static_cast<std::int64_t>(
          std::min<std::uint64_t>(t->get<std::uint64_t>(), std::uint64_t{1} << 53));
      // Has to be known before any record is parsed: it decides whether parseOp lets through
      // stamps of other devices.
      file.snapshot = snap->get<bool>();
      return true;
    }
    if (const auto end = line.find("end"); end != line.end()) {
      // The count must match the records taken so far, so a file with a line lost in the middle is
      // refused too.
      if (line.size() != 1 || !end->is_number_unsigned() || end->get<std::uint64_t>() != ops)
        return false;
      ended = true;
      return true;
    }
    if (ops >= opBudget) return false;
    auto op = parseOp(line, file);
    if (!op) return false;
    ++ops;
    // The record is handed over before the end line is seen. A caller that acts on it must be able
    // to undo that, as runRound does with its staged records.
    onOp(std::move(*op));
    return true;
  }
};

}  // namespace

std::optional<ChangeFile> parseChangeFile(std::string_view bytes, const ChangeFileName& name,
                                          std::size_t opBudget) {
  FileReader reader{ChangeFile{}, opBudget};
  reader.file.device = name.device;
  reader.file.seq = name.seq;
  std::vector<Op> ops;
  const auto keep = [&ops](Op&& op) { ops.push_back(std::move(op)); };
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t nl = bytes.find('\n', pos);
    // The writer ends every line, the last included, with a line break, so text without one means
    // the file is incomplete.
    if (nl == std::string_view::npos) return std::nullopt;  // cut short
    if (!reader.take(bytes.substr(pos, nl - pos), keep)) return std::nullopt;
    pos = nl + 1;
  }
  if (!reader.ended) return std::nullopt;
  reader.file.ops = std::move(ops);
  // The move is spelled out because a member of a local object would otherwise be copied, with all
  // its records.
  return std::move(reader.file);
}

std::optional<ChangeFile> readChangeFile(std::istream& in, const ChangeFileName& name,
                                         std::size_t opBudget, std::size_t byteLimit,
                                         const std::function<void(Op&&)>& onOp,
                                         std::size_t& bytesRead) {
  FileReader reader{ChangeFile{}, opBudget};
  reader.file.device = name.device;
  reader.file.seq = name.seq;
  bytesRead = 0;
  std::string pending;  // a line not yet ended
  char buf[1 << 16];
  // The last, shorter block makes read fail although it delivered bytes; gcount keeps that block
  // from being lost.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    const auto n = static_cast<std::size_t>(in.gcount());
    bytesRead += n;
    // bytesRead is left above the limit, by at most one buffer, which is how runRound tells a file
    // that ran over from one that was refused.
    if (bytesRead > byteLimit) return std::nullopt;
    // What is held before holds no line break: look at the new bytes only.
    std::size_t scan = pending.size();
    pending.append(buf, n);
    std::size_t start = 0;
    // With "abc" held and "d\nef" arriving, the break is found at 4, the line is "abcd" and start
    // becomes 5, leaving "ef" for the next block.
    for (std::size_t nl; (nl = pending.find('\n', scan)) != std::string::npos;
         start = scan = nl + 1)
      if (!reader.take(std::string_view(pending).substr(start, nl - start), onOp))
        return std::nullopt;
    // Done once per block, after the loop: the lines passed to take are views into this string,
    // and erasing after each would shift the rest again and again.
    pending.erase(0, start);
  }
  if (!pending.empty()) return std::nullopt;  // cut short
  if (in.bad() || !reader.ended) return std::nullopt;
  return std::move(reader.file);
}

// Lines gather in `out` and go to the sink once 64 KB is reached, so a piece ends at a line break.
// The sink may already have received pieces when false comes back; the caller has to discard them.
bool writeChangeFileTo(const ChangeFile& file, const std::function<bool(std::string_view)>& sink) {
  const auto dump = [](const json& j) {
    // Strict handling throws on text that is not valid UTF-8 instead of writing something altered,
    // so callers must expect an exception as well as false.
    return j.dump(-1, ' ', false, json::error_handler_t::strict);
  };
  // A negative time is written as 0, because the reader accepts only unsigned numbers there.
  std::string out =
      dump(json{{"quillmar-team", 1},
                {"device", file.device},
                {"seq", file.seq},
                {"name", file.deviceName},
                {"time", static_cast<std::uint64_t>(std::max<std::int64_t>(0, file.writtenMs))},
                {"snapshot", file.snapshot}}) +
      "\n";
  for (const Op& op : file.ops) {
    json line;
    line["s"] = stampText(op.stamp);
    if (op.kind == OpKind::account) {
      line["k"] = "q";
      line["p"] = stampText(op.prev[0]);
      line["v"] = accountJson(accountOf(op));
    } else if (op.kind == OpKind::remove) {
      line["k"] = "d";
      line["id"] = op.id;
      json seenStamps = json::array();
      // Seven entries in field order, with "" for a field that had no stamp; the reader insists on
      // all seven.
      for (const Stamp& st : op.prev) seenStamps.push_back(stampText(st));
      line["seen"] = std::move(seenStamps);
    } else {
      line["k"] = "e";
      line["id"] = op.id;
      line["n"] = op.deviceName;
      json changed = json::array();
      json prev = json::object();
      for (int f = 0; f < kFieldCount; ++f) {
        if (!(op.changed & (1u << f))) continue;
        changed.push_back(kFieldNames[f]);
        prev[kFieldNames[f]] = stampText(op.prev[f]);
      }
      line["c"] = std::move(changed);
      line["p"] = std::move(prev);
      if (op.values) {
        line["v"] = valuesJson(*op.values);
      } else {
        json hashes = json::object();
        for (int f = 0; f < kFieldCount; ++f) {
          if (!(op.changed & (1u << f))) continue;
          char buf[17];
          // Padded to 16 digits, the only length parseOp accepts: 255 becomes "00000000000000ff".
          // The buffer's 17th byte is for the terminating NUL.
          std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(op.hashes[f]));
          hashes[kFieldNames[f]] = buf;
        }
        line["h"] = std::move(hashes);
      }
    }
    out += dump(line) + "\n";
    if (out.size() >= (1 << 16)) {
      if (!sink(out)) return false;
      out.clear();
    }
  }
  // Sent even when there are no records, since a file without its end line is refused.
  out += dump(json{{"end", file.ops.size()}}) + "\n";
  return sink(out);
}

std::string writeChangeFile(const ChangeFile& file) {
  std::string bytes;
  // This sink cannot refuse, so the result is not looked at.
  writeChangeFileTo(file, [&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

// The record's own image data is not consulted. `picture` must be empty or in the form goodPicture
// accepts; otherwise readers refuse the whole file that carries these values.
TemplateValues valuesOf(const SnippetRecord& r, std::string picture) {
  TemplateValues v;
  v.title = r.title;
  v.trigger = r.trigger;
  v.text = r.text;
  v.picture = std::move(picture);
  v.dynamicQR = r.dynamicQR;
  v.quickReply = r.quickReply;
  v.hotkeySlot = r.hotkeySlot;
  return v;
}

}  // namespace quillmar::team
