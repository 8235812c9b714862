// Change files as read from a hostile folder, and the merge's rules.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "library/library_file.h"
#include "team/team_merge.h"
#include "team/team_ops.h"
#include "tests/team/merge_reference.h"

namespace quillmar::team {
namespace {

// These ids have the form that change file names carry: 32 lowercase hex characters. The file name
// test refuses the same length in uppercase. They also sort kA < kB < kC.
const std::string kA(32, 'a');
const std::string kB(32, 'b');
const std::string kC(32, 'c');
const std::string kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kId2 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// The arguments are not in the order of Stamp's own members, which are time, counter, device. As
// text the order is the same as the members': at(5, kA) reads "5.0." followed by kA.
Stamp at(std::int64_t ms, const std::string& device, std::uint32_t counter = 0) {
  return Stamp{ms, counter, device};
}

// The defaults mean no code and no hotkey: the merge leaves "" and slot 0 on a copy that may not
// keep its own.
TemplateValues values(std::string title, std::string text, std::string code = "", int slot = 0) {
  TemplateValues v;
  v.title = std::move(title);
  v.text = std::move(text);
  v.trigger = std::move(code);
  v.hotkeySlot = slot;
  return v;
}

// An edit of `fields` on `id` replacing `prev` (the same stamp for each field).
Op edit(const std::string& id, Stamp stamp, std::uint8_t fields, Stamp prev, TemplateValues v,
        std::string name = "PC") {
  Op op;
  op.id = id;
  op.stamp = std::move(stamp);
  op.changed = fields;
  // Fields outside the mask keep the default stamp in prev, so an edit says what it replaced only
  // for what it changed.
  for (int f = 0; f < kFieldCount; ++f)
    if (fields & (1u << f)) op.prev[f] = prev;
  // The values are a whole template even when one field changed; the mask decides which of them
  // count. Copies of the Op share this one const object, so a test can put an op in several lists
  // cheaply.
  op.values = std::make_shared<const TemplateValues>(std::move(v));
  op.deviceName = std::move(name);
  return op;
}

// The lowest kFieldCount bits set, one for each field; bit f belongs to the field with index f, as
// edit() reads it.
constexpr std::uint8_t kAll = (1u << kFieldCount) - 1;
constexpr std::uint8_t kText = 1u << text;

// A deletion by a writer that held `seenStamp` for every field.
Op removal(const std::string& id, Stamp stamp, Stamp seenStamp) {
  Op op;
  op.kind = OpKind::remove;
  op.id = id;
  op.stamp = std::move(stamp);
  // A deletion changes no single field, so it names a seen stamp for each one. The merge compares
  // them field by field, and a test can overwrite one entry to model a writer that saw only part
  // of the edits.
  op.prev.fill(seenStamp);
  return op;
}

// The pointers lead into r.templates, so they hold only while r lives. Passing a temporary result
// works only if it is used up in the same expression, as with visible(mergeOps(mixed)).size().
std::vector<const MergedTemplate*> visible(const MergeResult& r) {
  std::vector<const MergedTemplate*> out;
  for (const auto& t : r.templates)
    if (!t.deleted) out.push_back(&t);
  return out;
}

TEST(TeamFileNames, OnlyExactNamesAreChangeOrPictureFiles) {
  const std::string hash(64, 'e');
  // Sequence numbers start at 1 and have no leading zeros, and the last row has more digits than
  // 64 bits can hold. The others are names a sync service or an unfinished write leaves behind,
  // plus a path; a loose match would count one change file twice or leave the folder.
  struct Row {
    std::string name;
    bool change;
  } rows[] = {
      {kA + "-1.qmops", true},
      {kA + "-123456.qmops", true},
      {kA + "-0.qmops", false},
      {kA + "-01.qmops", false},
      {kA + "-1 (1).qmops", false},
      {kA + "-1 (conflicted copy 2027-01-03).qmops", false},
      {"." + kA + "-1.qmops.tmp", false},
      {kA + "-1.qmops.icloud", false},
      {std::string(32, 'A') + "-1.qmops", false},
      {"../" + kA + "-1.qmops", false},
      {kA + "-99999999999999999999999.qmops", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(parseChangeFileName(r.name).has_value(), r.change);
  }
  EXPECT_TRUE(parsePictureFileName(hash + ".qmpic"));
  EXPECT_FALSE(parsePictureFileName(hash + " (1).qmpic"));
  // The right length, but g is not a hex digit.
  EXPECT_FALSE(parsePictureFileName(std::string(64, 'g') + ".qmpic"));
}

TEST(TeamChangeFile, ReadsBackWhatItWritesAndRefusesAnyDamage) {
  ChangeFile file{kA, 3, "Máy quầy 1", 1'700'000'000'000, false, {}};
  // The ops carry the stamp of kA because a file may hold only its own device's changes. The
  // deletion below has seen 4 of kB, which is older than its own 5, as a replaced stamp must be.
  file.ops.push_back(
      edit(kId, at(5, kA), kAll, Stamp{}, values("Báo giá", "Giá 100k", ";baogia", 2)));
  file.ops.push_back(removal(kId2, at(5, kA), at(4, kB)));
  Op account;
  account.kind = OpKind::account;
  account.stamp = at(5, kA);
  QrProfile profile;
  profile.bankID = "970436";
  profile.accountNumber = "0123";
  account.account = std::make_shared<const QrProfile>(profile);
  file.ops.push_back(account);
  const std::string bytes = writeChangeFile(file);
  const auto name = parseChangeFileName(changeFileName(kA, 3));
  ASSERT_TRUE(name);
  const auto back = parseChangeFile(bytes, *name, 100);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->ops.size(), 3u);
  EXPECT_EQ(back->deviceName, "Máy quầy 1");
  // The parser builds its own objects, so the contents are compared, not the shared pointers.
  EXPECT_EQ(*back->ops[0].values, *file.ops[0].values);
  EXPECT_EQ(back->ops[1].prev, file.ops[1].prev);
  EXPECT_EQ(accountOf(back->ops[2]), accountOf(account));

  // The search starts before the final line break and so finds the one ahead of the end line. For
  // "H\nO\nE\n" it starts at 4 and finds 3, and the first four bytes, "H\nO\n", are whole lines
  // lacking only the end mark.
  const auto lastLine = bytes.rfind('\n', bytes.size() - 2);
  struct Row {
    const char* what;
    std::string bytes;
    ChangeFileName name;
  } rows[] = {
      {"cut before the end line", bytes.substr(0, lastLine + 1), *name},
      {"cut inside a line", bytes.substr(0, bytes.size() / 2), *name},
      {"without the last line break", bytes.substr(0, bytes.size() - 1), *name},
      {"junk after the end", bytes + "{}\n", *name},
      {"renamed to another seq", bytes, {kA, 4}},
      {"renamed to another device", bytes, {kB, 3}},
      {"empty", "", *name},
      {"nested too deep for a template", std::string(100000, '[') + "\n", *name},
      {"over the record budget", bytes, *name},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The file has three records, so a budget of 2 is one too few, while 100 leaves the other rows
    // to fail for their own reason.
    const std::size_t budget = std::string_view(r.what) == "over the record budget" ? 2 : 100;
    EXPECT_FALSE(parseChangeFile(r.bytes, r.name, budget));
  }
}

TEST(TeamChangeFile, RefusesRecordsThatBreakTheLibrarysRules) {
  const auto name = *parseChangeFileName(changeFileName(kA, 1));
  const std::string head = R"({"quillmar-team":1,"device":")" + kA +
                           R"(","seq":1,"name":"A","time":1,"snapshot":false})"
                           "\n";
  // One valid edit of the text, stamped 5.0 by kA to match the device in the head. It lists the
  // field in "c" and the stamp it replaced in "p"; the empty stamp there means it replaced
  // nothing.
  const std::string good =
      R"({"k":"e","id":")" + kId + R"(","s":"5.0.)" + kA +
      R"(","n":"A","c":["text"],"p":{"text":""},"v":{"title":"t","trigger":"","text":"x","picture":"","dynamicQR":false,"quickReply":false,"hotkeySlot":0}})";
  // The unchanged line must be accepted, or the refusals below would prove nothing.
  ASSERT_TRUE(parseChangeFile(head + good + "\n{\"end\":1}\n", name, 10));
  // Replaces the first match only, in the record and not in the head. The searched text must occur
  // in the good line: otherwise find gives npos and replace throws.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string line = good;
    line.replace(line.find(from), from.size(), to);
    return head + line + "\n{\"end\":1}\n";
  };
  // Each row breaks one rule by a small step where it can: 2001 bytes against a limit of 2000, or
  // a replaced stamp 9.0 in a change stamped 5.0. The NUL is written as a JSON escape, so the line
  // stays valid JSON and the refusal must come from the check of the text.
  struct Row {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"a path as id", replaced(kId, "../../../../etc/passwd")},
      {"another device's change", replaced("5.0." + kA, "5.0." + kB)},
      {"hotkey 10", replaced("\"hotkeySlot\":0", "\"hotkeySlot\":10")},
      {"a picture name that is a path",
       replaced("\"picture\":\"\"", "\"picture\":\"../../x.png\"")},
      {"NUL in a text", replaced("\"text\":\"x\"", "\"text\":\"a\\u0000b\"")},
      {"a replaced stamp newer than the change",
       replaced("\"p\":{\"text\":\"\"}", "\"p\":{\"text\":\"9.0." + kB + "\"}")},
      {"a field named twice", replaced("[\"text\"]", "[\"text\",\"text\"]")},
      {"an unknown field", replaced("[\"text\"]", "[\"colour\"]")},
      {"a title over 2000 bytes",
       replaced("\"title\":\"t\"", "\"title\":\"" + std::string(2001, 't') + "\"")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(parseChangeFile(r.bytes, name, 10));
  }
}

