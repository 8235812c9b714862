#include "team/team_merge.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "library/library_file.h"
#include "team/sha256.h"

namespace quillmar::team {

// Copy ids: a UUID made from a hash, so that every PC names the copy alike.
std::string copyIdFor(const std::string& id, const Stamp& lost) {
  const std::string h = sha256Hex("quillmar-team-copy\n" + id + "\n" + stampText(lost));
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
         "-" + h.substr(20, 12);
}

void setField(TemplateValues& v, int f, const TemplateValues& from) {
  switch (f) {
    case title:
      v.title = from.title;
      break;
    case trigger:
      v.trigger = from.trigger;
      break;
    case text:
      v.text = from.text;
      break;
    case picture:
      v.picture = from.picture;
      break;
    case dynamicQR:
      v.dynamicQR = from.dynamicQR;
      break;
    case quickReply:
      v.quickReply = from.quickReply;
      break;
    default:
      v.hotkeySlot = from.hotkeySlot;
      break;
  }
}

namespace {

// setField, moving the texts.
void takeField(TemplateValues& v, int f, TemplateValues& from) {
  switch (f) {
    case title:
      v.title = std::move(from.title);
      break;
    case trigger:
      v.trigger = std::move(from.trigger);
      break;
    case text:
      v.text = std::move(from.text);
      break;
    case picture:
      v.picture = std::move(from.picture);
      break;
    default:
      setField(v, f, from);
      break;
  }
}

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::uint8_t kAllFields = (1u << kFieldCount) - 1;
// Past this many changes of one template, its stamps are looked up in a table.
constexpr std::size_t kIndexAfter = 64;

using StampIds = std::array<std::uint32_t, kFieldCount>;  // into the stamp table, per field
using FieldHashes = std::array<std::uint64_t, kFieldCount>;

template <typename Words>
std::size_t hashWords(const Words& words) {
  std::uint64_t h = 1469598103934665603ull;
  for (const auto w : words) h = (h ^ static_cast<std::uint64_t>(w)) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}
struct StampHash {
  std::size_t operator()(const Stamp& s) const {
    std::uint64_t h = static_cast<std::uint64_t>(s.ms) * 1099511628211ull ^ s.counter;
    for (const std::uint8_t b : s.device.bytes) h = (h ^ b) * 1099511628211ull;
    h ^= s.device.set ? 1 : 0;
    return static_cast<std::size_t>(h);
  }
};
struct WordsHash {
  template <typename Words>
  std::size_t operator()(const Words& w) const {
    return hashWords(w);
  }
};

struct Value {
  // The fold's own copy: its texts move into the result once nothing else needs them.
  std::unique_ptr<TemplateValues> values;
  FieldHashes hashes;      // valueHash of every field
  std::uint32_t uses = 0;  // fields of merged templates still to take it
};

// One change of a template, by its places in the fold's tables.
struct EditRec {
  std::uint32_t stamp = 0;
  std::uint32_t prev = 0;       // into prevs
  std::uint32_t value = kNone;  // into values; kNone for a compacted record
  // Into names; for a compacted record into hashes instead (a change without
  // values is never shown, so never named).
  std::uint32_t nameOrHashes = 0;
  std::uint8_t changed = 0;
  bool real = true;     // from the folder, not a copy the merge made
  bool needed = false;  // shown or made into a copy: a snapshot keeps its values
};

// Each merged template as places in the tables (the value and the stamp of
// each field), made whole at the end: a few numbers each meanwhile.
static_assert(kFieldCount == 7);
struct Merged {
  std::array<std::uint32_t, kFieldCount> from{kNone, kNone, kNone, kNone, kNone, kNone, kNone};
  std::array<std::uint32_t, kFieldCount> stamps{};  // 0: the zero stamp
  std::uint32_t codeSetBy = kNone;
  bool deleted = false, derived = false;
};

struct TemplateFold {
  std::vector<EditRec> edits;     // in the order first seen
  std::vector<EditRec> removals;  // stamp and prev only
  std::unique_ptr<std::unordered_map<std::uint32_t, std::uint32_t>> editAt, removalAt;
  Merged merged;  // set once the merge has been through it
};

// A change of a file not yet read to its end; its id is in the fold's stagedIds.
struct Staged {
  std::uint32_t idAt;
  std::uint16_t idSize;
  OpKind kind;
  EditRec rec;
};

std::uint32_t findIn(const std::vector<EditRec>& list,
                     const std::unique_ptr<std::unordered_map<std::uint32_t, std::uint32_t>>& at,
                     std::uint32_t stamp) {
  if (at) {
    const auto it = at->find(stamp);
    return it == at->end() ? kNone : it->second;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].stamp == stamp) return static_cast<std::uint32_t>(i);
  return kNone;
}

void appendTo(std::vector<EditRec>& list,
              std::unique_ptr<std::unordered_map<std::uint32_t, std::uint32_t>>& at,
              const EditRec& rec) {
  // A quarter more at a time: twenty PCs' copies of one change fill the room.
  if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 4 + 1);
  list.push_back(rec);
  if (!at && list.size() > kIndexAfter) {
    at = std::make_unique<std::unordered_map<std::uint32_t, std::uint32_t>>();
    for (std::size_t i = 0; i < list.size(); ++i)
      at->emplace(list[i].stamp, static_cast<std::uint32_t>(i));
  } else if (at) {
    at->emplace(rec.stamp, static_cast<std::uint32_t>(list.size() - 1));
  }
}

}  // namespace

