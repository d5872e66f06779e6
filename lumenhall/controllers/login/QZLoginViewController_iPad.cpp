// The interface `QZLoginViewController_iPad` of the plain login screen: a
// full-screen form container on a deep blue ground, the three rows (company
// code with the scan button, user name or mobile number, password or SMS
// code), the two buttons under the rows (login mode on the left, forgot
// password on the right), the login button, a decorative band at the bottom,
// the company note and the version. The screen finishes it in code
// (setupUI): texts, colours, the title image and the language button.
//
// Constraints the screen moves: topConstraint (the container's top, the
// keyboard lift), usernameViewContrains (from the company row's top to the
// user-name row's top), passwordTFConstrains (the password field's trailing
// room), imgBottom (the band's distance from the bottom).
#include "controllers/login/QZLoginViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "view/QZImageTool.h"

namespace {

constexpr double kRowHeight = 50;

template <class V>
std::shared_ptr<V> make(const char* id, const std::shared_ptr<ui::View>& parent) {
    auto view = std::make_shared<V>();
    view->setAccessibilityIdentifier(id);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(view);
    return view;
}

std::shared_ptr<ui::Button> makeButton(const char* id, const std::shared_ptr<ui::View>& parent, double fontSize) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(id);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->titleLabel()->setFont(ui::Font::systemFont(fontSize));
    button->setTitleColor(ui::Color::white(1), ui::ControlStateNormal);
    parent->addSubview(button);
    return button;
}

std::shared_ptr<ui::TextField> makeField(const char* id, const std::shared_ptr<ui::View>& parent) {
    auto field = make<ui::TextField>(id, parent);
    field->setTextColor(ui::Color::white(1));
    field->setFont(ui::Font::systemFont(16));
    return field;
}

// One row: its background, an optional icon, the field and the line under it.
struct Row {
    std::shared_ptr<ui::View> back, line;
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::LayoutConstraint> fieldTrailing;
};

Row makeRow(const std::shared_ptr<ui::View>& container, const char* backId, const char* iconId, const char* fieldId,
            const char* lineId, std::vector<std::shared_ptr<ui::LayoutConstraint>>& all) {
    Row row;
    row.back = make<ui::View>(backId, container);
    double fieldLeading = 4;
    if (iconId) {
        row.icon = make<ui::ImageView>(iconId, row.back);
        row.icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        all.push_back(row.icon->leadingAnchor().constraintEqualTo(row.back->leadingAnchor(), 4));
        all.push_back(row.icon->centerYAnchor().constraintEqualTo(row.back->centerYAnchor()));
        all.push_back(row.icon->widthAnchor().constraintEqualToConstant(22));
        all.push_back(row.icon->heightAnchor().constraintEqualToConstant(22));
        fieldLeading = 36;
    }
    row.field = makeField(fieldId, row.back);
    all.push_back(row.field->leadingAnchor().constraintEqualTo(row.back->leadingAnchor(), fieldLeading));
    all.push_back(row.field->topAnchor().constraintEqualTo(row.back->topAnchor()));
    all.push_back(row.field->bottomAnchor().constraintEqualTo(row.back->bottomAnchor()));
    row.fieldTrailing = row.field->trailingAnchor().constraintEqualTo(row.back->trailingAnchor());
    all.push_back(row.fieldTrailing);
    row.line = make<ui::View>(lineId, row.back);
    all.push_back(row.line->leadingAnchor().constraintEqualTo(row.back->leadingAnchor()));
    all.push_back(row.line->trailingAnchor().constraintEqualTo(row.back->trailingAnchor()));
    all.push_back(row.line->bottomAnchor().constraintEqualTo(row.back->bottomAnchor()));
    all.push_back(row.line->heightAnchor().constraintEqualToConstant(1));
    // Rows are 0.8 of the container's width and 20 points, centred.
    all.push_back(row.back->centerXAnchor().constraintEqualTo(container->centerXAnchor()));
    all.push_back(row.back->widthAnchor().constraintEqualTo(container->widthAnchor(), 0.8, 20));
    all.push_back(row.back->heightAnchor().constraintEqualToConstant(kRowHeight));
    return row;
}

