// A caption's access-key mark, as the classic desktop writes it: '&' before a letter marks that
// letter (drawn underlined; Alt and the letter press the button), "&&" stands for '&' itself.
#pragma once

#include <string>

namespace forms {

struct MarkedCaption {
  std::string text;  // the caption as read out: marks removed, "&&" as '&'
  std::string key;   // the marked character (UTF-8), or empty when none is marked
};

// The first mark counts; a lone '&' at the end is shown as it is.
MarkedCaption ResolveAccessKey(const std::string& caption);

}  // namespace forms
