/*
 * Builds the alternative about page's content: a white container, full width and centred 50 points
 * above the view's middle, holding the bundle's primary icon, four label lines and a hidden
 * licence button. Every piece is held to the container by constraints. The container's height
 * comes from its contents: the icon pins its top and the identifier label pins its bottom.
 */
#include "veycontrollers/setting/about/QZAboutVeyViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

QZAboutVeyViewController::QZAboutVeyViewController()
    : QZAboutViewController("QZGestureCodeViewController_back_button_title", "QZLoginViewController_note") {}

void QZAboutVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZAboutVeyViewController>("QZAboutVeyViewController",
                                                                        "QZViewController");
}

std::shared_ptr<ui::Image> QZAboutVeyViewController::primaryIcon(const foundation::Value& info) {
    const auto* files = info["CFBundleIcons"]["CFBundlePrimaryIcon"]["CFBundleIconFiles"].asArray();
    if (!files || files->empty()) return nullptr;
    const std::string name = files->back().stringValue();
    // An empty name gives null without looking up an image.
    return name.empty() ? nullptr : ui::Image::named(name);
}

void QZAboutVeyViewController::makeContentView() {
    auto root = view();
    contentView_ = std::make_shared<ui::View>();
    contentView_->setAccessibilityIdentifier("contentView");
    contentView_->setBackgroundColor(ui::Color::white());
    root->addSubview(contentView_);
    auto content = contentView_;
    content->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(root).offset(-50);
        make.left().right().equalTo(root);
    });

    // Scaled to fit, so an icon of any shape shows whole in the 60-point square whose height is
    // tied to its width.
    appIconImgView_ = makeIconView(primaryIcon(foundation::bundle::infoDictionary()), 4);
    appIconImgView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(appIconImgView_);
    appIconImgView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content);
        make.width().equalTo(60);
        make.centerX().equalTo(content);
        make.height().equalTo(appIconImgView_->widthAnchor());
    });

    // The company note lies hidden exactly under the version line; the three lines stack under the icon.
    companyInfoLabel_ = makeLabel("companyInfoLabel");
    rynInfoLabel_ = makeLabel("rynInfoLabel");
    sandboxInfoLabel_ = makeLabel("sandboxInfoLabel");
    buildTimeLabel_ = makeLabel("buildTimeLabel");
    // Each line is 36 high under the view it names. With the icon at 0 to 60, the version line
    // runs from 75 to 111, the framework line from 111 to 147 and the build-time line from 147 to
    // 183.
    const struct {
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::View> above;
        double gap;
    } lines[] = {{companyInfoLabel_, appIconImgView_, 15},
                 {rynInfoLabel_, appIconImgView_, 15},
                 {sandboxInfoLabel_, rynInfoLabel_, 0},
                 {buildTimeLabel_, sandboxInfoLabel_, 0}};
    for (const auto& line : lines) {
        content->addSubview(line.label);
        line.label->makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading().trailing().equalTo(content);
            make.top().equalTo(line.above->bottomAnchor()).offset(line.gap);
            make.height().equalTo(36);
        });
    }
    companyInfoLabel_->setHidden(true);

    uuidLabel_ = makeLabel("udidLabel");
    uuidLabel_->setNumberOfLines(0);
    uuidLabel_->setLineBreakMode(ui::LineBreakMode::CharWrapping);
    content->addSubview(uuidLabel_);
    // The label wraps by character in a box 260 wide and 46 high, and its bottom closes the
    // container: 60 + 15 + 3 × 36 + 5 + 46 gives a height of 234.
    uuidLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(content);
        make.width().equalTo(260);
        make.top().equalTo(buildTimeLabel_->bottomAnchor()).offset(5);
        make.height().equalTo(46);
        make.bottom().equalTo(content);
    });

    userLicenseButton_ = makeLicenseButton();
    content->addSubview(userLicenseButton_);
    userLicenseButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        // The licence button hangs 3 points below the container's bottom edge, outside its height,
        // and stays hidden.
        make.top().equalTo(uuidLabel_->bottomAnchor()).offset(3);
        make.centerX().equalTo(content);
        make.width().equalTo(200);
        make.height().equalTo(36);
    });
    userLicenseButton_->setHidden(true);
}
