// library.json and backup files: one JSON format, also written by the macOS
// edition. Reading checks every field in a fixed order and raises on the first
// problem; writing goes through a temporary file and an atomic move.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "library/template_model.h"

namespace quillmar {

inline constexpr std::size_t kMaxFileBytes = 200'000'000;
inline constexpr std::size_t kMaxAllPictureBytes = 150'000'000;
inline constexpr std::size_t kMaxTitleBytes = 2000;
inline constexpr std::size_t kMaxTriggerBytes = 256;
inline constexpr std::size_t kMaxTextBytes = 1'000'000;

// JSON value -> document. Raises the program's own messages ("Ban sao luu khong
// duoc ho tro", "Ma mau khong hop le", ...) or the JSON library's errors
// (302, 304, 403) unchanged. Nothing of a partly read value is returned.
LibraryDocument parseLibraryDocument(const nlohmann::json& value);

// The reader's checks on a document about to be written, with the messages the
// reader would give ("Ban sao luu khong duoc ho tro", "Ma mau khong hop le",
// "Mau qua dai", "Phim tat khong hop le", "Dinh dang anh khong ho tro", the
// Base64 messages, "Anh rong"): nothing is saved that the next start would
// refuse. The 200 MB cap ("Du lieu qua 200 MB", which also covers the 150 MB
// of pictures) is checked on the serialized text by writeJsonAtomically.
void checkDocumentForWriting(const LibraryDocument& document);

// Document -> JSON value in the written layout ("images" as a flat array,
// "createdAt" as seconds since 2001-01-01 UTC).
nlohmann::json buildLibraryJson(const LibraryDocument& document);

// Raises to refuse a written temporary file before it replaces its target.
using WrittenFileCheck = std::function<void(const std::filesystem::path& written)>;

// Serializes `value` (two-space indentation, raw UTF-8, strict UTF-8 check) to
// `path` + ".tmp", flushed to the disk, passes it to `check` if given, then
// moves it onto `path`. Raises "Du lieu qua 200 MB", "Khong ghi duoc file"
// (also when `check` raises) or "Khong luu duoc file"; `path` then keeps its
// old content (or stays absent) and no temporary file is left.
void writeJsonAtomically(const std::filesystem::path& path, const nlohmann::json& value,
                         const WrittenFileCheck& check = {});

enum class ReadBack : bool { no, yes };

// checkDocumentForWriting, then the bytes of buildLibraryJson + writeJsonAtomically
// (the same file, the same messages) written as they are made, without the
// tree or the text in memory. With ReadBack::yes the temporary file must hold
// exactly the bytes written (their length and hash read back from the disk)
// before it replaces `path`; otherwise "Khong ghi duoc file" and `path` is
// unchanged.
void writeLibraryDocument(const std::filesystem::path& path, const LibraryDocument& document,
                          ReadBack readBack);

// Ids and codes compare without regard to the case of ASCII letters (no
// locale: codes are ASCII, ids hexadecimal).
std::string asciiLower(std::string_view text);

// Whole file -> JSON value (comments not allowed, a UTF-8 BOM accepted). Raises
// "File qua 200 MB", the file system's error for a missing file, or the JSON
// library's parse error. The value holds only what parseLibraryDocument reads
// (ignored keys and unread contents left out), which gives every file the same
// document or message as the whole tree at a fraction of the memory.
nlohmann::json readJsonFile(const std::filesystem::path& path);

// The same for text in memory.
nlohmann::json parseLibraryText(std::string_view text);

// Where saveLibrary and loadLibrary find library.json; set once at start-up
// by the data folder code.
void setLibraryFilePath(std::filesystem::path path);
std::filesystem::path libraryFilePath();

// toDocument + checkDocumentForWriting + buildLibraryJson + writeJsonAtomically
// to library.json. The
// caller holds libraryMutex.
void saveLibrary(const std::vector<Snippet>& snippets, const QrProfile& profile);

// Called after each saveLibrary that wrote the file, on the saving thread
// (the team sync wakes on it); null: none.
void setLibrarySavedHook(void (*hook)());

// readJsonFile + parseLibraryDocument + fromDocument of library.json, which then
// replaces the live list and profile. Start-up only, before other threads exist.
void loadLibrary();

// The move step of writeJsonAtomically (replaceFileAtomically by default).
// Tests swap it to make the move fail; returns the previous function.
using ReplaceFileFn = bool (*)(const std::filesystem::path& from, const std::filesystem::path& to);
ReplaceFileFn setReplaceFileForTesting(ReplaceFileFn replace);

}  // namespace quillmar
