// What one import may still add to the library, counted as library.json will
// hold it: strings with their JSON escapes (a CR LF line break is 4 bytes),
// each record's keys and id, pictures as Base64, and the library already
// there. Platform-free; any reader that brings templates from outside (an
// import, a sync) asks it before it copies or reads anything large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "library/library_file.h"
#include "library/template_model.h"

namespace quillmar {

// What one import may take: the library's own limits, less what it holds.
struct ImportLimits {
  std::size_t templates = kMaxSnippets;
  std::size_t fileBytes = kMaxFileBytes;  // library.json's bytes: texts, titles, codes, pictures
  std::size_t pictureBytes = kMaxAllPictureBytes;

  bool operator==(const ImportLimits&) const = default;
};

// Values, keys, lists and maps one YAML or JSON document may hold: 200 for
// each template the library can take, far more than any real file of its
// size. Past it a file is refused, so no parser keeps a note per node of a
// file made of nothing but nodes.
inline constexpr std::size_t kMaxDocumentNodes = 200 * kMaxSnippets;

// Of those, the nodes of a YAML document outside its flow collections ("- x"
// items, "key: value" lines): the YAML library keeps about 56 bytes for each
// until the document ends. 40 for each template the library can take (a
// match with its trigger, text, label, picture and two variables needs under
// 30), so a file of nothing but such nodes costs at most about 11 MB.
inline constexpr std::size_t kMaxBlockNodes = 40 * kMaxSnippets;

// Bytes `text` (UTF-8) takes between its quotes in library.json.
std::size_t storedJsonBytes(std::string_view text);

// A text as a reader made it, before its line breaks become CR LF.
struct TextMeasure {
  std::size_t bytes = 0;        // the text's size as made
  std::size_t nulBytes = 0;     // NUL characters, which the library never holds
  std::size_t loneBreaks = 0;   // LF or CR alone, each one byte more once CR LF
  std::size_t storedBytes = 0;  // storedJsonBytes of the text once CR LF
};

// One pass, eight bytes at a time where nothing needs an escape.
TextMeasure measureText(std::string_view text);

// The same measure taken piece by piece while a text is only planned: a
// piece repeated many times costs two looks at it, never its copies.
struct TextMeasurer {
  void put(std::string_view piece, std::size_t times = 1);
  TextMeasure done() const;  // == measureText of the pieces put, in order

 private:
  void putOnce(std::string_view piece);
  TextMeasure m_;  // storedBytes without the line breaks' CR LF yet
  char last_ = 0;
};

// Bytes `pictureBytes` of picture take as Base64.
constexpr std::size_t base64Bytes(std::size_t pictureBytes) { return (pictureBytes + 2) / 3 * 4; }

// What a record with these strings adds to library.json, its keys, id,
// indentation and picture entries included (never less than the writer's).
std::size_t storedRecordBytes(std::string_view title, std::string_view trigger,
                              std::string_view text, std::size_t pictureBytes);
std::size_t storedRecordBytes(const SnippetRecord& record);
// The same with the text's storedJsonBytes counted already (a text many entries share).
std::size_t storedRecordBytesOfText(std::string_view title, std::string_view trigger,
                                    std::size_t storedTextBytes, std::size_t pictureBytes);

// The limits less the bytes `existing` already holds (never below zero).
ImportLimits limitsBeside(const std::vector<SnippetRecord>& existing,
                          const ImportLimits& whole = {});

// The same for the live library, one template's texts converted at a time.
ImportLimits limitsBeside(const std::vector<Snippet>& existing, const ImportLimits& whole = {});

// A running count against limits: `fits` asks, `take` counts.
struct ImportBudget {
  ImportLimits limits;
  std::size_t templates = 0;
  std::size_t fileBytes = 0;
  std::size_t pictureBytes = 0;

  bool fileFits(std::size_t recordBytes) const {
    return recordBytes <= limits.fileBytes - std::min(fileBytes, limits.fileBytes);
  }
  bool picturesFit(std::size_t bytes) const {
    return bytes <= limits.pictureBytes - std::min(pictureBytes, limits.pictureBytes);
  }
  bool full() const { return templates >= limits.templates; }
  void take(std::size_t recordBytes, std::size_t pictures) {
    ++templates;
    fileBytes += recordBytes;
    pictureBytes += pictures;
  }
};

}  // namespace quillmar