// Device ids are held as bytes: they must order and read back as their text.
TEST(TeamClock, DeviceIdsOrderAndReadBackAsTheirText) {
  // The list crosses the places where bytes and text could part: 0f to 10, and 9f to a0, where
  // digits give way to letters. It starts with 32 zeros, so the default id must sort before even
  // that one.
  const std::string ids[] = {std::string(32, '0'),
                             "0000000000000000000000000000000f",
                             "00000000000000000000000000000010",
                             "9fffffffffffffffffffffffffffffff",
                             "a0000000000000000000000000000000",
                             kA,
                             kB,
                             std::string(32, 'f')};
  for (const std::string& a : ids) {
    SCOPED_TRACE(a);
    EXPECT_EQ(DeviceId(a).str(), a);
    EXPECT_LT(DeviceId(), DeviceId(a));  // the zero stamp's none comes first
    for (const std::string& b : ids) EXPECT_EQ(DeviceId(a) < DeviceId(b), a < b) << b;
  }
  EXPECT_EQ(stampText(*parseStamp("5.1." + kA)), "5.1." + kA);
}

TEST(TeamClock, AnEditAfterSeeingAnotherWinsOverAClockDaysAhead) {
  Clock fast, slow;
  const std::int64_t day = 86'400'000;
  const Stamp ahead = tick(fast, 10 * day, kA);  // A's clock runs ten days ahead
  // B must take in A's stamp before it ticks. Its own clock reads day 1 against A's day 10, so
  // without this step its edit would be stamped older and lose to the text it replaced.
  seen(slow, ahead);
  const Stamp after = tick(slow, 1 * day, kB);  // B, on time, edits after seeing A's edit
  EXPECT_LT(ahead, after);

  const auto r = mergeOps({edit(kId, ahead, kAll, Stamp{}, values("T", "from A")),
                           edit(kId, after, kText, ahead, values("T", "from B"))});
  ASSERT_EQ(visible(r).size(), 1u);
  EXPECT_EQ(visible(r)[0]->values.text, "from B");
  EXPECT_EQ(r.copies, 0u);
}