struct FoldState {
  std::vector<Stamp> stamps{Stamp{}};  // 0: the zero stamp
  std::unordered_map<Stamp, std::uint32_t, StampHash> stampIndex{{Stamp{}, 0}};
  std::vector<StampIds> prevs;
  std::unordered_map<StampIds, std::uint32_t, WordsHash> prevIndex;
  std::vector<FieldHashes> hashes;
  std::unordered_map<FieldHashes, std::uint32_t, WordsHash> hashesIndex;
  std::vector<Value> values;
  std::unordered_multimap<std::size_t, std::uint32_t> valueIndex;  // by hashWords of the hashes
  std::vector<std::string> names;
  std::unordered_map<std::string, std::uint32_t> nameIndex;
  std::map<std::string, TemplateFold, std::less<>> templates;
  std::optional<Op> account;
  std::vector<Staged> staged;
  std::string stagedIds;  // the staged changes' ids one after the other
  std::vector<Op> stagedAccounts;
};

namespace {

std::uint32_t internStamp(FoldState& st, const Stamp& s) {
  const auto [it, added] =
      st.stampIndex.try_emplace(s, static_cast<std::uint32_t>(st.stamps.size()));
  if (added) st.stamps.push_back(s);
  return it->second;
}

template <typename T, typename Index>
std::uint32_t internIn(std::vector<T>& table, Index& index, const T& v) {
  const auto [it, added] = index.try_emplace(v, static_cast<std::uint32_t>(table.size()));
  if (added) table.push_back(v);
  return it->second;
}

// The same template as twenty PCs published it is held once.
std::uint32_t internValue(FoldState& st, const TemplateValues& v) {
  FieldHashes h;
  for (int f = 0; f < kFieldCount; ++f) h[f] = valueHash(v, f);
  const std::size_t key = hashWords(h);
  const auto [first, last] = st.valueIndex.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (*st.values[it->second].values == v) return it->second;
  const auto at = static_cast<std::uint32_t>(st.values.size());
  st.values.push_back(Value{std::make_unique<TemplateValues>(v), h});
  st.valueIndex.emplace(key, at);
  return at;
}

void addEdit(FoldState& st, TemplateFold& t, const EditRec& rec) {
  const std::uint32_t at = findIn(t.edits, t.editAt, rec.stamp);
  if (at == kNone) {
    appendTo(t.edits, t.editAt, rec);
  } else if (t.edits[at].value == kNone && rec.value != kNone) {
    t.edits[at] = rec;  // the one with values, where copies of a change differ
  }
  (void)st;
}

void addRemoval(TemplateFold& t, const EditRec& rec) {
  if (findIn(t.removals, t.removalAt, rec.stamp) == kNone) appendTo(t.removals, t.removalAt, rec);
}

// The merge of everything committed. With `keep`, the tables stay (and say
// which changes are needed) for the caller; otherwise they go before the
// result is assembled.
MergeResult finishFold(FoldState& st, bool keep) {
  MergeResult result;
  result.account = st.account;
  const auto S = [&st](std::uint32_t i) -> const Stamp& { return st.stamps[i]; };
  const auto hashOf = [&st](const EditRec& e, int f) {
    return e.value != kNone ? st.values[e.value].hashes[f] : st.hashes[e.nameOrHashes][f];
  };
  const std::uint32_t noPrev = internIn(st.prevs, st.prevIndex, StampIds{});

  std::set<std::string> copyIds;
  std::deque<std::string> pending;
  for (const auto& [id, g] : st.templates) pending.push_back(id);
  std::vector<std::uint32_t> replaced;
  while (!pending.empty()) {
    const std::string id = pending.front();
    pending.pop_front();
    TemplateFold& g = st.templates[id];
    Merged t;
    std::array<std::uint32_t, kFieldCount>& from = t.from;
    from.fill(kNone);
    std::array<std::uint32_t, kFieldCount> names;
    names.fill(kNone);
    std::set<std::size_t> lost;
    for (int f = 0; f < kFieldCount; ++f) {
      const unsigned bit = 1u << f;
      std::optional<std::size_t> winner;
      replaced.clear();
      for (std::size_t i = 0; i < g.edits.size(); ++i) {
        const EditRec& e = g.edits[i];
        if (!(e.changed & bit)) continue;
        replaced.push_back(st.prevs[e.prev][f]);
        if (e.value != kNone && (!winner || S(g.edits[*winner].stamp) < S(e.stamp))) winner = i;
      }
      if (!winner) continue;
      std::sort(replaced.begin(), replaced.end());
      replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
      EditRec& w = g.edits[*winner];
      from[f] = w.value;
      t.stamps[f] = w.stamp;
      names[f] = w.nameOrHashes;
      if (w.real) w.needed = true;
      // Lost: a value nobody replaced while seeing it (no change names its
      // stamp as the one it replaced), other than the winner. A later change
      // that did see it carries it on, and the copy is then no longer needed.
      // A value someone replaced while seeing it is covered wherever else it
      // stands (two PCs that imported one backup), and of equal lost values
      // the newest alone is kept.
      std::set<std::uint64_t> covered{hashOf(w, f)};
      for (const std::uint32_t r : replaced) {
        const std::uint32_t at = findIn(g.edits, g.editAt, r);
        if (at != kNone && (g.edits[at].changed & bit)) covered.insert(hashOf(g.edits[at], f));
      }
      std::map<std::uint64_t, std::size_t> newestLost;
      for (std::size_t i = 0; i < g.edits.size(); ++i) {
        const EditRec& l = g.edits[i];
        if (i == *winner || !(l.changed & bit) || l.value == kNone) continue;
        if (std::binary_search(replaced.begin(), replaced.end(), l.stamp) ||
            covered.count(hashOf(l, f)))
          continue;
        auto [it, added] = newestLost.try_emplace(hashOf(l, f), i);
        if (!added && S(g.edits[it->second].stamp) < S(l.stamp)) it->second = i;
      }
      for (const auto& [hash, i] : newestLost) lost.insert(i);
    }
    std::optional<std::size_t> newestWithValues;
    for (std::size_t i = 0; i < g.edits.size(); ++i) {
      if (g.edits[i].value != kNone &&
          (!newestWithValues || S(g.edits[*newestWithValues].stamp) < S(g.edits[i].stamp)))
        newestWithValues = i;
    }
    // A field no change with values sets (a copy whose conflict others have
    // since seen, edited here only in its text) shows as the newest change saw it.
    for (int f = 0; f < kFieldCount; ++f) {
      if (t.stamps[f] != 0 || !newestWithValues) continue;
      EditRec& n = g.edits[*newestWithValues];
      from[f] = n.value;
      if (n.real) n.needed = true;
    }
    // Deleted only by a writer that held the newest value of every field: an
    // edit it had not seen, of any field, keeps the template.
    std::array<Stamp, kFieldCount> newestOf;
    for (const EditRec& e : g.edits)
      for (int f = 0; f < kFieldCount; ++f)
        if (e.changed & (1u << f)) newestOf[f] = std::max(newestOf[f], S(e.stamp));
    t.deleted = std::any_of(g.removals.begin(), g.removals.end(), [&](const EditRec& r) {
      for (int f = 0; f < kFieldCount; ++f)
        if (S(st.prevs[r.prev][f]) < newestOf[f]) return false;
      return true;
    });
    if (g.edits.empty()) t.deleted = true;
    t.derived = copyIds.count(id) > 0;
    // Each lost change becomes a copy: a change of its own, with its stamp, so
    // later edits of the copy replace it like any value.
    for (std::size_t i : lost) {
      EditRec& l = g.edits[i];
      if (l.real) l.needed = true;
      const std::string copyId = copyIdFor(id, S(l.stamp));
      TemplateFold& c = st.templates[copyId];
      if (findIn(c.edits, c.editAt, l.stamp) != kNone) continue;
      TemplateValues v = *st.values[l.value].values;
      v.title = copyTitle(v.title, st.names[l.nameOrHashes]);
      v.trigger.clear();
      v.hotkeySlot = 0;
      EditRec rec;
      rec.stamp = l.stamp;
      rec.prev = noPrev;
      rec.nameOrHashes = l.nameOrHashes;
      rec.changed = kAllFields;
      rec.real = false;
      rec.value = internValue(st, v);
      copyIds.insert(copyId);
      appendTo(c.edits, c.editAt, rec);
      // A copy already merged is merged again with its new change.
      pending.push_back(copyId);
    }
    t.codeSetBy = names[trigger];
    g.merged = t;
  }
  // The values into the templates: the last field to take a text takes it
  // over, and a value no field needs any more goes, so the library is not
  // held twice. The changes themselves go first.
  for (const auto& [id, g] : st.templates)
    for (const std::uint32_t v : g.merged.from)
      if (v != kNone) ++st.values[v].uses;
  if (!keep) {
    st.valueIndex.clear();
    st.stampIndex.clear();
  }
  const auto makeWhole = [&](std::string id, const Merged& m) {
    MergedTemplate t;
    t.id = std::move(id);
    for (int f = 0; f < kFieldCount; ++f) {
      t.stamps[f] = S(m.stamps[f]);
      const std::uint32_t v = m.from[f];
      if (v == kNone) continue;
      Value& value = st.values[v];
      if (--value.uses == 0 && !keep)
        takeField(t.values, f, *value.values);
      else
        setField(t.values, f, *value.values);
    }
    for (const std::uint32_t v : m.from)
      if (v != kNone && st.values[v].uses == 0 && !keep) st.values[v].values.reset();
    t.deleted = m.deleted;
    t.derived = m.derived;
    t.copy = m.derived;
    if (m.codeSetBy != kNone) t.codeSetBy = st.names[m.codeSetBy];
    return t;
  };
  if (keep) {
    for (const auto& [id, g] : st.templates) result.templates.push_back(makeWhole(id, g.merged));
  } else {
    // Each template's changes go as it is handed over.
    while (!st.templates.empty()) {
      auto node = st.templates.extract(st.templates.begin());
      result.templates.push_back(makeWhole(std::move(node.key()), node.mapped().merged));
    }
  }
  if (!keep) st = FoldState{};

  // Codes and hotkeys: the newest keeps them.
  std::map<std::string, std::vector<MergedTemplate*>> byCode;
  for (MergedTemplate& t : result.templates) {
    if (t.deleted || !hasContentValues(t.values) || t.values.trigger.empty()) continue;
    std::string code = t.values.trigger[0] == ';' ? t.values.trigger : ";" + t.values.trigger;
    byCode[asciiLower(code)].push_back(&t);
  }
  const auto newestFirst = [](int f) {
    return [f](const MergedTemplate* a, const MergedTemplate* b) {
      return std::tie(b->stamps[f], b->id) < std::tie(a->stamps[f], a->id);
    };
  };
  for (auto& [code, list] : byCode) {
    if (list.size() < 2) continue;
    std::sort(list.begin(), list.end(), newestFirst(trigger));
    for (std::size_t i = 1; i < list.size(); ++i) {
      MergedTemplate& t = *list[i];
      // The PC that gave this template its code names the copy.
      t.values.title = copyTitle(t.values.title, t.codeSetBy);
      t.values.trigger.clear();
      t.values.hotkeySlot = 0;
      t.copy = true;
    }
  }
  std::map<int, std::vector<MergedTemplate*>> bySlot;
  for (MergedTemplate& t : result.templates) {
    if (!t.deleted && t.values.hotkeySlot != 0) bySlot[t.values.hotkeySlot].push_back(&t);
  }
  for (auto& [slot, list] : bySlot) {
    std::sort(list.begin(), list.end(), newestFirst(hotkeySlot));
    for (std::size_t i = 1; i < list.size(); ++i) list[i]->values.hotkeySlot = 0;
  }

  for (const MergedTemplate& t : result.templates)
    if (!t.deleted && t.copy && hasContentValues(t.values)) ++result.copies;
  return result;
}

}  // namespace

