// Secrets that UI Automation does not flag as passwords: a console's password
// question (conhost's text area is a Document that never says IsPassword), a
// field whose id or name says password. Platform-free.
#pragma once

#include <string_view>

#include "engine/vowel_table.h"

namespace quillmar {

namespace detail {

// Vietnamese letters are all in the Basic Multilingual Plane: one UTF-16 unit each.
constexpr wchar_t lowerUnit(wchar_t c) {
  return static_cast<wchar_t>(toLowerLetter(static_cast<char32_t>(c)));
}

constexpr bool isAsciiLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// `word` (lower case) occurs in `text` (any case); with `whole`, not inside a longer word.
constexpr bool containsNoCase(std::wstring_view text, std::wstring_view word, bool whole = false) {
  if (word.empty() || text.size() < word.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && lowerUnit(text[i + k]) == word[k]) ++k;
    if (k != word.size()) continue;
    if (!whole) return true;
    const bool before = i > 0 && isAsciiLetter(text[i - 1]);
    const bool after = i + k < text.size() && isAsciiLetter(text[i + k]);
    if (!before && !after) return true;
  }
  return false;
}

constexpr bool isTrailingSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\u00A0' || c == L'\r' || c == L'\n';
}

}  // namespace detail

// The words of a password question in English and Vietnamese ("pin" and
// "pwd" only as whole words).
constexpr bool namesSecret(std::wstring_view text) {
  for (std::wstring_view w :
       {L"password", L"passwd", L"passphrase", L"passcode", L"mật khẩu", L"mat khau"}) {
    if (detail::containsNoCase(text, w)) return true;
  }
  return detail::containsNoCase(text, L"pin", true) || detail::containsNoCase(text, L"pwd", true);
}

// The text before the caret ends in a password question: its last line, past
// trailing spaces, ends in a colon and names a secret ("[sudo] password for
// x:", "Password for 'https://host':", "Enter passphrase for key '…':",
// "PIN:", "Nhập mật khẩu:").
constexpr bool endsInPasswordQuestion(std::wstring_view beforeCaret) {
  size_t end = beforeCaret.size();
  while (end > 0 && detail::isTrailingSpace(beforeCaret[end - 1])) --end;
  if (end == 0 || (beforeCaret[end - 1] != L':' && beforeCaret[end - 1] != L'\uFF1A')) return false;
  const std::wstring_view upToColon = beforeCaret.substr(0, end - 1);
  const size_t lineStart = upToColon.find_last_of(L"\r\n");
  const std::wstring_view line =
      lineStart == std::wstring_view::npos ? upToColon : upToColon.substr(lineStart + 1);
  return namesSecret(line);
}

// An automation id such as "txtPwd" or "login-password" says what the field holds.
constexpr bool idNamesPassword(std::wstring_view automationId) {
  return detail::containsNoCase(automationId, L"password") ||
         detail::containsNoCase(automationId, L"passwd") ||
         detail::containsNoCase(automationId, L"pwd") ||
         detail::containsNoCase(automationId, L"matkhau");
}

}  // namespace quillmar