TEST(TeamMerge, ConcurrentEditsOfOneFieldKeepTheLoserAsACopyWithoutCodeOrHotkey) {
  const Op base =
      edit(kId, at(1, kA), kAll, Stamp{}, values("Báo giá", "v0", ";baogia", 3), "Máy A");
  // B and C both replace stamp 1 and neither names the other's, which makes them concurrent. C's 6
  // is newer than B's 5, so "v-C" stays on the template and "v-B" moves to a copy.
  const Op fromB =
      edit(kId, at(5, kB), kText, at(1, kA), values("Báo giá", "v-B", ";baogia", 3), "Máy B");
  const Op fromC =
      edit(kId, at(6, kC), kText, at(1, kA), values("Báo giá", "v-C", ";baogia", 3), "Máy C");
  // Every order and duplicates give the same result.
  const auto r1 = mergeOps({base, fromB, fromC});
  const auto r2 = mergeOps({fromC, fromB, fromC, base, fromB});
  ASSERT_EQ(visible(r1).size(), 2u);
  ASSERT_EQ(r1.templates.size(), r2.templates.size());
  // Compared by position, so the order of the templates and the id of the copy must not depend on
  // the order of the changes either.
  for (std::size_t i = 0; i < r1.templates.size(); ++i) {
    EXPECT_EQ(r1.templates[i].id, r2.templates[i].id);
    EXPECT_EQ(r1.templates[i].values, r2.templates[i].values);
  }
  const MergedTemplate* original = nullptr;
  const MergedTemplate* copy = nullptr;
  for (const auto* t : visible(r1)) (t->id == kId ? original : copy) = t;
  ASSERT_TRUE(original && copy);
  EXPECT_EQ(original->values.text, "v-C");
  EXPECT_EQ(original->values.trigger, ";baogia");
  EXPECT_EQ(copy->values.text, "v-B");
  EXPECT_EQ(copy->values.title, "Báo giá (bản khác – Máy B)");
  EXPECT_EQ(copy->values.trigger, "");
  EXPECT_EQ(copy->values.hotkeySlot, 0);
  EXPECT_EQ(r1.copies, 1u);

  // Editing the copy (after seeing it) keeps one copy, with the new text.
  const Op copyEdit =
      edit(copy->id, at(9, kA), kText, at(5, kB), values(copy->values.title, "merged by hand"));
  // The copy is derived again here from the same losing edit. Its id must come out the same as
  // before, or the edit would land on a third template.
  const auto r3 = mergeOps({base, fromB, fromC, copyEdit});
  ASSERT_EQ(visible(r3).size(), 2u);
  for (const auto* t : visible(r3)) {
    if (t->id != kId) {
      EXPECT_EQ(t->values.text, "merged by hand");
    }
  }
}