std::vector<std::shared_ptr<ui::Object>> build(const std::shared_ptr<ui::Object>& owner) {
    auto screen = std::dynamic_pointer_cast<QZLoginViewController>(owner);
    auto root = std::make_shared<ui::View>();
    root->setAccessibilityIdentifier(QZLoginViewController::kLayoutName);
    std::vector<std::shared_ptr<ui::LayoutConstraint>> all;
    QZLoginViewController::Outlets o;

    auto container = make<ui::View>("loginBackgroundView", root);
    container->setBackgroundColor(ui::Color::rgb(22, 48, 122));
    o.loginBackgroundView = container;
    o.topConstraint = container->topAnchor().constraintEqualTo(root->topAnchor());
    o.backgroundConstraint = container->heightAnchor().constraintEqualTo(root->heightAnchor());
    all.insert(all.end(), {o.topConstraint, o.backgroundConstraint,
                           container->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                           container->trailingAnchor().constraintEqualTo(root->trailingAnchor())});

    // A lighter band at the bottom, the image of the login page, and the header image.
    auto band = make<ui::View>("headerImageView", container);
    band->setBackgroundColor(ui::Color::rgb(40, 78, 170));
    o.headerImageView = band;
    o.imgBottom = band->bottomAnchor().constraintEqualTo(container->bottomAnchor());
    all.insert(all.end(), {o.imgBottom, band->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
                           band->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
                           band->heightAnchor().constraintEqualToConstant(120)});
    auto loginImage = make<ui::ImageView>("loginImageView", container);
    o.loginImageView = loginImage;

    auto title = make<ui::Label>("loginTitleLabel", container);
    title->setTextColor(ui::Color::white(1));
    title->setFont(ui::Font::boldSystemFont(20));
    title->setTextAlignment(ui::TextAlignment::Center);
    o.loginTitleLabel = title;
    all.insert(all.end(), {title->topAnchor().constraintEqualTo(container->topAnchor(), 164),
                           title->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
                           title->heightAnchor().constraintEqualToConstant(28)});

    auto company = makeRow(container, "companycodebackView", nullptr, "companyCodeTextField", "companyLineView", all);
    auto user = makeRow(container, "userNameBackView", "usrMarkImage", "userNameTextField", "userNameLineView", all);
    auto pass = makeRow(container, "passwdBackView", "pasMarkImage", "passwdTextField", "passwdLineView", all);
    o.companycodebackView = company.back;
    o.companyCodeTextField = company.field;
    o.companyLineView = company.line;
    o.userNameBackView = user.back;
    o.usrMarkImage = user.icon;
    o.userNameTextField = user.field;
    o.userNameLineView = user.line;
    o.passwdBackView = pass.back;
    o.pasMarkImage = pass.icon;
    o.passwdTextField = pass.field;
    o.passwdLineView = pass.line;
    o.passwordTFConstrains = pass.fieldTrailing;
    pass.field->setSecureTextEntry(true);
    // The form opens in password mode, with its row icons.
    user.icon->setImage(QZImageTool::imageFormBundleImageName("ic_用户名"));
    pass.icon->setImage(QZImageTool::imageFormBundleImageName("ic_密码"));
    o.usernameViewContrains = user.back->topAnchor().constraintEqualTo(company.back->topAnchor(), 55);
    all.insert(all.end(), {company.back->topAnchor().constraintEqualTo(container->topAnchor(), 200),
                           o.usernameViewContrains,
                           pass.back->topAnchor().constraintEqualTo(user.back->bottomAnchor(), 5)});

    // The scan button sits at the company row's right end, over its field.
    auto scan = makeButton("scanQRButton", company.back, 13);
    scan->setTitle(std::string("[ QR ]"), ui::ControlStateNormal);
    scan->setTitleColor(ui::Color::white(1, 0.9), ui::ControlStateNormal);
    o.scanQRButton = scan;
    company.fieldTrailing->setConstant(-60);
    all.insert(all.end(), {scan->trailingAnchor().constraintEqualTo(company.back->trailingAnchor()),
                           scan->centerYAnchor().constraintEqualTo(company.back->centerYAnchor()),
                           scan->widthAnchor().constraintEqualToConstant(56),
                           scan->heightAnchor().constraintEqualToConstant(36)});

    auto mode = makeButton("firstLogIn", container, 14);
    auto forget = makeButton("forgetPwd", container, 14);
    o.firstLogIn = mode;
    o.forgetPwd = forget;
    all.insert(all.end(), {mode->topAnchor().constraintEqualTo(pass.back->bottomAnchor(), 8),
                           mode->leadingAnchor().constraintEqualTo(pass.back->leadingAnchor()),
                           mode->heightAnchor().constraintEqualToConstant(32),
                           forget->topAnchor().constraintEqualTo(mode->topAnchor()),
                           forget->trailingAnchor().constraintEqualTo(pass.back->trailingAnchor()),
                           forget->heightAnchor().constraintEqualToConstant(32)});

    auto login = makeButton("loginButton", container, 17);
    o.loginButton = login;
    all.insert(all.end(), {login->topAnchor().constraintEqualTo(mode->bottomAnchor(), 22),
                           login->leadingAnchor().constraintEqualTo(pass.back->leadingAnchor()),
                           login->trailingAnchor().constraintEqualTo(pass.back->trailingAnchor()),
                           login->heightAnchor().constraintEqualToConstant(46)});

    // The second forgot-password button of the tablet layout stays hidden:
    // the one beside the mode switch serves.
    auto forgetUnder = makeButton("forgetPassWordBtn", container, 14);
    forgetUnder->setHidden(true);
    o.forgetPassWordBtn = forgetUnder;
    all.insert(all.end(), {forgetUnder->topAnchor().constraintEqualTo(login->bottomAnchor(), 8),
                           forgetUnder->centerXAnchor().constraintEqualTo(container->centerXAnchor())});

    auto version = make<ui::Label>("versionLabel", container);
    version->setFont(ui::Font::systemFont(13));
    version->setTextAlignment(ui::TextAlignment::Center);
    version->setUserInteractionEnabled(true);
    o.versionLabel = version;
    auto note = make<ui::Label>("companyMarkLabel", container);
    note->setFont(ui::Font::systemFont(12));
    note->setTextColor(ui::Color::white(1, 0.7));
    note->setTextAlignment(ui::TextAlignment::Center);
    o.companyMarkLabel = note;
    all.insert(all.end(), {version->bottomAnchor().constraintEqualTo(container->bottomAnchor(), -16),
                           version->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
                           version->heightAnchor().constraintEqualToConstant(20),
                           note->bottomAnchor().constraintEqualTo(version->topAnchor(), -2),
                           note->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
                           note->widthAnchor().constraintEqualTo(container->widthAnchor(), 1, -20),
                           note->heightAnchor().constraintEqualToConstant(20)});

    ui::LayoutConstraint::activate(all);
    if (screen) {
        login->addTarget(screen, &QZLoginViewController::login, ui::ControlEventTouchUpInside);
        forget->addTarget(screen, &QZLoginViewController::forgetPwd, ui::ControlEventTouchUpInside);
        forgetUnder->addTarget(screen, &QZLoginViewController::forgetPwd, ui::ControlEventTouchUpInside);
        scan->addTarget(screen, &QZLoginViewController::scanQRcodeView, ui::ControlEventTouchUpInside);
        std::weak_ptr<QZLoginViewController> weak = screen;
        mode->addTarget(
            std::static_pointer_cast<const void>(screen),
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->loginMethondChoose(&sender);
            },
            ui::ControlEventTouchUpInside);
        // Five taps on the version open the about page.
        auto taps = std::make_shared<ui::TapGestureRecognizer>();
        taps->setNumberOfTapsRequired(5);
        taps->addTarget(std::static_pointer_cast<const void>(screen), [weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->tapGestureAboutAction();
        });
        version->addGestureRecognizer(taps);
        screen->setOutlets(std::move(o));
    }
    return {root};
}

}  // namespace

void QZLoginViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZLoginViewController>("QZLoginViewController", "ViewController");
    registry.property("QZLoginViewController", "delegate", &QZLoginViewController::setDelegate,
                      &QZLoginViewController::delegate);
    registry.registerInterface(kLayoutName, build);
}
