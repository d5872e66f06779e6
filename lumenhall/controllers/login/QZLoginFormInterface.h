#pragma once

// The interface of the login form (QZLoginFormViewController) in the colours
// of one screen: `build` makes the view tree, hands the outlets to the screen
// that owns it and connects the form's actions. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "controllers/login/QZLoginFormViewController.h"
#include "platform/ui/Color.h"

namespace ui {
class Object;
}

struct QZLoginFormLook {
    // The interface's name, also the root view's accessibility identifier.
    const char* name;
    ui::Color ground, band;
    // Field texts, titles of the buttons under the rows and the title label.
    ui::Color text;
    ui::Color loginTitle;
    // The scan button's title.
    ui::Color accent;
    ui::Color note;
    // The rows' own background (none: the ground shows) and their lines.
    std::optional<ui::Color> rowGround;
    ui::Color line;
    // A round ground under the rows' icons (white glyphs), on a light form.
    std::optional<ui::Color> iconGround;

    // The interface for `owner` (a QZLoginFormViewController, or nothing for the views alone).
    std::vector<std::shared_ptr<ui::Object>> build(const std::shared_ptr<ui::Object>& owner) const;
};