TEST(TeamMerge, DifferentFieldsOrEqualValuesMergeWithoutCopies) {
  const Op base = edit(kId, at(1, kA), kAll, Stamp{}, values("T", "v0"));
  // The name is qualified because the variable title is already in scope in its own initializer
  // and hides the field of that name.
  const Op title = edit(kId, at(5, kB), 1u << quillmar::team::title, at(1, kA), values("T2", "v0"));
  const Op body = edit(kId, at(6, kC), kText, at(1, kA), values("T", "v1"));
  // Concurrent with body on the same field, but both write "v1", so there is no differing text to
  // save in a copy.
  const Op sameAsBody = edit(kId, at(7, kA), kText, at(1, kA), values("T", "v1"));
  const auto r = mergeOps({base, title, body, sameAsBody});
  ASSERT_EQ(visible(r).size(), 1u);
  EXPECT_EQ(visible(r)[0]->values.title, "T2");
  EXPECT_EQ(visible(r)[0]->values.text, "v1");
}

TEST(TeamMerge, PcsThatImportedOneBackupMakeNoCopiesWhenOneOfThemEdits) {
  const TemplateValues same = values("T", "v0", ";t");
  const Op fromA = edit(kId, at(1, kA), kAll, Stamp{}, same);
  const Op fromB = edit(kId, at(2, kB), kAll, Stamp{}, same);
  // This edit saw only B's stamp, 2. A's change, stamp 1, is not named by anyone, yet its "v0"
  // equals the value replaced, so it must count as replaced too and not come back as a copy.
  const Op later = edit(kId, at(3, kC), kText, at(2, kB), values("T", "v1", ";t"));
  const auto full = mergeOps({fromA, fromB, later}, true);
  ASSERT_EQ(visible(full).size(), 1u);
  EXPECT_EQ(visible(full)[0]->values.text, "v1");
  // A PC that has only a compacted snapshot of it, and A's file, agrees.
  std::vector<Op> mixed = full.compacted;
  mixed.push_back(fromA);
  EXPECT_EQ(visible(mergeOps(mixed)).size(), 1u);
}

TEST(TeamMerge, AnEditWinsOverAConcurrentDeletionButNotOverOneThatSawIt) {
  const Op base = edit(kId, at(1, kA), kAll, Stamp{}, values("T", "v0"));
  const Op edited = edit(kId, at(5, kB), kText, at(1, kA), values("T", "v1"));
  // The deletion is newer, 9 against 5, but it saw only stamp 1, so the text edit survives. In the
  // next check it saw 5 and wins. Only one id is in play, so templates[0] is that template.
  EXPECT_FALSE(mergeOps({base, edited, removal(kId, at(9, kC), at(1, kA))}).templates[0].deleted);
  EXPECT_TRUE(mergeOps({base, edited, removal(kId, at(9, kC), at(5, kB))}).templates[0].deleted);
  // The deleting PC saw a newer code change but not the text edit: kept.
  const Op code = edit(kId, at(7, kC), 1u << trigger, at(1, kA), values("T", "v0", ";x"));
  Op partlySeen = removal(kId, at(9, kC), at(1, kA));
  // The deletion has now seen 7 for the code but still only 1 for the text, whose latest edit is
  // 5. Comparing just the newest stamp seen, 7, with 5 would take the text edit as seen and lose
  // "v1".
  partlySeen.prev[trigger] = at(7, kC);
  const auto kept = mergeOps({base, edited, code, partlySeen});
  ASSERT_FALSE(kept.templates[0].deleted);
  EXPECT_EQ(kept.templates[0].values.text, "v1");
}

