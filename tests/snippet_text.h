// A snippet with only its three texts set, for the tests of every folder.
#pragma once

#include <string>
#include <utility>

#include "library/template_model.h"

namespace quillmar::test {

inline Snippet textSnippet(std::u16string title, std::u16string trigger, std::u16string text) {
  Snippet s;
  s.title = std::move(title);
  s.trigger = std::move(trigger);
  s.text = std::move(text);
  return s;
}

}  // namespace quillmar::test
