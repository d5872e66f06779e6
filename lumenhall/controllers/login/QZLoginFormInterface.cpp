// The form of the interface-made login screens: a full-screen form container,
// the three rows (company code with the scan button, user name or mobile
// number, password or SMS code), the two buttons under the rows (login mode
// on the left, forgot password on the right), the login button, a band at
// the bottom, the company note and the version, in the colours of a
// QZLoginFormLook. The screen finishes it in code (setupUI): texts, colours,
// the title image and the language button.
//
// Constraints the screen moves: topConstraint (the container's top, the
// keyboard lift), usernameViewContrains (from the company row's top to the
// user-name row's top), passwordTFConstrains (the password field's trailing
// room), imgBottom (the band's distance from the bottom).
#include "controllers/login/QZLoginFormInterface.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "view/QZImageTool.h"

namespace {

// The height of each of the three rows. Their 5-point gaps are added on top in build.
constexpr double kRowHeight = 50;

// Creates a view, tags it for accessibility, switches off autoresizing-mask constraints so only
// the anchors below place it, and adds it to `parent`. Adding it at once gives every view a common
// ancestor with the views it is later constrained to.
template <class V>
std::shared_ptr<V> make(const char* id, const std::shared_ptr<ui::View>& parent) {
    auto view = std::make_shared<V>();
    view->setAccessibilityIdentifier(id);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(view);
    return view;
}

// Like make, but for a custom button whose title font and normal-state title colour are set here.
// The screen supplies the title text itself.
std::shared_ptr<ui::Button> makeButton(const char* id, const std::shared_ptr<ui::View>& parent, double fontSize,
                                       ui::Color title) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(id);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->titleLabel()->setFont(ui::Font::systemFont(fontSize));
    button->setTitleColor(title, ui::ControlStateNormal);
    parent->addSubview(button);
    return button;
}

// Every row field gets the look's text colour and a 16-point system font.
std::shared_ptr<ui::TextField> makeField(const char* id, const std::shared_ptr<ui::View>& parent, ui::Color text) {
    auto field = make<ui::TextField>(id, parent);
    field->setTextColor(text);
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

// Builds one row inside `container` and appends its constraints to `all` without activating them.
// Passing null `iconId` gives a row without an icon, as for the company row.
Row makeRow(const std::shared_ptr<ui::View>& container, const char* backId, const char* iconId, const char* iconName,
            const char* fieldId, const char* lineId, const QZLoginFormLook& look, std::vector<std::shared_ptr<ui::LayoutConstraint>>& all) {
    Row row;
    row.back = make<ui::View>(backId, container);
    if (look.rowGround) row.back->setBackgroundColor(*look.rowGround);
    // Without an icon, the field starts 4 points in. With one, it starts at 36: the icon's 4-point
    // offset plus its 22-point width plus a 10-point gap.
    double fieldLeading = 4;
    if (iconId) {
        row.icon = make<ui::ImageView>(iconId, row.back);
        row.icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        row.icon->setImage(QZImageTool::imageFormBundleImageName(iconName));
        if (look.iconGround) {
            // The icons are white glyphs: a round ground makes them show on a light form.
            row.icon->setBackgroundColor(*look.iconGround);
            row.icon->layer()->setCornerRadius(11);
        }
        all.push_back(row.icon->leadingAnchor().constraintEqualTo(row.back->leadingAnchor(), 4));
        all.push_back(row.icon->centerYAnchor().constraintEqualTo(row.back->centerYAnchor()));
        all.push_back(row.icon->widthAnchor().constraintEqualToConstant(22));
        all.push_back(row.icon->heightAnchor().constraintEqualToConstant(22));
        fieldLeading = 36;
    }
    row.field = makeField(fieldId, row.back, look.text);

    all.push_back(row.field->leadingAnchor().constraintEqualTo(row.back->leadingAnchor(), fieldLeading));
    all.push_back(row.field->topAnchor().constraintEqualTo(row.back->topAnchor()));
    all.push_back(row.field->bottomAnchor().constraintEqualTo(row.back->bottomAnchor()));
    // The trailing constraint starts at 0, flush with the row's end, and is kept in the Row so the
    // caller can change its constant.
    row.fieldTrailing = row.field->trailingAnchor().constraintEqualTo(row.back->trailingAnchor());
    all.push_back(row.fieldTrailing);
    row.line = make<ui::View>(lineId, row.back);
    row.line->setBackgroundColor(look.line);
    all.push_back(row.line->leadingAnchor().constraintEqualTo(row.back->leadingAnchor()));
    all.push_back(row.line->trailingAnchor().constraintEqualTo(row.back->trailingAnchor()));
    all.push_back(row.line->bottomAnchor().constraintEqualTo(row.back->bottomAnchor()));
    // The line is a 1-point rule along the row's bottom edge, under the field.
    all.push_back(row.line->heightAnchor().constraintEqualToConstant(1));
    // Rows are 0.8 of the container's width and 20 points, centred.
    all.push_back(row.back->centerXAnchor().constraintEqualTo(container->centerXAnchor()));
    // Width = 0.8 × container width + 20. For example, a 375-point container gives 320-point rows.
    all.push_back(row.back->widthAnchor().constraintEqualTo(container->widthAnchor(), 0.8, 20));
    all.push_back(row.back->heightAnchor().constraintEqualToConstant(kRowHeight));
    return row;
}

}  // namespace