TEST(TeamMerge, TheNewerCodeKeepsItAndTheOtherTemplateShowsAsACopy) {
  const Op first = edit(kId, at(1, kA), kAll, Stamp{}, values("Giá sỉ", "x", ";gia", 4), "Máy A");
  // The codes differ only in case and still clash, as do the two hotkeys. Stamp 2 beats 1, so this
  // template keeps both and the older one loses them and is marked in its title.
  const Op second = edit(kId2, at(2, kB), kAll, Stamp{}, values("Giá lẻ", "y", ";GIA", 4), "Máy B");
  const auto r = mergeOps({second, first});
  ASSERT_EQ(visible(r).size(), 2u);
  for (const auto* t : visible(r)) {
    if (t->id == kId2) {
      EXPECT_EQ(t->values.trigger, ";GIA");
      EXPECT_EQ(t->values.hotkeySlot, 4);
    } else {
      EXPECT_EQ(t->values.title, "Giá sỉ (bản khác – Máy A)");
      EXPECT_EQ(t->values.trigger, "");
      EXPECT_EQ(t->values.hotkeySlot, 0);
    }
  }
  EXPECT_EQ(r.copies, 1u);
}

TEST(TeamMerge, ACompactedSetMergesLikeTheFullOne) {
  const Op base = edit(kId, at(1, kA), kAll, Stamp{}, values("T", "v0"));
  const Op e1 = edit(kId, at(2, kA), kText, at(1, kA), values("T", "v1"));
  const Op e2 = edit(kId, at(3, kB), kText, at(2, kA), values("T", "v2"));
  // Replaces stamp 1 while the others form a chain, 1 to 2 to 3 to 5. It is therefore concurrent
  // with the chain's end, and "vC" becomes the one copy.
  const Op lost = edit(kId, at(4, kC), kText, at(1, kA), values("T", "vC"));
  const Op late = edit(kId, at(5, kA), kText, at(3, kB), values("T", "v3"));
  const auto full = mergeOps({base, e1, e2, lost, late}, true);
  std::size_t withValues = 0;
  for (const Op& op : full.compacted) withValues += op.values ? 1 : 0;
  // At least one of the five changes must have shed its values; otherwise compaction would save
  // nothing.
  EXPECT_LT(withValues, 5u);
  // A PC that gets the compacted set and a late copy of an overwritten change
  // still sees the same library.
  std::vector<Op> mixed = full.compacted;
  // e1 returns with its full text. The compacted set must still show that stamp 2 was replaced, or
  // "v1" would look concurrent with "v3" and make a second copy.
  mixed.push_back(e1);
  const auto again = mergeOps(mixed);
  ASSERT_EQ(full.templates.size(), again.templates.size());
  for (std::size_t i = 0; i < full.templates.size(); ++i)
    EXPECT_EQ(full.templates[i].values, again.templates[i].values);
  EXPECT_EQ(full.copies, 1u);
}

