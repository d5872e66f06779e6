#include "platform/ui/DocumentInteractionController.h"

#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

// The screen whose view holds `view`: the first screen on its responder chain.
std::shared_ptr<ViewController> screenOf(const std::shared_ptr<View>& view) {
    // Walks the responder chain, starting at the view itself; the first ViewController met wins,
    // and the end of the chain gives nullptr.
    for (std::shared_ptr<Responder> r = view; r; r = r->nextResponder())
        if (auto screen = std::dynamic_pointer_cast<ViewController>(r)) return screen;
    return nullptr;
}

}  // namespace

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(
    const std::string& url) {
    const std::string scheme = kFileScheme;
    if (url.compare(0, scheme.size(), scheme) != 0 || url.size() == scheme.size()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "document interaction: not a file address");
        return nullptr;
    }
    return std::make_shared<DocumentInteractionController>(url.substr(scheme.size()));
}

bool DocumentInteractionController::presentOptionsMenuFromRect(Rect, const std::shared_ptr<View>& view, bool animated) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    if (!std::filesystem::is_regular_file(path_, error) || menu()) return false;
    // A view outside any window gives no screen, so nothing is presented.
    auto screen = view && view->window() ? screenOf(view) : nullptr;
    if (!screen) return false;
    while (auto presented = screen->presentedViewController()) screen = presented;
    auto sheet = AlertController::create(name(), std::nullopt, AlertControllerStyle::ActionSheet);
    sheet->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
    screen->presentViewController(sheet, animated);
    // A sheet that has no presenting screen after the call never showed, so neither menu_ nor the
    // count changes.
    if (!sheet->presentingViewController()) return false;
    menu_ = sheet;
    ++menusPresented_;
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated) {
    if (auto sheet = menu()) sheet->dismissViewControllerAnimated(animated);
}

std::shared_ptr<AlertController> DocumentInteractionController::menu() const {
    auto sheet = menu_.lock();
    // A sheet that is still alive but has been dismissed has lost its presenting screen, so it
    // counts as no menu.
    return sheet && sheet->presentingViewController() ? sheet : nullptr;
}

}  // namespace ui
