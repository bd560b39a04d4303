// Paths on Windows: UTF-16 at the system, links resolved by the system.
// The C++ library's canonical forms do not follow symbolic links or
// junctions here (it does not see them as links), so the final name comes
// from the system: GetFinalPathNameByHandleW on the longest part that exists.
#include "platform/paths.h"

#include <windows.h>

#include <algorithm>

#include "platform/unicode.h"

namespace velmora::platform {

namespace {

namespace fs = std::filesystem;

// The final name of an existing file or folder, links followed; empty when
// it cannot be opened.
std::wstring FinalName(const fs::path& path) {
  // No access rights are asked: the name alone is wanted. A folder opens
  // only with backup semantics.
  const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (length >= name.size()) {
    name.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(handle);
  if (length == 0 || length >= name.size()) return {};
  name.resize(length);
  // "\\?\C:\..." and "\\?\UNC\server\share\..." as the names a user types.
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\", kLong = L"\\\\?\\";
  if (name.starts_with(kUnc)) return L"\\\\" + name.substr(kUnc.size());
  if (name.starts_with(kLong)) return name.substr(kLong.size());
  return name;
}

}  // namespace

fs::path PathOf(std::string_view name) { return fs::path(WideText(name)); }

std::string TextOf(const fs::path& path) { return Utf8Text(path.generic_wstring()); }

std::string ShownName(std::string_view name) {
  std::string shown(name);
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

fs::path ResolvedPath(const fs::path& path, std::error_code& error) {
  error.clear();
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) return {};
  // The parts after the longest existing one, which has the links.
  fs::path existing = absolute, rest;
  for (;;) {
    if (std::wstring final = FinalName(existing); !final.empty()) {
      fs::path resolved(final);
      if (!rest.empty()) resolved /= rest;
      return resolved.lexically_normal();
    }
    if (!existing.has_relative_path()) return absolute;  // not even the drive is there
    rest = rest.empty() ? existing.filename() : existing.filename() / rest;
    existing = existing.parent_path();
  }
}

}  // namespace velmora::platform
