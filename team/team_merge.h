// The deterministic merge of every change in the team folder: the same set of
// changes gives the same library on every PC, whatever order they arrived in.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "team/team_ops.h"

namespace quillmar::team {

struct MergedTemplate {
  std::string id;                         // lower-case
  TemplateValues values;                  // as the library shows it (code and hotkey rules applied)
  std::array<Stamp, kFieldCount> stamps;  // stamp of each field's value; zero = never set
  bool deleted = false;
  std::string codeSetBy;  // name of the PC whose change set the code
  bool derived = false;   // made by the merge from a lost change
  bool copy =
      false;  // a "bản khác" copy kept beside its template, or a template that lost its code
};

struct MergeResult {
  // By id; a deque, so that a caller that takes them in order frees them as it goes.
  std::deque<MergedTemplate> templates;
  std::optional<Op> account;  // the newest QR account
  std::size_t copies = 0;     // copies not deleted
  // With `withCompacted`, the changes that still matter, for a snapshot: values are kept only where
  // a field shows them or a copy is made from them; the rest keep just what they overwrote, which
  // decides later merges.
  std::vector<Op> compacted;
};

// Per field, the value with the newest stamp wins. A value that lost to
// another without its writer having seen it (no change names its stamp as the
// one it replaced) and that differs from the winner is kept as a copy, titled
// "<title> (bản khác – <PC name>)", without code or hotkey, with an id derived
// from the template and the lost change, so every PC makes the same copy once.
// A deletion hides a template only if its writer held the newest value of
// every field.
// Of templates sharing a code (ASCII case ignored), the one whose code is newest
// keeps it; each other one shows as such a copy. Of templates sharing a
// hotkey, the newest keeps it. Duplicated changes count once.
MergeResult mergeOps(std::vector<Op> ops, bool withCompacted = false);
// The same for a list that grows as a folder is read (no copy when it grows).
MergeResult mergeFolderOps(std::deque<Op>&& ops, bool withCompacted = false);

// The same merge fed one change at a time, as a folder is read: each distinct
// stamp, value and name is held once and each change takes a few numbers, so
// twenty PCs publishing one library cost little more than the library.
// Changes are staged per file and count only once their file proved whole.
struct FoldState;
struct MergeFold {
  MergeFold();
  ~MergeFold();
  MergeFold(MergeFold&&) noexcept;
  MergeFold& operator=(MergeFold&&) noexcept;
  std::unique_ptr<FoldState> state;
};
void stageOp(MergeFold& fold, const Op& op);
// Distinct template ids once the staged changes are committed.
std::size_t templatesAfterCommit(const MergeFold& fold);
void commitStaged(MergeFold& fold);
void dropStaged(MergeFold& fold);
// mergeOps of every committed change, without `compacted`.
MergeResult finishMerge(MergeFold&& fold);

// A copy's id: a UUID made from a hash of the template and the lost change,
// so that every PC names the copy alike.
std::string copyIdFor(const std::string& id, const Stamp& lost);

// Field `f` of `from` into `v`.
void setField(TemplateValues& v, int f, const TemplateValues& from);

// The title of a copy: `title` cut at a character boundary to leave room.
std::string copyTitle(const std::string& title, const std::string& deviceName);

}  // namespace quillmar::team
