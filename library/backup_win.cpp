/*
 * Tells whether two paths reach one file or folder by opening each and comparing the identity
 * Windows reports for the handle.
 */
#include "library/backup.h"

#include <windows.h>

#include "base/owners_win.h"

namespace quillmar {
namespace {

// Opens files and folders alike without sharing conflicts; only the identity is read.
bool fileIdentity(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 suffices to query the identity, and CreateFileW opens a folder only with
  // FILE_FLAG_BACKUP_SEMANTICS.
  const ScopedHandle file(CreateFileW(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  return GetFileInformationByHandle(file.get(), &info) != 0;
}

}  // namespace

bool sameFileSystemObject(const std::filesystem::path& a, const std::filesystem::path& b) {
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (!fileIdentity(a, ia) || !fileIdentity(b, ib)) return false;
  // The index arrives in two 32-bit halves and tells files apart only within one volume, so all
  // three must match.
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace quillmar
