// Backup files: export, import with its safety copy, and merging an incoming
// library into the current one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

// How a merge decides that an incoming code is taken: a backup's codes
// ignoring letter case; another tool's exactly, as the library tells codes
// apart (";alpha" and ";Alpha" are two Greek letters there).
enum class CodeCase : bool { ignored, exact };

// Current records unchanged, then each incoming record whose id (ignoring
// letter case) is new, with its trigger renamed base_2, base_3, ... when taken
// and its hotkey slot cleared when taken. The QR account stays the current
// one. Raises "Qua 5000 mau" when the result is too long, or
// kTooManyPlaceholdersMessage for an added record that asks for too many fields.
LibraryDocument mergeDocuments(const LibraryDocument& current, const LibraryDocument& incoming,
                               CodeCase codes = CodeCase::ignored);

// ---- Export and import -----------------------------------------------------

// Picture file bytes -> PNG bytes (decodePictureToPng in the program); raises
// the picture messages.
using PictureToPng = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>;
// Before each picture: its number from 1 and the number of pictures.
using PictureProgress = std::function<void(std::size_t number, std::size_t total)>;

// Records with a non-empty picture.
std::size_t countPictures(const std::vector<SnippetRecord>& records);

// Every picture through Base64, `toPng` and Base64 again, extension "png".
// Stops at the first error, which propagates; records already converted stay so.
void normalizePicturesToPng(std::vector<SnippetRecord>& records, const PictureToPng& toPng,
                            const PictureProgress& progress = {});

// The reader's limit on all pictures of a library, checked again after the
// pictures became PNG (larger than JPEG), so that a library the program
// could not load at its next start is never written. Raises "Tong anh qua lon".
void checkPictureTotal(const LibraryDocument& document);

// Both paths name one existing file or folder (volume and file index on
// Windows, device and inode elsewhere), whatever their text. False when either
// cannot be opened.
bool sameFileSystemObject(const std::filesystem::path& a, const std::filesystem::path& b);

// `chosen` is the library.json of `dataFolder`: its folder is that folder and
// its name is library.json (letter case ignored, as the file system does), or
// it is that very file under another name. Raises "Khong chon file du lieu
// dang su dung" when it is.
void refuseLiveDataFile(const std::filesystem::path& chosen,
                        const std::filesystem::path& dataFolder);

// The import question for a backup of `count` records (UTF-8).
std::string importQuestionText(std::size_t count);

// "truoc-khi-nhap-" + id + ".json".
std::string safetyCopyName(std::string_view id);

// The live library to `file`: refuseLiveDataFile, snapshot (blanks not saved
// yet get ids), write through `file` + ".tmp", which must read back before it
// replaces `file`. Errors propagate; nothing in memory changes.
void exportBackupFile(const std::filesystem::path& file, const std::filesystem::path& dataFolder);

enum class ImportMode { merge, replace };

struct ImportSteps {
  // Runs `work` to its end and raises what it raised. The long part of an
  // import (reading the file, every picture to PNG) runs through it, so the
  // program can run it on a worker thread while the window keeps answering.
  std::function<void(const std::function<void()>& work)> runLong;
  PictureToPng toPng;
  PictureProgress progress;  // called by `work`, on its thread
  // The question, with the number of incoming records; nothing = cancel.
  std::function<std::optional<ImportMode>(std::size_t count)> ask;
  // Optional shrink of large pictures: which picture bytes are large (called
  // by the first `work`), the question with their number, asked once before
  // any picture is converted (true = shrink), and the converter used for
  // every picture then.
  std::function<bool(std::span<const std::uint8_t>)> isLarge;
  std::function<bool(std::size_t count)> askShrink;
  PictureToPng toShrunkPng;
};

struct ImportOutcome {
  ImportMode mode = ImportMode::merge;
  std::filesystem::path safetyCopy;
};

// The whole import after the file dialog: guard, snapshot, read and check the
// file, the shrink question when pictures are large, pictures to PNG, the
// question, the reader's limit on all pictures
// ("Tong anh qua lon", as PNG they may exceed it), the safety copy of the snapshot in
// `dataFolder` (read back before use), then library.json and the live library
// replaced in one locked step, only while the live library is still the
// snapshot (else kChangedMeanwhileMessage: a change made during the question
// is kept and nothing is imported). Nothing when the user cancels. Errors
// propagate; before the swap the live library and library.json are unchanged.
std::optional<ImportOutcome> importBackupFile(const std::filesystem::path& file,
                                              const std::filesystem::path& dataFolder,
                                              const ImportSteps& steps);

// Records read from another program's file (with fresh ids) merged as a
// backup's "Có" merges them, codes compared exactly. The merge and the picture total come first, so
// a file that would pass 5000 templates is refused ("Qua 5000 mau") before `confirm` asks; then the
// safety copy and the locked swap of importBackupFile. Nothing when `confirm` says no. Errors
// propagate.
std::optional<ImportOutcome> mergeRecordsIntoLibrary(std::vector<SnippetRecord> records,
                                                     const std::filesystem::path& dataFolder,
                                                     const std::function<bool()>& confirm);

}  // namespace quillmar
