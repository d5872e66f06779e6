/*
 * Builds the free-text screens: a full-width text container placed 15 points below the top and 80
 * tall, with a save item in the navigation bar. viewDidLoad adds the container first and the bar
 * item after it. The screen title and the placeholder come from the virtual screenTitle and
 * placeholder, so the signature subclass overrides only those two. Appearing shows the navigation
 * bar and disappearing hides it again, both without animation.
 */
#include "controllers/setting/mySettingVC/QZUSerReflectViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

void QZUserReflectView::initView() {
    textViewUR_->setAccessibilityIdentifier("textViewUR");
    textViewUR_->setBackgroundColor(ui::Color::white());  // as a text view comes
    addSubview(textViewUR_);
}

void QZUserReflectView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The text view fills the container's height and the screen's width, and its font is set again
    // on every layout pass.
    textViewUR_->setFrame({0, 0, ui::Screen::main().bounds().size.width, bounds().height()});
    textViewUR_->setFont(ui::Font::systemFont(16));
}

void QZUSerReflectViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZUSerReflectViewController>("QZUSerReflectViewController",
                                                                            "QZViewController");
}

void QZPersonalSignatureViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZPersonalSignatureViewController>(
        "QZPersonalSignatureViewController", "QZUSerReflectViewController");
}

// Every container is made here, so initView runs right after construction.
std::shared_ptr<QZUserReflectView> QZUSerReflectViewController::makeReflectView(const ui::Rect& frame) const {
    auto view = std::make_shared<QZUserReflectView>(frame);
    view->initView();
    return view;
}

void QZUSerReflectViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitle(screenTitle());
    view()->setBackgroundColor(ui::Color::white(245 / 255.0));
    addReflectView();
    drawNav();
}

void QZUSerReflectViewController::addReflectView() {
    reflectView_ = makeReflectView({0, 15, ui::Screen::main().bounds().size.width, 80});
    view()->addSubview(reflectView_);
    const auto& text = reflectView_->textViewUR();
    text->setPlaceholder(placeholder());
    text->setPlaceholderFont(ui::Font::systemFont(16));
    text->setPlaceholderColor(ui::Color::lightGray());
}

void QZUSerReflectViewController::drawNav() {
    // Weak capture for the same reason as on the entry screens: the navigation item that keeps the
    // bar item belongs to this controller.
    std::weak_ptr<QZUSerReflectViewController> weak = sharedAs<QZUSerReflectViewController>();
    auto save = std::make_shared<ui::BarButtonItem>("保存", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->rightItemClicked();
    });
    save->setTintColor(ui::Color::rgb(78, 161, 255));
    navigationItem()->setRightBarButtonItem(save);
}

void QZUSerReflectViewController::viewWillAppear(bool) {
    // The animated flag is ignored: the base class is always told false and the bar changes
    // without animation.
    QZViewController::viewWillAppear(false);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZUSerReflectViewController::viewWillDisappear(bool) {
    QZViewController::viewWillDisappear(false);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void QZUSerReflectViewController::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    // A touch that reaches the screen's view ends editing in the text view.
    if (reflectView_) reflectView_->textViewUR()->resignFirstResponder();
}
