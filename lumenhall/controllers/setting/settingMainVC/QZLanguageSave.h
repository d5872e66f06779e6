#pragma once

// What both language screens do when the user saves a choice: the busy
// overlay over the screen, the choice stored (which switches every later text
// lookup), the display name in the new language handed to the framework, and
// half a second later the change message, the two language flags and the way
// back to the first screen of the screen set. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

namespace qzlanguage {

// The choice rows, in row order: automatic, then the three fixed languages.
constexpr long kChoiceCount = 4;
// The titles of rows 1 to 3, the same in every language.
extern const char* const kLanguageTitles[kChoiceCount - 1];

// The integer value of a stored choice (nothing stored, or no number, is 0).
long storedChoice();

// Saves `choice` (0 to 3) for `screen`, in this order: the overlay (label
// "QZSetLanguageSwitchViewController_setting_language") over the screen's
// view; the choice stored as decimal text, for rows 1 to 3 with the
// language-set flag, both written to disk before this returns; `announce`, which posts
// "skin_write_finish" (now, or from a block it queues); for the automatic
// row the language-set flag cleared; the display name handed to the
// framework (nothing when the table has none). 0.5 s later, on the main
// loop: the overlay removed, "QZSetLanguageSwitchViewController_change_success"
// shown, the language-changed and language-set flags set, and, when the
// screen is still on a navigation stack, that stack popped without animation
// back to the first screen of the screen set the user came from (the nearest
// QZScreenSetRoot below the screen), or to its root when none is. The delayed
// block holds the screen weakly.
void saveChoice(const std::shared_ptr<ui::ViewController>& screen, long choice, const std::function<void()>& announce);

// Posts "skin_write_finish" with no object.
void postSkinWriteFinish();

}  // namespace qzlanguage