MergeFold::MergeFold() : state(std::make_unique<FoldState>()) {}
MergeFold::~MergeFold() = default;
MergeFold::MergeFold(MergeFold&&) noexcept = default;
MergeFold& MergeFold::operator=(MergeFold&&) noexcept = default;

void stageOp(MergeFold& fold, const Op& op) {
  FoldState& st = *fold.state;
  if (op.kind == OpKind::account) {
    st.stagedAccounts.push_back(op);
    return;
  }
  // Ids longer than any the folder reader accepts are cut (none reach here).
  const std::string_view id = std::string_view(op.id).substr(0, UINT16_MAX);
  Staged s{static_cast<std::uint32_t>(st.stagedIds.size()),
           static_cast<std::uint16_t>(id.size()),
           op.kind,
           {}};
  st.stagedIds += id;
  s.rec.stamp = internStamp(st, op.stamp);
  StampIds prev{};
  const std::uint8_t fields = op.kind == OpKind::remove ? kAllFields : op.changed;
  for (int f = 0; f < kFieldCount; ++f)
    if (fields & (1u << f)) prev[f] = internStamp(st, op.prev[f]);
  s.rec.prev = internIn(st.prevs, st.prevIndex, prev);
  if (op.kind == OpKind::edit) {
    s.rec.changed = op.changed;
    if (op.values) {
      s.rec.value = internValue(st, *op.values);
      s.rec.nameOrHashes = internIn(st.names, st.nameIndex, op.deviceName);
    } else {
      FieldHashes h{};
      for (int f = 0; f < kFieldCount; ++f)
        if (op.changed & (1u << f)) h[f] = op.hashes[f];
      s.rec.nameOrHashes = internIn(st.hashes, st.hashesIndex, h);
    }
  }
  st.staged.push_back(std::move(s));
}