// Random histories of three templates on three PCs: duplicated, compacted and
// concurrent changes, deletions, codes and hotkeys. The folded merge, fed one
// change at a time with some files staged and dropped, gives exactly what the
// merge over the whole list gives.
TEST(TeamMerge, TheFoldedMergeGivesWhatTheWholeListGives) {
  const std::string devices[] = {kA, kB, kC};
  const std::string ids[] = {kId, kId2, "a3bb189e-8bf9-3888-9912-ace4e6543002"};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Starts with the empty stamp, so a change can replace nothing and pick() is not asked to
    // divide by zero.
    std::vector<Stamp> seenStamps{Stamp{}};
    std::vector<Op> ops;
    // The bound is drawn again before each pass, so a history has at least 4 passes and at most
    // 27, and short ones are likelier.
    for (int n = 0; n < 4 + pick(24); ++n) {
      // Only 12 times, 3 devices and 2 counters give 72 possible stamps, so different changes
      // often share one.
      const Stamp stamp = at(1 + pick(12), devices[pick(3)], static_cast<std::uint32_t>(pick(2)));
      const std::string& id = ids[pick(3)];
      // Any earlier stamp may be picked, even one newer than the change itself. A change file with
      // such a record is refused, but the merges must agree on it all the same.
      const Stamp prev =
          seenStamps[static_cast<std::size_t>(pick(static_cast<int>(seenStamps.size())))];
      Op op;
      const int kind = pick(10);
      if (kind == 0) {
        op = removal(id, stamp, prev);
      } else if (kind == 1) {
        op.kind = OpKind::account;
        op.stamp = stamp;
        QrProfile profile;
        profile.accountNumber = std::to_string(pick(3));
        op.account = std::make_shared<const QrProfile>(std::move(profile));
      } else {
        const std::string code = pick(3) == 0 ? "" : ";c" + std::to_string(pick(3));
        // Adding 1 keeps the mask between 1 and kAll, so an edit changes at least one field. The
        // few titles, texts, codes and slots make equal values and clashes common.
        op = edit(
            id, stamp, static_cast<std::uint8_t>(1 + pick(kAll)), prev,
            values("T" + std::to_string(pick(2)), "v" + std::to_string(pick(3)), code, pick(3)),
            "PC " + std::to_string(pick(3)));
        if (pick(5) == 0) {  // as a snapshot keeps a change nobody needs
          // The hashes are filled in while the values are still there; afterwards they are what is
          // left of the content.
          fillHashes(op);
          op.values.reset();
        }
      }
      seenStamps.push_back(stamp);
      ops.push_back(op);
      if (pick(6) == 0) ops.push_back(op);
    }
    const MergeResult expected = reference::mergeOps(ops, true);
    const MergeResult whole = mergeOps(ops, true);
    MergeFold fold;
    for (const Op& op : ops) {
      stageOp(fold, op);
      // Commits after about one change in four, so a batch may hold several changes, as a file
      // does.
      if (pick(4) == 0) commitStaged(fold);
      if (pick(8) == 0) {  // a refused file: the changes read of it never count
        // The good changes staged so far are committed first, since dropStaged would otherwise
        // discard them with the stray one.
        commitStaged(fold);
        Op stray = op;
        // Real times run from 1 to 12, so a stray that leaked in would be newer than the rest and
        // could show in the result.
        stray.stamp.ms += 100;
        stageOp(fold, stray);
        dropStaged(fold);
      }
    }
    // The last changes may still be staged.
    commitStaged(fold);
    const MergeResult folded = finishMerge(std::move(fold));
    for (const MergeResult* r : {&whole, &folded}) {
      SCOPED_TRACE(r == &whole ? "whole" : "folded");
      ASSERT_EQ(r->templates.size(), expected.templates.size());
      for (std::size_t i = 0; i < expected.templates.size(); ++i) {
        const MergedTemplate& a = r->templates[i];
        const MergedTemplate& b = expected.templates[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.values, b.values);
        EXPECT_EQ(a.stamps, b.stamps);
        EXPECT_EQ(std::tie(a.deleted, a.codeSetBy, a.derived, a.copy),
                  std::tie(b.deleted, b.codeSetBy, b.derived, b.copy));
      }
      EXPECT_EQ(r->copies, expected.copies);
      ASSERT_EQ(r->account.has_value(), expected.account.has_value());
      if (expected.account) {
        EXPECT_EQ(r->account->stamp, expected.account->stamp);
      }
    }
    // Compaction is compared for the whole-list merge only; the folded result is checked for
    // templates, copies and account.
    ASSERT_EQ(whole.compacted.size(), expected.compacted.size());
    for (std::size_t i = 0; i < expected.compacted.size(); ++i) {
      const Op& a = whole.compacted[i];
      const Op& b = expected.compacted[i];
      EXPECT_EQ(std::tie(a.kind, a.id, a.stamp, a.changed, a.prev, a.hashes),
                std::tie(b.kind, b.id, b.stamp, b.changed, b.prev, b.hashes));
      // Checks only whether the values were kept: each merge must drop them from the same changes.
      EXPECT_EQ(a.values != nullptr, b.values != nullptr);
    }
  }
}

}  // namespace
}  // namespace quillmar::team
