// The merge as it was first written, over whole lists of changes: the folded
// merge must give exactly what it gives.
#include "tests/team/merge_reference.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <tuple>

#include "library/library_file.h"
#include "team/sha256.h"

namespace quillmar::team::reference {

namespace {

// Same kind, template and stamp: the same change, however many files carry it.
using OpKey = std::tuple<int, std::string, Stamp>;

OpKey keyOf(const Op& op) { return {static_cast<int>(op.kind), op.id, op.stamp}; }

struct Group {
  std::vector<std::size_t> edits;  // indices into the op list
  std::vector<std::size_t> removals;
};

}  // namespace

MergeResult mergeOps(std::vector<Op> input, bool withCompacted) {
  // Duplicates: one of each change, the one with values where they differ.
  std::map<OpKey, std::size_t> byKey;
  std::vector<Op> ops;
  ops.reserve(input.size() * 2);
  for (Op& op : input) {
    fillHashes(op);
    auto [it, added] = byKey.try_emplace(keyOf(op), ops.size());
    if (added) {
      ops.push_back(std::move(op));
    } else if (!ops[it->second].values && op.values) {
      ops[it->second] = std::move(op);
    }
  }
  input.clear();

  MergeResult result;
  std::map<std::string, Group> groups;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    if (op.kind == OpKind::account) {
      if (!result.account || result.account->stamp < op.stamp) result.account = op;
    } else if (op.kind == OpKind::remove) {
      groups[op.id].removals.push_back(i);
    } else {
      groups[op.id].edits.push_back(i);
    }
  }
  const std::size_t realOps = ops.size();
  std::vector<bool> needed(realOps, false);
  std::set<std::string> copyIds;

  std::deque<std::string> pending;
  for (const auto& [id, g] : groups) pending.push_back(id);
  std::map<std::string, MergedTemplate> merged;
  while (!pending.empty()) {
    const std::string id = pending.front();
    pending.pop_front();
    const Group& g = groups[id];
    MergedTemplate t;
    t.id = id;
    std::array<std::string, kFieldCount> names;
    std::set<std::size_t> lost;
    for (int f = 0; f < kFieldCount; ++f) {
      std::optional<std::size_t> winner;
      std::set<Stamp> replaced;
      std::map<Stamp, std::uint64_t> hashOf;
      for (std::size_t i : g.edits) {
        const Op& op = ops[i];
        if (!(op.changed & (1u << f))) continue;
        replaced.insert(op.prev[f]);
        hashOf.emplace(op.stamp, op.hashes[f]);
        if (op.values && (!winner || ops[*winner].stamp < op.stamp)) winner = i;
      }
      if (!winner) continue;
      const Op& w = ops[*winner];
      setField(t.values, f, *w.values);
      t.stamps[f] = w.stamp;
      names[f] = w.deviceName;
      if (*winner < realOps) needed[*winner] = true;
      // Lost: a value nobody replaced while seeing it (no change names its
      // stamp as the one it replaced), other than the winner. A later change
      // that did see it carries it on, and the copy is then no longer needed.
      // A value someone replaced while seeing it is covered wherever else it
      // stands (two PCs that imported one backup), and of equal lost values
      // the newest alone is kept.
      std::set<std::uint64_t> covered{w.hashes[f]};
      for (const Stamp& r : replaced)
        if (const auto it = hashOf.find(r); it != hashOf.end()) covered.insert(it->second);
      std::map<std::uint64_t, std::size_t> newestLost;
      for (std::size_t i : g.edits) {
        const Op& l = ops[i];
        if (i == *winner || !(l.changed & (1u << f)) || !l.values) continue;
        if (replaced.count(l.stamp) || covered.count(l.hashes[f])) continue;
        auto [it, added] = newestLost.try_emplace(l.hashes[f], i);
        if (!added && ops[it->second].stamp < l.stamp) it->second = i;
      }
      for (const auto& [hash, i] : newestLost) lost.insert(i);
    }
    std::optional<std::size_t> newestWithValues;
    for (std::size_t i : g.edits) {
      if (ops[i].values && (!newestWithValues || ops[*newestWithValues].stamp < ops[i].stamp))
        newestWithValues = i;
    }
    // A field no change with values sets (a copy whose conflict others have
    // since seen, edited here only in its text) shows as the newest change saw it.
    for (int f = 0; f < kFieldCount; ++f) {
      if (!t.stamps[f].zero() || !newestWithValues) continue;
      setField(t.values, f, *ops[*newestWithValues].values);
      if (*newestWithValues < realOps) needed[*newestWithValues] = true;
    }
    // Deleted only by a writer that held the newest value of every field: an
    // edit it had not seen, of any field, keeps the template.
    std::array<Stamp, kFieldCount> newestOf;
    for (std::size_t i : g.edits)
      for (int f = 0; f < kFieldCount; ++f)
        if (ops[i].changed & (1u << f)) newestOf[f] = std::max(newestOf[f], ops[i].stamp);
    t.deleted = std::any_of(g.removals.begin(), g.removals.end(), [&](std::size_t r) {
      for (int f = 0; f < kFieldCount; ++f)
        if (ops[r].prev[f] < newestOf[f]) return false;
      return true;
    });
    if (g.edits.empty()) t.deleted = true;
    t.derived = copyIds.count(id) > 0;
    t.copy = t.derived;
    // Each lost change becomes a copy: a change of its own, with its stamp, so
    // later edits of the copy replace it like any value.
    for (std::size_t i : lost) {
      if (i < realOps) needed[i] = true;
      const Op& l = ops[i];
      Op c;
      c.kind = OpKind::edit;
      c.id = copyIdFor(id, l.stamp);
      c.stamp = l.stamp;
      c.changed = (1u << kFieldCount) - 1;
      auto v = std::make_shared<TemplateValues>(*l.values);
      v->title = copyTitle(l.values->title, l.deviceName);
      v->trigger.clear();
      v->hotkeySlot = 0;
      c.values = std::move(v);
      fillHashes(c);
      c.deviceName = l.deviceName;
      const std::string copyId = c.id;
      if (!byKey.try_emplace(keyOf(c), ops.size()).second) continue;
      copyIds.insert(copyId);
      groups[copyId].edits.push_back(ops.size());
      ops.push_back(std::move(c));
      // A copy already merged is merged again with its new change.
      merged.erase(copyId);
      pending.push_back(copyId);
    }
    t.codeSetBy = names[trigger];
    merged[id] = std::move(t);
  }

  // Codes and hotkeys: the newest keeps them.
  std::map<std::string, std::vector<MergedTemplate*>> byCode;
  for (auto& [id, t] : merged) {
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
  for (auto& [id, t] : merged) {
    if (!t.deleted && t.values.hotkeySlot != 0) bySlot[t.values.hotkeySlot].push_back(&t);
  }
  for (auto& [slot, list] : bySlot) {
    std::sort(list.begin(), list.end(), newestFirst(hotkeySlot));
    for (std::size_t i = 1; i < list.size(); ++i) list[i]->values.hotkeySlot = 0;
  }

  for (auto& [id, t] : merged) {
    if (!t.deleted && t.copy && hasContentValues(t.values)) ++result.copies;
    result.templates.push_back(std::move(t));
  }
  for (std::size_t i = 0; withCompacted && i < realOps; ++i) {
    Op& op = ops[i];
    if (op.kind == OpKind::edit && !needed[i]) op.values.reset();
    result.compacted.push_back(std::move(op));
  }
  return result;
}

}  // namespace quillmar::team::reference