std::size_t templatesAfterCommit(const MergeFold& fold) {
  const FoldState& st = *fold.state;
  std::unordered_set<std::string_view> more;
  for (const Staged& s : st.staged) {
    const std::string_view id = std::string_view(st.stagedIds).substr(s.idAt, s.idSize);
    if (st.templates.find(id) == st.templates.end()) more.insert(id);
  }
  return st.templates.size() + more.size();
}

void commitStaged(MergeFold& fold) {
  FoldState& st = *fold.state;
  for (const Staged& s : st.staged) {
    const std::string_view id = std::string_view(st.stagedIds).substr(s.idAt, s.idSize);
    auto it = st.templates.find(id);
    if (it == st.templates.end()) it = st.templates.emplace(std::string(id), TemplateFold{}).first;
    TemplateFold& t = it->second;
    if (s.kind == OpKind::remove)
      addRemoval(t, s.rec);
    else
      addEdit(st, t, s.rec);
  }
  for (Op& op : st.stagedAccounts)
    if (!st.account || st.account->stamp < op.stamp) st.account = std::move(op);
  dropStaged(fold);
}

void dropStaged(MergeFold& fold) {
  fold.state->staged.clear();
  fold.state->staged.shrink_to_fit();
  fold.state->stagedIds.clear();
  fold.state->stagedIds.shrink_to_fit();
  fold.state->stagedAccounts.clear();
}

