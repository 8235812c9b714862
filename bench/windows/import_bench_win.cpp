// Importing a 2,000-entry macro file into a library of 3,000 templates, under
// Wine or Windows: the parse, then the merge with its safety copy and the save
// of library.json (what follows "Có"), each the median of five runs; then a
// file that would pass 5000 templates, which must be refused before the question.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/tool_import.h"
#include "library/backup.h"
#include "library/library_file.h"
#include "library/snippet_id.h"
#include "library/text_encoding.h"

namespace {

using namespace quillmar;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<Snippet> library(int count) {
  std::vector<Snippet> list;
  for (int i = 0; i < count; ++i) {
    Snippet s;
    s.title = utf8ToUtf16("Mẫu trả lời số " + std::to_string(i));
    s.trigger = utf8ToUtf16(";mau" + std::to_string(i));
    s.text = utf8ToUtf16("Chào {ten_khach},\r\nCảm ơn anh/chị đã đặt hàng. Đơn " +
                         std::to_string(i) + " sẽ được giao trong hai đến ba ngày.");
    s.id = newSnippetId();
    list.push_back(std::move(s));
  }
  return list;
}

// Half the codes clash with the library's, as a user's file would in part.
std::string macroFile(int entries) {
  std::string file = ";Compatible OpenKey Macro Data file*** version=1 ***\r\n";
  for (int i = 0; i < entries; ++i) {
    file += (i % 2 ? "mau" : "tat") + std::to_string(i) + ":Kính gửi anh/chị, báo giá số " +
            std::to_string(i) + " gửi kèm.\\nTrân trọng cảm ơn quý khách.\r\n";
  }
  return file;
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / "quillmar-import-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  setLibraryFilePath(folder / "library.json");
  const fs::path file = folder / "macro.txt";
  std::ofstream(file, std::ios::binary) << macroFile(2000);

  std::vector<double> parse, ids, merge, save;
  for (int run = 0; run < 5; ++run) {
    replaceLibrary(library(3000), {});
    Clock::time_point start = Clock::now();
    const ToolImport found = readToolFile(file);
    parse.push_back(msSince(start));
    start = Clock::now();
    std::vector<SnippetRecord> records = recordsToMerge(found);
    ids.push_back(msSince(start));
    start = Clock::now();
    const auto outcome = mergeRecordsIntoLibrary(std::move(records), folder, [] { return true; });
    merge.push_back(msSince(start));
    // For comparison: one plain save of the merged library.
    start = Clock::now();
    replaceLibrary(*liveSnippets(), {});
    save.push_back(msSince(start));
    if (!outcome || liveSnippets()->size() != 5000) {
      std::printf("merge gave %zu templates\n", liveSnippets()->size());
      return 1;
    }
  }
  std::printf("parse 2000 entries (read file):     %7.1f ms\n", median(parse));
  std::printf("fresh ids for 2000:                 %7.1f ms\n", median(ids));
  std::printf("merge into 3000, safety copy, save: %7.1f ms\n", median(merge));
  std::printf("(one plain save of 5000 templates:  %7.1f ms)\n", median(save));

  replaceLibrary(library(3001), {});
  bool asked = false;
  std::string refused;
  const Clock::time_point start = Clock::now();
  try {
    mergeRecordsIntoLibrary(recordsToMerge(readToolFile(file)), folder,
                            [&] { return asked = true; });
  } catch (const std::exception& e) {
    refused = e.what();
  }
  std::printf("3001 + 2000: \"%s\" after %.1f ms, asked: %s\n", refused.c_str(), msSince(start),
              asked ? "yes" : "no");
  fs::remove_all(folder);
  return refused == "Qua 5000 mau" && !asked ? 0 : 1;
}
