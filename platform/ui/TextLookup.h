#pragma once

// A text given as a lookup instead of a fixed string: whoever shows it runs
// the lookup each time, so that, e.g., a bar shows the text in the language
// in force when it is built, not the one of the moment the text was given.

#include <functional>
#include <string>

namespace ui {

using TextLookup = std::function<std::string()>;

}  // namespace ui
