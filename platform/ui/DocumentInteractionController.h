#pragma once

// ui::DocumentInteractionController: offers a local file to other
// applications. Its options menu is an action sheet titled with the file's
// name and a "Cancel" action, presented over the screen that shows a view;
// each menu presented is counted, so that tests can see what was offered.
// Main thread only.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

namespace ui {

class AlertController;
class View;

class DocumentInteractionController : public Object {
public:
    static constexpr const char* kFileScheme = "file://";

    // A controller for a "file://" address; nullptr (and a log line) for any other.
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(const std::string& url);
    explicit DocumentInteractionController(std::filesystem::path path) : path_(std::move(path)) {}

    std::string URL() const { return kFileScheme + path_.string(); }
    const std::filesystem::path& path() const { return path_; }
    // The file's name, which the menu shows.
    std::string name() const { return path_.filename().string(); }

    // Presents the menu over the topmost screen of the view's screen (`rect`
    // only says where the menu points). false, presenting nothing, when the
    // file is not there, the view shows on no screen, or a menu already shows.
    bool presentOptionsMenuFromRect(Rect rect, const std::shared_ptr<View>& view, bool animated);
    // Closes the menu when it shows.
    void dismissMenuAnimated(bool animated);

    // The menu shown now, else nullptr.
    std::shared_ptr<AlertController> menu() const;
    // How many menus this controller has presented.
    int menusPresented() const { return menusPresented_; }

private:
    std::filesystem::path path_;
    std::weak_ptr<AlertController> menu_;
    int menusPresented_ = 0;
};

}  // namespace ui