// Builds the whole view tree under a new root. It collects every constraint in `all` and activates
// them together once all views are in place. When `owner` is a QZLoginFormViewController, it also
// wires the form's actions to it and hands it the outlets. Any other owner, or none, gets only the
// views. The result always holds exactly one object, the root.
std::vector<std::shared_ptr<ui::Object>> QZLoginFormLook::build(const std::shared_ptr<ui::Object>& owner) const {
    const QZLoginFormLook& look = *this;
    // A failed cast leaves `screen` empty. The views are still built, but no outlets or actions
    // are connected.
    auto screen = std::dynamic_pointer_cast<QZLoginFormViewController>(owner);
    auto root = std::make_shared<ui::View>();
    root->setAccessibilityIdentifier(name);
    std::vector<std::shared_ptr<ui::LayoutConstraint>> all;
    QZLoginFormViewController::Outlets o;

    auto container = make<ui::View>("loginBackgroundView", root);
    container->setBackgroundColor(look.ground);
    o.loginBackgroundView = container;
    // Only the container's top and height are tied to the root, not its bottom. Changing
    // topConstraint therefore moves the whole form up or down without squeezing it.
    o.topConstraint = container->topAnchor().constraintEqualTo(root->topAnchor());
    o.backgroundConstraint = container->heightAnchor().constraintEqualTo(root->heightAnchor());
    all.insert(all.end(), {o.topConstraint, o.backgroundConstraint,
                           container->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                           container->trailingAnchor().constraintEqualTo(root->trailingAnchor())});

    // A lighter band at the bottom, the image of the login page, and the header image.
    auto band = make<ui::View>("headerImageView", container);
    band->setBackgroundColor(look.band);
    o.headerImageView = band;
    // The band is pinned to the container's bottom and is 120 points high. The screen can move it
    // through imgBottom.
    o.imgBottom = band->bottomAnchor().constraintEqualTo(container->bottomAnchor());
    all.insert(all.end(), {o.imgBottom, band->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
                           band->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
                           band->heightAnchor().constraintEqualToConstant(120)});
    auto loginImage = make<ui::ImageView>("loginImageView", container);
    o.loginImageView = loginImage;

    auto title = make<ui::Label>("loginTitleLabel", container);
    title->setTextColor(look.text);
    title->setFont(ui::Font::boldSystemFont(20));
    title->setTextAlignment(ui::TextAlignment::Center);
    o.loginTitleLabel = title;
    // The title's top is fixed 164 points below the container's top, just above the rows, which
    // begin at 200.
    all.insert(all.end(), {title->topAnchor().constraintEqualTo(container->topAnchor(), 164),
                           title->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
                           title->heightAnchor().constraintEqualToConstant(28)});

    auto company = makeRow(container, "companycodebackView", nullptr, nullptr, "companyCodeTextField",
                           "companyLineView", look, all);
    auto user = makeRow(container, "userNameBackView", "usrMarkImage", "ic_用户名", "userNameTextField",
                        "userNameLineView", look, all);
    auto pass = makeRow(container, "passwdBackView", "pasMarkImage", "ic_密码", "passwdTextField", "passwdLineView",
                        look, all);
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
    // This is a top-to-top distance of 55, so the company row (50) plus a 5-point gap. Rows laid
    // from 200 give company 200–250, user 255–305 and password 310–360.
    o.usernameViewContrains = user.back->topAnchor().constraintEqualTo(company.back->topAnchor(), 55);
    all.insert(all.end(), {company.back->topAnchor().constraintEqualTo(container->topAnchor(), 200),
                           o.usernameViewContrains,
                           pass.back->topAnchor().constraintEqualTo(user.back->bottomAnchor(), 5)});

    // The scan button sits at the company row's right end, over its field.
    auto scan = makeButton("scanQRButton", company.back, 13, look.text);
    scan->setTitle(std::string("[ QR ]"), ui::ControlStateNormal);
    scan->setTitleColor(look.accent, ui::ControlStateNormal);
    o.scanQRButton = scan;
    // The field now stops 60 points short of the row's end: 56 for the scan button plus a 4-point
    // gap.
    company.fieldTrailing->setConstant(-60);
    all.insert(all.end(), {scan->trailingAnchor().constraintEqualTo(company.back->trailingAnchor()),
                           scan->centerYAnchor().constraintEqualTo(company.back->centerYAnchor()),
                           scan->widthAnchor().constraintEqualToConstant(56),
                           scan->heightAnchor().constraintEqualToConstant(36)});

    auto mode = makeButton("firstLogIn", container, 14, look.text);
    auto forget = makeButton("forgetPwd", container, 14, look.text);
    o.firstLogIn = mode;
    o.forgetPwd = forget;
    // The mode and forgot buttons share a top 8 points under the password row and align with its
    // left and right ends. With the rows above, they span 368–400.
    all.insert(all.end(), {mode->topAnchor().constraintEqualTo(pass.back->bottomAnchor(), 8),
                           mode->leadingAnchor().constraintEqualTo(pass.back->leadingAnchor()),
                           mode->heightAnchor().constraintEqualToConstant(32),
                           forget->topAnchor().constraintEqualTo(mode->topAnchor()),
                           forget->trailingAnchor().constraintEqualTo(pass.back->trailingAnchor()),
                           forget->heightAnchor().constraintEqualToConstant(32)});

    auto login = makeButton("loginButton", container, 17, look.loginTitle);
    o.loginButton = login;
    // The login button starts 22 points below the mode button, at 422, spans the row width and
    // ends at 468.
    all.insert(all.end(), {login->topAnchor().constraintEqualTo(mode->bottomAnchor(), 22),
                           login->leadingAnchor().constraintEqualTo(pass.back->leadingAnchor()),
                           login->trailingAnchor().constraintEqualTo(pass.back->trailingAnchor()),
                           login->heightAnchor().constraintEqualToConstant(46)});

    // The second forgot-password button of the tablet layout stays hidden:
    // the one beside the mode switch serves.
    auto forgetUnder = makeButton("forgetPassWordBtn", container, 14, look.text);
    forgetUnder->setHidden(true);
    o.forgetPassWordBtn = forgetUnder;
    all.insert(all.end(), {forgetUnder->topAnchor().constraintEqualTo(login->bottomAnchor(), 8),
                           forgetUnder->centerXAnchor().constraintEqualTo(container->centerXAnchor())});

    auto version = make<ui::Label>("versionLabel", container);
    version->setFont(ui::Font::systemFont(13));
    version->setTextColor(look.note);
    version->setTextAlignment(ui::TextAlignment::Center);
    // Touches are enabled so the five-tap recognizer added below receives them.
    version->setUserInteractionEnabled(true);
    o.versionLabel = version;
    auto note = make<ui::Label>("companyMarkLabel", container);
    note->setFont(ui::Font::systemFont(12));
    note->setTextColor(look.note);
    note->setTextAlignment(ui::TextAlignment::Center);
    o.companyMarkLabel = note;
    // The version sits 16 points above the container's bottom. The company note sits 2 points
    // above the version and is 20 points narrower than the container.
    all.insert(all.end(), {version->bottomAnchor().constraintEqualTo(container->bottomAnchor(), -16),
                           version->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
                           version->heightAnchor().constraintEqualToConstant(20),
                           note->bottomAnchor().constraintEqualTo(version->topAnchor(), -2),
                           note->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
                           note->widthAnchor().constraintEqualTo(container->widthAnchor(), 1, -20),
                           note->heightAnchor().constraintEqualToConstant(20)});

    // All constraints are activated at once, after every view they name is in the same tree.
    ui::LayoutConstraint::activate(all);
    if (screen) {
        // These three use member-function targets on the screen itself. The mode button and the
        // tap recognizer below instead use closures.
        login->addTarget(screen, &QZLoginFormViewController::login, ui::ControlEventTouchUpInside);
        forget->addTarget(screen, &QZLoginFormViewController::forgetPwd, ui::ControlEventTouchUpInside);
        forgetUnder->addTarget(screen, &QZLoginFormViewController::forgetPwd, ui::ControlEventTouchUpInside);
        scan->addTarget(screen, &QZLoginFormViewController::scanQRcodeView, ui::ControlEventTouchUpInside);
        // The closures capture a weak pointer, so the views the screen holds do not keep the
        // screen alive in turn. After the screen is gone, a tap does nothing.
        std::weak_ptr<QZLoginFormViewController> weak = screen;
        mode->addTarget(
            std::static_pointer_cast<const void>(screen),
            [weak](ui::Control& sender) {
                // The tapped control is passed on, so the screen's handler can tell which button
                // fired.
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
        // The outlets are handed over last, once the constraints they include are active and the
        // actions are wired. After the move, `o` is no longer used.
        screen->setOutlets(std::move(o));
    }
    return {root};
}
