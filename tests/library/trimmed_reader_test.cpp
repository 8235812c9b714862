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

}  // namespace
}  // namespace quillmar
