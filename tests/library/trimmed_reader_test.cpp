// The file reader keeps only what the document reader looks at; every file
// still gets the same document or the same message as from the whole tree.
#include <gtest/gtest.h>

#include "library/library_file.h"
#include "test_support.h"

namespace quillmar {
namespace {

using nlohmann::json;
using test::errorOf;

// The document or the message, from the whole tree and from the trimmed one.
void expectSameOutcome(const std::string& text) {
  LibraryDocument whole, trimmed;
  const std::string wholeError = errorOf([&] { whole = parseLibraryDocument(json::parse(text)); });
  const std::string trimmedError =
      errorOf([&] { trimmed = parseLibraryDocument(parseLibraryText(text)); });
  EXPECT_EQ(trimmedError, wholeError);
  EXPECT_EQ(trimmed, whole);
}

TEST(TrimmedReader, CorpusGivesTheSameOutcome) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUILLMAR_LIBRARY_DATA)) {
    SCOPED_TRACE(entry.path().filename().string());
    expectSameOutcome(test::readBytes(entry.path()));
    ++files;
  }
  EXPECT_GT(files, 25);
}

constexpr char kId[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

std::string library(const std::string& snippet, const std::string& rest = "") {
  return R"({"version": 1, "snippets": [)" + snippet + R"(], "images": [], "qrProfile": {})" +
         rest + "}";
}

TEST(TrimmedReader, UnreadPartsAreLeftOut) {
  const std::string text = R"({"version": 1, "ignored": [[{}], {"a": [1, 2]}], "createdAt": 5,
      "snippets": [{"id": ")" +
                           std::string(kId) +
                           R"(", "text": "x", "extra": {"deep": [[[]]]}}],
      "images": [], "qrProfile": {"bankID": "970436", "other": [1]}})";
  const json trimmed = parseLibraryText(text);
  EXPECT_EQ(trimmed, json::parse(R"({"version": 1, "snippets": [{"id": ")" + std::string(kId) +
                                 R"(", "text": "x"}], "images": [],
                                 "qrProfile": {"bankID": "970436"}})"));
  expectSameOutcome(text);
}

TEST(TrimmedReader, SameMessagesAtEveryPlace) {
  const std::string id = std::string("\"") + kId + "\"";
  const std::string rows[] = {
      "[1, 2]",
      "5",
      R"({"version": [1], "snippets": [], "images": [], "qrProfile": {}})",
      R"({"version": {"a": 1}, "snippets": [], "images": [], "qrProfile": {}})",
      R"({"version": 1, "snippets": {"a": [1]}, "images": [], "qrProfile": {}})",
      R"({"snippets": [], "images": [], "qrProfile": {}})",
      library(R"([1, 2])"),
      library(R"({"id": ["x"]})"),
      library(R"({"id": )" + id + R"(, "title": {"a": 1}})"),
      library(R"({"id": )" + id + R"(, "hotkeySlot": [3]})"),
      library(R"({"id": )" + id + R"(, "dynamicQR": {}})"),
      library(R"({"id": )" + id + R"(, "imageFilename": [1]})"),
      R"({"version": 1, "snippets": [], "images": [["id"], {}], "qrProfile": {}})",
      R"({"version": 1, "snippets": [], "images": ["x", [1]], "qrProfile": {}})",
      R"({"version": 1, "snippets": [{"id": )" + id + R"(, "imageFilename": "a"}], "images": [)" +
          id + R"(, {"fileExtension": ["png"], "data": "AA=="}], "qrProfile": {}})",
      R"({"version": 1, "snippets": [{"id": )" + id + R"(, "imageFilename": "a"}], "images": {)" +
          id + R"(: {"fileExtension": "png", "data": {"x": 1}, "more": 1}}, "qrProfile": {}})",
      R"({"version": 1, "snippets": [], "images": {"k": [1]}, "qrProfile": {}})",
      R"({"version": 1, "snippets": [], "images": [], "qrProfile": [1, {"bankID": "x"}]})",
      R"({"version": 1, "snippets": [], "images": [], "qrProfile": {"amount": [5]}})",
      R"({"version": 1, "snippets": [], "images": [], "qrProfile": {}, "snippets": [1]})",
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    expectSameOutcome(text);
  }
  // Syntax errors come from the same parser with the same text.
  for (const char* text : {"{", R"({"a": [1,, 2]})", "{} x", "{\"a\": \"\xFF\"}", "/* c */ {}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(errorOf([&] { json v = parseLibraryText(text); }),
              errorOf([&] { json v = json::parse(text); }));
  }
}

