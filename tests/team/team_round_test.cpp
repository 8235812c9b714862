// Whole rounds over real folders: several PCs behind a simulated sync service
// that delivers late, partly, twice and out of order, with skewed clocks and
// PCs offline; the account guard; a hostile folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

#include "library/base64.h"
#include "library/library_file.h"
#include "library/snippet_id.h"
#include "team/sha256.h"
#include "team/team_round.h"

namespace quillmar::team {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Scratch {
  fs::path path;
  Scratch() {
    static int n = 0;
    path = fs::temp_directory_path() /
           ("quillmar-team-" + std::to_string(std::random_device{}()) + "-" + std::to_string(n++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

constexpr std::int64_t kStart = 1'798'000'000'000;  // a day in 2026
constexpr std::int64_t kDay = 86'400'000;

struct Pc {
  std::string name;
  fs::path data, replica;
  std::int64_t skew = 0;
  bool offline = false;
  std::map<std::string, std::string> written;  // what the sync service last put in the replica
  std::set<std::string> present;               // names in the replica after the last scan
};

LibraryDocument load(const Pc& pc) { return libraryFileAccess(pc.data / "library.json").load(); }
void save(const Pc& pc, const LibraryDocument& doc) {
  writeLibraryDocument(pc.data / "library.json", doc, ReadBack::no);
}

RoundResult round(const Pc& pc, std::int64_t now, bool accept = false) {
  RoundOptions o{pc.replica, pc.data, pc.name, now + pc.skew, accept};
  return runRound(o, libraryFileAccess(pc.data / "library.json"));
}

bool hasText(const SnippetRecord& r) {
  return !r.text.empty() || !r.imageData.empty() || r.dynamicQR;
}

// The sync service: one cloud copy of every file, replicas updated late.
struct Service {
  std::map<std::string, std::string> cloud;
  std::mt19937& rng;

  bool chance(double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; }

  void upload(Pc& pc) {
    std::set<std::string> now;
    for (const auto& e : fs::directory_iterator(pc.replica)) {
      const std::string name = e.path().filename().string();
      if (name[0] == '.') continue;
      now.insert(name);
      const std::string bytes = readAll(e.path());
      const auto w = pc.written.find(name);
      if (w != pc.written.end() && w->second == bytes) continue;  // ours, unchanged
      cloud[name] = bytes;
      pc.written[name] = bytes;
    }
    for (const std::string& name : pc.present)
      if (!now.count(name)) {
        cloud.erase(name);
        pc.written.erase(name);
      }
    pc.present = now;
  }

  void download(Pc& pc, bool everything) {
    for (const auto& [name, bytes] : cloud) {
      const auto w = pc.written.find(name);
      if (w != pc.written.end() && w->second == bytes) continue;
      if (!everything && chance(0.4)) continue;  // late
      std::string put = bytes;
      if (!everything && chance(0.2)) put = bytes.substr(0, bytes.size() * 2 / 3);  // partial
      writeAll(pc.replica / name, put);
      pc.written[name] = put;
      pc.present.insert(name);
      if (chance(0.15)) {
        // Duplicates under names the service makes up.
        const std::string stem = name.substr(0, name.find('.'));
        const std::string ext = name.substr(name.find('.'));
        writeAll(pc.replica / (stem + (chance(0.5) ? " (1)" : " (conflicted copy)") + ext), bytes);
      }
    }
    for (auto it = pc.written.begin(); it != pc.written.end();) {
      if (!cloud.count(it->first) && (everything || chance(0.5))) {
        fs::remove(pc.replica / it->first);
        pc.present.erase(it->first);
        it = pc.written.erase(it);
      } else {
        ++it;
      }
    }
  }
};

struct History {
  std::set<std::string> texts;        // every text a user typed
  std::set<std::string> overwritten;  // texts a user replaced or deleted while seeing them
  int counter = 0;
};

// One random user action on one PC's library, as the editor would make it.
void userAction(Pc& pc, std::mt19937& rng, History& h) {
  LibraryDocument doc = load(pc);
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < doc.snippets.size(); ++i)
    if (hasText(doc.snippets[i])) shown.push_back(i);
  const int action = std::uniform_int_distribution<>(0, 9)(rng);
  const std::string fresh = "text-" + std::to_string(++h.counter);
  if (shown.empty() || action < 3) {
    SnippetRecord r;
    r.id = newSnippetId();
    r.title = "Mẫu " + std::to_string(h.counter);
    r.text = fresh;
    doc.snippets.push_back(r);
    h.texts.insert(fresh);
  } else {
    SnippetRecord& r =
        doc.snippets[shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(rng)]];
    if (action < 7) {
      h.overwritten.insert(r.text);
      r.text = fresh;
      h.texts.insert(fresh);
    } else if (action < 9) {
      // A code that no other template here has, as the editor demands.
      const std::string code = ";c" + std::to_string(std::uniform_int_distribution<>(1, 4)(rng));
      const bool taken =
          std::any_of(doc.snippets.begin(), doc.snippets.end(),
                      [&](const SnippetRecord& x) { return asciiLower(x.trigger) == code; });
      if (!taken) r.trigger = code;
    } else {
      h.overwritten.insert(r.text);
      r = SnippetRecord{};
      r.id = newSnippetId();
    }
  }
  save(pc, doc);
}

std::map<std::string, SnippetRecord> shownById(const LibraryDocument& doc) {
  std::map<std::string, SnippetRecord> out;
  for (const SnippetRecord& r : doc.snippets)
    if (hasText(r)) out[asciiLower(r.id)] = r;
  return out;
}

class TeamSimulation : public ::testing::TestWithParam<unsigned> {};

TEST_P(TeamSimulation, AllPcsConvergeAndNoEditIsLost) {
  std::mt19937 rng(GetParam());
  Scratch dir;
  const std::int64_t skews[] = {0, 3 * kDay, -2 * kDay, 3'600'000};
  std::vector<Pc> pcs;
  for (int i = 0; i < 4; ++i) {
    Pc pc;
    pc.name = "Máy quầy " + std::to_string(i + 1);
    pc.data = dir.path / ("data" + std::to_string(i));
    pc.replica = dir.path / ("folder" + std::to_string(i));
    pc.skew = skews[i];
    fs::create_directories(pc.data);
    fs::create_directories(pc.replica);
    pcs.push_back(pc);
  }
  Service service{{}, rng};
  History history;
  std::int64_t now = kStart;
  for (int step = 0; step < 70; ++step) {
    now += 60'000;
    Pc& pc = pcs[std::uniform_int_distribution<std::size_t>(0, pcs.size() - 1)(rng)];
    if (service.chance(0.08)) pc.offline = !pc.offline;
    userAction(pc, rng, history);
    if (service.chance(0.5)) userAction(pc, rng, history);
    round(pc, now);
    for (Pc& other : pcs) {
      if (other.offline) continue;
      service.upload(other);
      service.download(other, false);
      if (service.chance(0.3)) round(other, now);
    }
  }
  // Everyone back online and everything delivered: a few rounds settle it.
  for (int settle = 0; settle < 4; ++settle) {
    now += 60'000;
    for (Pc& pc : pcs) {
      pc.offline = false;
      round(pc, now);
      service.upload(pc);
    }
    for (Pc& pc : pcs) service.download(pc, true);
  }
  for (Pc& pc : pcs) round(pc, now + 60'000);

  const auto reference = shownById(load(pcs[0]));
  for (std::size_t i = 1; i < pcs.size(); ++i) {
    SCOPED_TRACE(pcs[i].name);
    const auto other = shownById(load(pcs[i]));
    for (const auto& [id, r] : other)
      if (!reference.count(id))
        ADD_FAILURE() << "only here: " << id << " " << r.title << " / " << r.text << " "
                      << r.trigger;
    for (const auto& [id, r] : reference)
      if (!other.count(id))
        ADD_FAILURE() << "only on the first: " << id << " " << r.title << " / " << r.text << " "
                      << r.trigger;
    ASSERT_EQ(reference.size(), other.size());
    for (const auto& [id, r] : reference) {
      const auto it = other.find(id);
      ASSERT_NE(it, other.end()) << id;
      EXPECT_EQ(it->second.text, r.text);
      EXPECT_EQ(it->second.title, r.title);
      EXPECT_EQ(it->second.trigger, r.trigger);
    }
  }
  std::multiset<std::string> texts, codes;
  for (const auto& [id, r] : reference) {
    if (r.title.find("(bản khác") == std::string::npos) texts.insert(r.text);
    if (!r.trigger.empty()) codes.insert(asciiLower(r.trigger));
  }
  std::set<std::string> shownTexts;
  for (const auto& [id, r] : reference) shownTexts.insert(r.text);
  for (const std::string& t : history.texts) {
    if (!history.overwritten.count(t)) {
      EXPECT_TRUE(shownTexts.count(t)) << "lost: " << t;
    }
  }
  for (const std::string& t : texts) EXPECT_EQ(texts.count(t), 1u) << "twice: " << t;
  for (const std::string& c : codes) EXPECT_EQ(codes.count(c), 1u) << "code twice: " << c;
}

INSTANTIATE_TEST_SUITE_P(Seeds, TeamSimulation, ::testing::Range(1u, 7u));

struct TwoPcs : ::testing::Test {
  Scratch dir;
  Pc a, b;
  void SetUp() override {
    for (Pc* pc : {&a, &b}) {
      pc->data = dir.path / (pc == &a ? "a" : "b");
      fs::create_directories(pc->data);
      pc->replica = dir.path / "folder";
    }
    fs::create_directories(a.replica);
    a.name = "Máy A";
    b.name = "Máy B";
  }
};

TEST_F(TwoPcs, ANewAccountWaitsForThisPcsConfirmation) {
  LibraryDocument docA;
  docA.qrProfile = QrProfile{"970436", "0011", "CUA HANG", "", "", true};
  save(a, docA);
  LibraryDocument docB;
  docB.qrProfile = QrProfile{"970415", "9999", "CUA HANG", "", "", true};
  save(b, docB);
  round(b, kStart);
  round(a, kStart + 1000);  // A's account is the newer one in the folder
  RoundResult r = round(b, kStart + 2000);
  ASSERT_TRUE(r.pendingAccount);
  EXPECT_EQ(r.pendingAccount->accountNumber, "0011");
  EXPECT_EQ(load(b).qrProfile.accountNumber, "9999");
  EXPECT_EQ(round(b, kStart + 3000).pendingAccount->accountNumber, "0011");  // still asks

  // Someone writes yet another account before B confirms: the confirmation
  // was for the account shown, so nothing changes and the new one is shown.
  docA.qrProfile.accountNumber = "6666";
  save(a, docA);
  round(a, kStart + 4000);
  r = round(b, kStart + 5000, true);
  EXPECT_EQ(load(b).qrProfile.accountNumber, "9999");
  ASSERT_TRUE(r.pendingAccount);
  EXPECT_EQ(r.pendingAccount->accountNumber, "6666");

  r = round(b, kStart + 6000, true);
  EXPECT_FALSE(r.pendingAccount);
  EXPECT_EQ(load(b).qrProfile.accountNumber, "6666");
}

TEST_F(TwoPcs, AnEditOnOnePcAppearsOnTheOtherAndPicturesTravelOnce) {
  const std::string png = "\x89PNG\r\n\x1a\nfake picture bytes";
  SnippetRecord r;
  r.id = newSnippetId();
  r.title = "Bảng giá";
  r.text = "Giá hôm nay";
  r.trigger = ";gia";
  r.imageData = base64Encode({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
  r.fileExtension = "png";
  save(a, LibraryDocument{{r}, {}});
  round(a, kStart);
  EXPECT_TRUE(fs::exists(a.replica / pictureFileName(sha256Hex(png))));
  EXPECT_EQ(round(b, kStart + 1000).devices, 2u);
  ASSERT_EQ(load(b).snippets.size(), 1u);
  EXPECT_EQ(load(b).snippets[0], r);

  LibraryDocument docB = load(b);
  docB.snippets[0].text = "Giá mới";
  save(b, docB);
  round(b, kStart + 2000);
  const RoundResult ra = round(a, kStart + 3000);
  EXPECT_TRUE(ra.libraryChanged);
  EXPECT_EQ(load(a).snippets[0].text, "Giá mới");
  // The sync state, written as it is made, is the JSON library's own layout.
  for (const Pc* pc : {&a, &b}) {
    std::ifstream in(pc->data / kSyncStateFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, nlohmann::json::parse(bytes).dump(2));
  }
  // A round with nothing new reads nothing.
  EXPECT_FALSE(round(a, kStart + 4000).readFolder);

  // A deletion on B leaves a blank at the same place on A, as one made on A would.
  SnippetRecord second = r;
  second.id = newSnippetId();
  second.trigger = ";gia2";
  LibraryDocument docA = load(a);
  docA.snippets.push_back(second);
  save(a, docA);
  round(a, kStart + 5000);
  round(b, kStart + 6000);
  docB = load(b);
  ASSERT_EQ(docB.snippets.size(), 2u);
  docB.snippets.erase(docB.snippets.begin());
  save(b, docB);
  round(b, kStart + 7000);
  round(a, kStart + 8000);
  docA = load(a);
  ASSERT_EQ(docA.snippets.size(), 2u);
  EXPECT_TRUE(docA.snippets[0].text.empty());
  EXPECT_EQ(docA.snippets[1].id, second.id);
}

TEST_F(TwoPcs, AHostileFolderChangesNothingAndWritesNowhereElse) {
  SnippetRecord r;
  r.id = newSnippetId();
  r.title = "T";
  r.text = "v";
  save(a, LibraryDocument{{r}, {}});
  round(a, kStart);
  std::string own;
  for (const auto& e : fs::directory_iterator(a.replica))
    if (e.path().extension() == ".qmops") own = e.path().filename().string();
  ASSERT_FALSE(own.empty());
  const std::string bytes = readAll(a.replica / own);

  // A duplicate whose content adds a template, damaged files, a picture
  // whose bytes are not its hash, a directory with a change file's name, a
  // file over the budget (sparse), an unrelated file.
  std::string forged = bytes;
  forged.replace(forged.find("\"v\""), 3, "\"w\"");
  writeAll(a.replica / (own.substr(0, own.size() - 6) + " (1).qmops"), forged);
  const std::string other(32, 'd');
  writeAll(a.replica / changeFileName(other, 1), "{\"quillmar-team\":1,");
  writeAll(a.replica / changeFileName(other, 2), std::string(1 << 20, '['));
  fs::create_directory(a.replica / changeFileName(other, 3));
  {
    std::ofstream(a.replica / changeFileName(other, 4)).put('x');
    fs::resize_file(a.replica / changeFileName(other, 4), 250'000'000);
  }
  writeAll(a.replica / pictureFileName(std::string(64, 'a')), "not that picture");
  writeAll(a.replica / "desktop.ini", "[x]");

  const RoundResult rb = round(b, kStart + 1000);
  EXPECT_EQ(rb.skippedFiles, 3u);  // the cut one, the deep one, the big one
  const auto docB = load(b);
  ASSERT_EQ(docB.snippets.size(), 1u);
  EXPECT_EQ(docB.snippets[0], r);
  std::set<std::string> inData;
  for (const auto& e : fs::directory_iterator(b.data)) inData.insert(e.path().filename().string());
  EXPECT_EQ(inData, (std::set<std::string>{"library.json", kSyncStateFile}));
}

TEST_F(TwoPcs, CompactionFoldsOwnFilesIntoASnapshotAndKeepsOthers) {
  SnippetRecord r;
  r.id = newSnippetId();
  r.title = "T";
  r.text = "v0";
  save(b, LibraryDocument{{r}, {}});
  round(b, kStart);
  round(a, kStart + 500);
  for (int i = 1; i <= 10; ++i) {
    LibraryDocument doc = load(a);
    doc.snippets[0].text = "v";
    doc.snippets[0].text += std::to_string(i);
    save(a, doc);
    round(a, kStart + i * 1000);
  }
  std::map<std::string, int> perDevice;
  for (const auto& e : fs::directory_iterator(a.replica))
    if (auto n = parseChangeFileName(e.path().filename().string())) ++perDevice[n->device];
  ASSERT_EQ(perDevice.size(), 2u);
  for (const auto& [device, count] : perDevice) EXPECT_LE(count, 8) << device;
  // A PC that starts now sees the same library from what is left.
  Pc c;
  c.name = "Máy C";
  c.data = dir.path / "c";
  c.replica = a.replica;
  fs::create_directories(c.data);
  round(c, kStart + 20'000);
  round(b, kStart + 20'000);
  EXPECT_EQ(shownById(load(c)).begin()->second.text, "v10");
  EXPECT_EQ(shownById(load(b)).begin()->second.text, "v10");
}

// A shop that restored one backup on every PC: nothing doubles, no copies,
// and an edit afterwards is just an edit.
TEST_F(TwoPcs, TheSameBackupOnBothPcsMergesIntoOneLibrary) {
  LibraryDocument backup;
  for (int i = 0; i < 3; ++i) {
    SnippetRecord r;
    r.id = newSnippetId();
    r.title = "Mẫu " + std::to_string(i);
    r.text = "Nội dung " + std::to_string(i);
    r.trigger = ";m" + std::to_string(i);
    backup.snippets.push_back(r);
  }
  save(a, backup);
  save(b, backup);
  round(a, kStart);
  round(b, kStart + 1000);
  EXPECT_EQ(round(a, kStart + 2000).copies, 0u);
  EXPECT_EQ(load(a), backup);
  EXPECT_EQ(load(b), backup);
  LibraryDocument edited = load(b);
  edited.snippets[1].text = "Nội dung mới";
  save(b, edited);
  round(b, kStart + 3000);
  const RoundResult r = round(a, kStart + 4000);
  EXPECT_EQ(r.copies, 0u);
  EXPECT_EQ(load(a), edited);
}

// The program's round works on the live library: a merge lands there, and a
// merge made while the user saved an edit is dropped and made again.
TEST_F(TwoPcs, TheLiveLibraryTakesAMergeUnlessAnEditWasSavedMeanwhile) {
  SnippetRecord r;
  r.id = newSnippetId();
  r.title = "T";
  r.text = "from A";
  save(a, LibraryDocument{{r}, {}});
  round(a, kStart);

  setLibraryFilePath(b.data / "library.json");
  setLiveLibrary(SnippetList(1), QrProfile{});
  updateSnippetAt(0, Snippet{u"Ở B", {}, u"from B", {}, {}, {}, false, false, 0});
  const LibraryAccess live = liveLibraryAccess();
  // The user saves again on B between the round's snapshot and its store.
  const LibraryAccess racing{[&] {
                               LibraryDocument d = live.load();
                               Snippet edited = (*liveSnippets())[0];
                               edited.text = u"saved meanwhile";
                               updateSnippetAt(0, edited);
                               return d;
                             },
                             live.store};
  RoundOptions o{b.replica, b.data, "Máy B", kStart + 1000, false};
  EXPECT_FALSE(runRound(o, racing).libraryChanged);
  EXPECT_EQ(liveSnippets()->size(), 1u);
  EXPECT_EQ((*liveSnippets())[0].text, u"saved meanwhile");

  o.nowMs += 1000;
  EXPECT_TRUE(runRound(o, live).libraryChanged);
  ASSERT_EQ(liveSnippets()->size(), 2u);
  EXPECT_EQ((*liveSnippets())[0].text, u"saved meanwhile");
  EXPECT_EQ((*liveSnippets())[1].text, u"from A");
  EXPECT_EQ(load(b).snippets.size(), 2u);  // saved as the live list
  resetLiveLibrary();
  setLibraryFilePath({});
}

TEST(TeamSummary, NamesTimePcsAndCopies) {
  RoundResult r;
  r.devices = 3;
  r.copies = 1;
  EXPECT_EQ(summaryLine(r, 10, 42), "Đồng bộ 10:42 · 3 máy · 1 bản khác");
  r.copies = 0;
  EXPECT_EQ(summaryLine(r, 9, 5), "Đồng bộ 09:05 · 3 máy");
}

}  // namespace
}  // namespace quillmar::team