MergeResult finishMerge(MergeFold&& fold) {
  MergeFold mine = std::move(fold);
  return finishFold(*mine.state, false);
}

std::string copyTitle(const std::string& title, const std::string& deviceName) {
  const std::string suffix = " (bản khác – " + deviceName + ")";
  std::string base = title;
  if (base.size() + suffix.size() > kMaxTitleBytes) {
    std::size_t cut = kMaxTitleBytes > suffix.size() ? kMaxTitleBytes - suffix.size() : 0;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return base + suffix;
}

namespace {

template <class List>
MergeResult mergeList(List& input, bool withCompacted) {
  MergeFold fold;
  for (const Op& op : input) stageOp(fold, op);
  commitStaged(fold);
  FoldState& st = *fold.state;
  MergeResult result = finishFold(st, withCompacted);
  if (!withCompacted) return result;
  // Duplicates: one of each change, the one with values where they differ.
  // Kept in place, in the order first seen: a second list of a hundred
  // thousand changes would double what the round holds, and so would a map of
  // their keys; a sorted list of places takes four bytes a change.
  for (Op& op : input) fillHashes(op);
  std::vector<std::uint32_t> order(input.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  const auto sameKey = [&](std::uint32_t a, std::uint32_t b) {
    const Op& x = input[a];
    const Op& y = input[b];
    return x.kind == y.kind && x.stamp == y.stamp && x.id == y.id;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Op& x = input[a];
    const Op& y = input[b];
    if (x.kind != y.kind) return x.kind < y.kind;
    if (const int c = x.id.compare(y.id); c != 0) return c < 0;
    return x.stamp < y.stamp;
  });
  // from[first place of a change] = the place of the one to keep: the first
  // with values, else the first.
  std::vector<std::uint32_t> from(input.size(), kNone);
  for (std::size_t g = 0; g < order.size();) {
    std::size_t e = g + 1;
    while (e < order.size() && sameKey(order[g], order[e])) ++e;
    std::uint32_t pick = order[g];
    if (!input[pick].values)
      for (std::size_t k = g + 1; k < e; ++k)
        if (input[order[k]].values) {
          pick = order[k];
          break;
        }
    from[order[g]] = pick;
    g = e;
  }
  std::vector<std::uint32_t>().swap(order);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (from[i] == kNone) continue;
    // from[i] >= i >= kept: never a place already written.
    if (from[i] != kept) input[kept] = std::move(input[from[i]]);
    ++kept;
  }
  std::vector<std::uint32_t>().swap(from);
  input.resize(kept);
  for (Op& op : input) {
    if (op.kind == OpKind::edit) {
      const TemplateFold& t = st.templates.at(op.id);
      const std::uint32_t at = findIn(t.edits, t.editAt, st.stampIndex.at(op.stamp));
      if (!t.edits[at].needed) op.values.reset();
    }
  }
  if constexpr (std::is_same_v<List, std::vector<Op>>) {
    result.compacted = std::move(input);
  } else {
    // Taken from the front, so that the list frees as the result grows.
    result.compacted.reserve(input.size());
    while (!input.empty()) {
      result.compacted.push_back(std::move(input.front()));
      input.pop_front();
    }
  }
  return result;
}

}  // namespace

MergeResult mergeOps(std::vector<Op> ops, bool withCompacted) {
  return mergeList(ops, withCompacted);
}
MergeResult mergeFolderOps(std::deque<Op>&& ops, bool withCompacted) {
  return mergeList(ops, withCompacted);
}

}  // namespace quillmar::team