TEST(TrimmedReader, SnippetsPastTheLimitAreCountedNotKept) {
  std::string many;
  for (int i = 0; i < 6000; ++i) many += i == 0 ? "{}" : ", {}";
  const std::string text = library(many);
  EXPECT_EQ(parseLibraryText(text)["snippets"].size(), kMaxSnippets + 1);
  expectSameOutcome(text);
}

std::string idOf(std::size_t n) {
  char id[40];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012zu", n);
  return id;
}

// `pairs` picture entries in either shape, the first `owned` of them with
// their template. `extra` raw text goes after the last entry.
std::string pictureLibrary(std::size_t owned, std::size_t pairs, bool flat,
                           const std::string& extra = "") {
  std::string snippets, images;
  for (std::size_t i = 0; i < owned; ++i) {
    snippets +=
        (i ? ", " : "") + std::string(R"({"id": ")") + idOf(i) + R"(", "imageFilename": "p.png"})";
  }
  const std::string entry = R"({"fileExtension": "png", "data": "AA=="})";
  for (std::size_t i = 0; i < pairs; ++i) {
    images += (i ? ", \"" : "\"") + idOf(i) + (flat ? "\", " : "\": ") + entry;
  }
  images += extra;
  return R"({"version": 1, "snippets": [)" + snippets + R"(], "images": )" +
         (flat ? "[" + images + "]" : "{" + images + "}") + R"(, "qrProfile": {}})";
}

std::string withSnippets(std::string text, const std::string& snippets) {
  const std::string empty = R"("snippets": [])";
  return text.replace(text.find(empty), empty.size(), R"("snippets": [)" + snippets + "]");
}

// No file can use more picture entries than it can hold templates: the reader
// refuses a longer table with the message it always ended in, and the file
// reader stops building it there.
TEST(TrimmedReader, PictureTablesAtAndPastTheTemplateLimit) {
  struct Row {
    const char* name;
    std::string text;
    const char* error;  // "" = accepted
  };
  const std::string id0 = "\"" + idOf(0) + "\"";
  const Row rows[] = {
      {"flat, 5000 used", pictureLibrary(5000, 5000, true), ""},
      {"object, 5000 used", pictureLibrary(5000, 5000, false), ""},
      {"flat, one more", pictureLibrary(5000, 5001, true), "Anh khong thuoc mau nao"},
      {"object, one more", pictureLibrary(5000, 5001, false), "Anh khong thuoc mau nao"},
      {"flat, far more, odd", pictureLibrary(0, 6000, true, ", 1"), "Du lieu anh bi loi"},
      // Past the limit a repeated id still replaces its entry, as in the whole
      // tree; so a table of 5000 ids stays accepted however many repeats follow.
      {"object, repeats past 5000",
       pictureLibrary(5000, 5000, false, ", " + id0 + ": {}, " + id0 + R"(: {"data": "AA==",
        "fileExtension": "jpg"})"),
       ""},
      // The limit comes before what the templates say.
      {"flat, more and a bad template",
       withSnippets(pictureLibrary(0, 5001, true), R"({"id": "x"})"), "Anh khong thuoc mau nao"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(errorOf([&] { parseLibraryDocument(parseLibraryText(row.text)); }), row.error);
    expectSameOutcome(row.text);
  }
  // What is kept of a long table: 5001 pairs, or one more element for an odd length.
  EXPECT_EQ(parseLibraryText(pictureLibrary(0, 6000, true))["images"].size(), 10002u);
  EXPECT_EQ(parseLibraryText(pictureLibrary(0, 6000, true, ", 1"))["images"].size(), 10003u);
  EXPECT_EQ(parseLibraryText(pictureLibrary(0, 6000, false))["images"].size(), 5001u);
  const LibraryDocument last =
      parseLibraryDocument(parseLibraryText(pictureLibrary(5000, 5000, false,
                                                           ", " + id0 + ": {}, " + id0 +
                                                               R"(: {"data": "AA==",
        "fileExtension": "jpg"})")));
  EXPECT_EQ(last.snippets[0].fileExtension, "jpg");
}

}  // namespace
}  // namespace quillmar
