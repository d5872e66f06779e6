/*
 * Runs a login screen: lazily built views placed with constraints, a three-row table of text
 * fields (company code, user name or phone, password or SMS code), and handlers for buttons,
 * gestures, keyboard and typing. viewDidLoad stores the build's fixed company code and default
 * server, builds the views and installs observers. viewWillAppear shows pending alerts, and
 * viewDidAppear refreshes titles and stored values through setupUI. Each time a row is configured,
 * configureCell rebinds the row's text field and accessory button to members, so the typing
 * handlers, the scan completion and the countdown read whichever field is current. The user-name
 * or phone mode, toggled in loginMethondChoose, decides what rows 1 and 2 hold.
 */
#include "controllers/login/QZLoginViewController2010.h"

#include <algorithm>
#include <cctype>

#include "common/DataManager/QZDataManager.h"
#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/QZLoginButton.h"
#include "controllers/login/QZLoginTableViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/time/QZTimeCalculate.h"
#include "utility/uuid/QZGlobalValue.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressHUD.h"

namespace {

// Only the pad idiom counts; sizes, offsets and row heights below choose between two values on it.
bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Empty text also passes, so a deletion, whose replacement is empty, gets through the phone-mode
// digit check.
bool onlyDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<ui::Image> image(const std::string& name) { return QZImageTool::imageFormBundleImageName(name); }

// Left-aligned 14-point label with its colour and identifier set; callers set the text.
std::shared_ptr<ui::Label> makeLabel(const char* id, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setAccessibilityIdentifier(id);
    return label;
}

// Grey 14-point custom button with no title or action yet; each caller adds those.
std::shared_ptr<ui::Button> makeGreyButton(const char* id) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->setTitleColor(ui::Color::rgb(102, 102, 102), ui::ControlStateNormal);
    button->setAccessibilityIdentifier(id);
    return button;
}

// Background colours chosen by setLoginButtonEnabled; the title stays white in both states.
const ui::Color kLoginEnabled = ui::Color::rgb(77, 119, 237);
const ui::Color kLoginDisabled = ui::Color::rgb(216, 226, 255);
const ui::Color kGreyText = ui::Color::rgb(151, 151, 151);

}  // namespace

QZLoginViewController2010::QZLoginViewController2010() = default;

QZLoginViewController2010::~QZLoginViewController2010() {
    // Stops the countdown timer so it cannot fire into a destroyed controller.
    if (countDownTimer_) countDownTimer_->invalidate();
}

// Makes the class creatable by name with parent "ViewController" and exposes "delegate" as a
// property backed by setDelegate and delegate.
void QZLoginViewController2010::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZLoginViewController2010>("QZLoginViewController2010", "ViewController");
    registry.property("QZLoginViewController2010", "delegate", &QZLoginViewController2010::setDelegate,
                      &QZLoginViewController2010::delegate);
}

void QZLoginViewController2010::setDelegate(std::shared_ptr<ui::Object> delegate) {
    // An object that fails the cast is still stored; the mismatch is only logged.
    if (delegate && !std::dynamic_pointer_cast<QZLoginDelegate>(delegate))
        QZLOG("login screen: the delegate does not take the login delegate's calls");
    delegateObject_ = delegate;
}

// ---- views ------------------------------------------------------------------

std::shared_ptr<ui::ImageView> QZLoginViewController2010::backgroundImageView() {
    // Like the other view getters, this one creates its view on the first call and returns the
    // same instance after that, which addSubviews, qz_addConstraints and setupUI rely on when they
    // call it again.
    if (!backgroundImageView_) {
        backgroundImageView_ = std::make_shared<ui::ImageView>(image("login_bg_2010"));
        backgroundImageView_->setAccessibilityIdentifier("backgroundImageView");
    }
    return backgroundImageView_;
}

std::shared_ptr<ui::ImageView> QZLoginViewController2010::loginIcon() {
    if (!loginIcon_) {
        loginIcon_ = std::make_shared<ui::ImageView>(image("qz_ryn_login_title_2010"));
        loginIcon_->setAccessibilityIdentifier("loginIcon");
    }
    return loginIcon_;
}

std::shared_ptr<ui::View> QZLoginViewController2010::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<ui::View>();
        contentView_->setAccessibilityIdentifier("contentView");
    }
    return contentView_;
}

std::shared_ptr<ui::TableView> QZLoginViewController2010::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        // The controller is its own data source and delegate; sharedAs needs it to be owned by a
        // shared_ptr, so this getter cannot run from the constructor.
        auto self = sharedAs<QZLoginViewController2010>();
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        // Three rows of 60 or 44 points fill exactly the 180 or 132 point table height set in
        // remakeTableConstraints, so scrolling can stay off.
        tableView_->setRowHeight(isPad() ? 60 : 44);
        tableView_->setScrollEnabled(false);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setAccessibilityIdentifier("tableView");
    }
    return tableView_;
}

std::shared_ptr<ui::Button> QZLoginViewController2010::loginButton() {
    if (!loginButton_) {
        loginButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        loginButton_->layer()->setCornerRadius(4);
        loginButton_->setClipsToBounds(true);
        loginButton_->setTitleColor(ui::Color::white(1), ui::ControlStateNormal);
        loginButton_->setTitle(QZLocalizedString("QZLoginViewController_login_button"), ui::ControlStateNormal);
        loginButton_->setAccessibilityIdentifier("loginButton");
        loginButton_->addTarget(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::login,
                                ui::ControlEventTouchUpInside);
        // setLoginButtonEnabled dereferences loginButton_, so this call has to come after the
        // assignment above; the button starts disabled until textFieldChanged finds all fields
        // filled.
        setLoginButtonEnabled(false);
    }
    return loginButton_;
}

std::shared_ptr<ui::Button> QZLoginViewController2010::loginModeButton() {
    if (!loginModeButton_) {
        loginModeButton_ = makeGreyButton("loginModeButton");
        // The lambda holds the controller weakly; sender is passed as a pointer because
        // loginMethondChoose also takes nullptr from setupUI.
        std::weak_ptr<QZLoginViewController2010> weak = sharedAs<QZLoginViewController2010>();
        loginModeButton_->addTarget(
            std::static_pointer_cast<const void>(sharedAs<QZLoginViewController2010>()),
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->loginMethondChoose(&sender);
            },
            ui::ControlEventTouchUpInside);
    }
    return loginModeButton_;
}

std::shared_ptr<ui::Button> QZLoginViewController2010::forgetPwdButton() {
    if (!forgetPwdButton_) {
        forgetPwdButton_ = makeGreyButton("forgetPwdButton");
        forgetPwdButton_->setTitle(QZLocalizedString("QZLoginViewController_forget_password"), ui::ControlStateNormal);
        forgetPwdButton_->addTarget(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::forgetPwd,
                                    ui::ControlEventTouchUpInside);
    }
    return forgetPwdButton_;
}

std::shared_ptr<ui::Button> QZLoginViewController2010::languageButton() {
    if (!languageButton_) {
        languageButton_ = makeGreyButton("languageButton");
        languageButton_->setTitle(QZLocalizedString("QZLoginViewController_language_set"), ui::ControlStateNormal);
        languageButton_->addTarget(sharedAs<QZLoginViewController2010>(),
                                   &QZLoginViewController2010::setLanguageMethond, ui::ControlEventTouchUpInside);
    }
    return languageButton_;
}

std::shared_ptr<ui::Label> QZLoginViewController2010::versionLabel() {
    if (!versionLabel_) {
        versionLabel_ = makeLabel("versionLabel", kGreyText);
        std::string version = "V";
        version += QZGlobalValue::appVersion();  // appended, not "V" + ...: GCC 12 -O3 misreads that as an overlap
        versionLabel_->setText(version);
        versionLabel_->setUserInteractionEnabled(true);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        // Five taps on the version label open the about screen through tapGestureAboutAction.
        tap->setNumberOfTapsRequired(5);
        tap->addTarget(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::tapGestureAboutAction);
        versionLabel_->addGestureRecognizer(tap);
    }
    return versionLabel_;
}

std::shared_ptr<ui::Label> QZLoginViewController2010::companyMarkLabel() {
    if (!companyMarkLabel_) {
        companyMarkLabel_ = makeLabel("companyMarkLabel", kGreyText);
        companyMarkLabel_->setText(QZLocalizedString("QZLoginViewController_note"));
    }
    return companyMarkLabel_;
}

std::shared_ptr<ui::View> QZLoginViewController2010::technicalLineView() {
    if (!technicalLineView_) {
        technicalLineView_ = std::make_shared<ui::View>();
        technicalLineView_->setBackgroundColor(kGreyText);
        technicalLineView_->setAccessibilityIdentifier("technicalLineView");
    }
    return technicalLineView_;
}

std::shared_ptr<ui::Label> QZLoginViewController2010::technicalSupportLable() {
    if (!technicalSupportLable_) {
        technicalSupportLable_ = makeLabel("technicalSupportLable", kGreyText);
        technicalSupportLable_->setText(QZLocalizedString("QZLoginViewController_Technical_Support_Call"));
    }
    return technicalSupportLable_;
}

std::shared_ptr<ui::Label> QZLoginViewController2010::technicalPhoneLable() {
    if (!technicalPhoneLable_) {
        technicalPhoneLable_ = makeLabel("technicalPhoneLable", ui::Color::rgb(78, 161, 255));
        // callAction dials whatever text this label holds at the time of the tap.
        technicalPhoneLable_->setText(kSupportPhoneNumber);
        technicalPhoneLable_->setUserInteractionEnabled(true);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::callAction);
        technicalPhoneLable_->addGestureRecognizer(tap);
    }
    return technicalPhoneLable_;
}

// Colour and touch handling change together, so a disabled button looks pale and ignores taps;
// callers must make sure loginButton_ exists first.
void QZLoginViewController2010::setLoginButtonEnabled(bool enabled) {
    loginButton_->setBackgroundColor(enabled ? kLoginEnabled : kLoginDisabled);
    loginButton_->setUserInteractionEnabled(enabled);
}

// The order of addSubview sets stacking, with the background first so everything else draws over
// it; every view must be added here before qz_addConstraints relates them to each other.
void QZLoginViewController2010::addSubviews() {
    auto root = view();
    root->addSubview(backgroundImageView());
    root->addSubview(languageButton());
    root->addSubview(contentView());
    root->addSubview(technicalLineView());
    root->addSubview(technicalSupportLable());
    root->addSubview(technicalPhoneLable());
    root->addSubview(companyMarkLabel());
    root->addSubview(versionLabel());
    auto content = contentView();
    content->addSubview(loginIcon());
    content->addSubview(tableView());
    content->addSubview(loginModeButton());
    content->addSubview(loginButton());
    content->addSubview(forgetPwdButton());
}

// Uses remake rather than make so it can run more than once: viewDidLoad passes 64 or 0, and
// handleCompanyCodeViewAction passes 64 or 50.
void QZLoginViewController2010::remakeTableConstraints(double top) {
    auto content = contentView();
    auto icon = loginIcon();
    tableView()->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().equalTo(content);
        make.top().equalTo(icon->bottomAnchor()).offset(top);
        // 3 rows × 60 = 180 on pad, and 3 × 44 = 132 otherwise.
        make.height().equalTo(isPad() ? 180 : 132);
    });
}

void QZLoginViewController2010::qz_addConstraints() {
    auto root = view();
    const bool pad = isPad();
    backgroundImageView()->makeConstraints([&](ui::ConstraintMaker& make) {
        if (pad) {
            make.centerX().equalTo(root);
            make.width().equalTo(root);
        } else {
            make.left().right().equalTo(root);
        }
        make.bottom().equalTo(root);
        // Height follows width, so the background is square and pinned to the bottom edge.
        make.height().equalTo(backgroundImageView_->widthAnchor());
    });
    languageButton()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Top)).offset(10);
        make.right().equalTo(root);
        make.width().equalTo(100);
        make.height().equalTo(44);
    });
    contentView()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(root);
        // The centre-Y constraint is kept so the keyboard handlers can raise the content by
        // changing its constant.
        contentCenterY_ = make.centerY().equalTo(root).constraint();
        make.width().equalTo(pad ? 468 : 270);
        make.height().equalTo(pad ? 500 : 400);
    });
    auto content = contentView();
    loginIcon()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content);
        make.centerX().equalTo(content);
        make.width().height().equalTo(pad ? 88 : 64);
    });
    auto table = tableView();
    loginButton()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(table->bottomAnchor()).offset(30);
        make.left().right().equalTo(table);
        make.height().equalTo(pad ? 56 : 44);
    });
    auto login = loginButton();
    loginModeButton()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(login->bottomAnchor()).offset(20);
        make.left().equalTo(login);
        make.height().equalTo(25);
    });
    auto mode = loginModeButton();
    forgetPwdButton()->makeConstraints([&](ui::ConstraintMaker& make) {
        // Shares top and height with the mode button, so the two sit on one row at the left and
        // right ends of the login button.
        make.top().height().equalTo(mode);
        make.right().equalTo(login);
    });
    technicalLineView()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(root);
        make.width().equalTo(1);
        make.height().equalTo(30);
        make.bottom().equalTo(root).offset(-40);
    });
    auto line = technicalLineView();
    technicalSupportLable()->makeConstraints([&](ui::ConstraintMaker& make) {
        // Ends 8 points left of the line; the leading bound keeps long text from running past the
        // screen edge.
        make.right().equalTo(line->leftAnchor()).offset(-8);
        make.bottom().equalTo(line->centerYAnchor());
        make.height().equalTo(25);
        make.leading().greaterThanOrEqualTo(root->leadingAnchor());
    });
    auto support = technicalSupportLable();
    technicalPhoneLable()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().equalTo(support);
        // The phone label sits right under the support label and takes its width.
        make.top().equalTo(support->bottomAnchor());
        make.height().equalTo(25);
    });
    companyMarkLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(line->trailingAnchor()).offset(8);
        make.trailing().equalTo(root->trailingAnchor()).offset(-10);
        // The company note sits above the line's vertical centre and the version label below it,
        // both 8 points right of the line.
        make.bottom().equalTo(line->centerYAnchor());
        make.height().equalTo(25);
    });
    versionLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(line->trailingAnchor()).offset(8);
        make.trailing().equalTo(root->trailingAnchor()).offset(-10);
        make.top().equalTo(line->centerYAnchor());
        make.height().equalTo(25);
    });
}

// ---- life cycle ----------------------------------------------------------------

void QZLoginViewController2010::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    qzscreen::setBackTitle(*this, "QZSetLanguageSwitchViewController_back");
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);

    // isRightCompanyCode_ is set true again below, once the fixed company code is stored.
    isRightCompanyCode_ = false;
    isReRequestURLCloud_ = false;
    rightCompanyCode_.clear();
    // These observers and the one below hold the controller weakly, so a notification that arrives
    // after it is gone does nothing.
    registerForKeyboardNotifications();
    std::weak_ptr<QZLoginViewController2010> weak = sharedAs<QZLoginViewController2010>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), ui::TextField::TextDidChangeNotification, [weak](const foundation::Notification& n) {
            if (auto self = weak.lock()) self->textFieldChanged(n);
        });
    // setupUI reads and clears this flag, so the stored login mode is applied only on the first
    // appearance.
    isFirstLoadView_ = true;

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Writes "0" only when no language switch has been set yet.
    if (!store.isSetLanguageSwitch()) store.setUserLanguageSwitch(std::string("0"));
    QZDataManager::shareInstance().handleLogout();

    // This build's company and portal.
    store.setLoginCompanyCode(std::string(kFixedCompanyCode));
    isRightCompanyCode_ = true;
    // The build's default server URL is written under the IPTextField key each time the view
    // loads.
    QZLocalPersistenceUtil::setObject(foundation::Value(QZProjectInfo::sharedInstance().defaultAppServerURL()),
                                      QZSettingsKey::IPTextField);

    // The company-code row starts hidden; five taps on the login icon reveal it through
    // handleCompanyCodeViewAction.
    isCompanyCodeHidden_ = true;
    addSubviews();
    qz_addConstraints();
    // While that row is hidden, the table sits 64 points under the icon on pad and directly under
    // it otherwise.
    remakeTableConstraints(isPad() ? 64 : 0);
    auto icon = loginIcon();
    icon->setUserInteractionEnabled(true);
    auto taps = std::make_shared<ui::TapGestureRecognizer>();
    taps->setNumberOfTapsRequired(5);
    taps->addTarget(sharedAs<QZLoginViewController2010>(), &QZLoginViewController2010::handleCompanyCodeViewAction);
    icon->addGestureRecognizer(taps);
}

void QZLoginViewController2010::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(false);
    view()->setBackgroundColor(ui::Color::white(1));
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
    // Covers coming back from the scanner too, whatever the scan's outcome.
    isTurnToScanQR_ = false;

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A pending unlock-failure tip is shown once and then cleared, so it does not appear again.
    if (auto tip = store.unLockFailedTipString(); tip && !tip->empty()) {
        ProgressHUD::displayHudError(*tip);
        store.setUnLockFailedTipString(std::nullopt);
    }
    store.setIsChangeLanguage(false);
    // The password is forgotten on every appearance, and configureCell also empties the password
    // row.
    password_.reset();

    // Only the exact stored string "YES" raises the alert, and it is then set to "NO" so it shows
    // once.
    if (store.isEraseDevice() == std::optional<std::string>("YES")) {
        auto alert = QZAlertView::alertViewWithTitle("", QZLocalizedString("QZErrorHandler_erase_device"),
                                                     std::static_pointer_cast<QZAlertViewDelegate>(
                                                         sharedAs<QZLoginViewController2010>()));
        alert->setOtherButtonTitle(QZLocalizedString("alertView_sure_button_title"));
        alert->show();
        store.setIsEraseDevice(std::string("NO"));
    }
}

void QZLoginViewController2010::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (auto window = view()->window()) window->makeKeyWindow();
    // setupUI runs on every appearance, so titles follow a language chosen on the language screen.
    setupUI();
    hideOverlays();
}

void QZLoginViewController2010::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Undoes the hidden navigation bar from viewWillAppear; ending editing lets
    // textFieldDidEndEditing store the active field.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    view()->endEditing(true);
}

void QZLoginViewController2010::setupUI() {
    languageButton()->setTitle(QZLocalizedString("QZLoginViewController_language_set"), ui::ControlStateNormal);
    loginButton()->setTitle(QZLocalizedString("QZLoginViewController_login_button"), ui::ControlStateNormal);
    loginModeButton()->setTitle(QZLocalizedString("QZLoginViewController_login_by_phone"), ui::ControlStateNormal);
    forgetPwdButton()->setTitle(QZLocalizedString("QZLoginViewController_forget_password"), ui::ControlStateNormal);
    companyMarkLabel()->setText(QZLocalizedString("QZLoginViewController_note"));
    technicalSupportLable()->setText(QZLocalizedString("QZLoginViewController_Technical_Support_Call"));
    technicalPhoneLable()->setText(kSupportPhoneNumber);

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A stored company code replaces the current one and counts as already checked, so
    // textFieldDidEndEditing skips the server check for it.
    if (auto code = store.loginCompanyCode()) {
        companyCode_ = *code;
        rightCompanyCode_ = *code;
        isRightCompanyCode_ = true;
    }
    if (auto name = store.clientUserName()) {
        // In phone mode userName_ keeps its value; an empty stored name does not overwrite
        // tempUserName_.
        if (!isLoginByPhone_) userName_ = *name;
        if (!name->empty()) tempUserName_ = *name;
    }
    const auto phone = store.userPhoneNumber();
    if (phone && !phone->empty()) tempPhoneNumber_ = *phone;

    // On first load with phone mode stored, loginMethondChoose flips false to true and userName_
    // takes the stored phone; on later appearances in phone mode, the flag is cleared so the
    // toggle sets it back to true and reapplies the phone titles.
    if (isFirstLoadView_) {
        if (store.isLoginByPhone()) {
            loginMethondChoose(nullptr);
            if (phone && !phone->empty()) userName_ = *phone;
        }
    } else if (isLoginByPhone_) {
        isLoginByPhone_ = false;
        loginMethondChoose(nullptr);
    }
    isFirstLoadView_ = false;
    // Hidden on every appearance, after loginMethondChoose may have retitled it.
    loginModeButton()->setHidden(true);
    tableView()->reloadData();
}

// ---- actions -----------------------------------------------------------------

void QZLoginViewController2010::handleCompanyCodeViewAction(ui::GestureRecognizer&) {
    // Acts only once; after the row is shown, later five-tap gestures return here.
    if (!isCompanyCodeHidden_) return;
    isCompanyCodeHidden_ = false;
    // On phone the table moves from 0 to 50 points under the icon (pad stays at 64), and the 0.5 s
    // animation lays out the content view to the new place.
    remakeTableConstraints(isPad() ? 64 : 50);
    std::weak_ptr<ui::View> content = contentView();
    ui::View::animate(0.5, [content] {
        if (auto v = content.lock()) v->layoutIfNeeded();
    });
    // The reload lets row 0 read the cleared isCompanyCodeHidden_ and show its content.
    tableView()->reloadData();
}

void QZLoginViewController2010::changePasswordEntry(ui::Control&) {
    auto field = passwdTextField_;
    if (!field) return;
    // Switches between hidden and plain password entry.
    field->setSecureTextEntry(!field->isSecureTextEntry());
    const std::string text = field->text();
    // The text is written again through a single space, so the field ends up with its original
    // text in the new entry mode.
    field->setText(" ");
    field->setText(text);
    // verCodeButton_ is row 2's button, which in password mode is the eye; its image follows the
    // new entry state.
    if (verCodeButton_)
        verCodeButton_->handleImage(image(field->isSecureTextEntry() ? "ic_passwordEntry" : "ic_passwordEntryNo"));
}

void QZLoginViewController2010::loginMethondChoose(ui::Control*) {
    // The title always names the other mode; in phone mode it offers the user-name login.
    if (isLoginByPhone_) {
        loginModeButton()->setTitle(QZLocalizedString("QZLoginViewController_login_by_phone"), ui::ControlStateNormal);
        isLoginByPhone_ = false;
    } else {
        loginModeButton()->setTitle(QZLocalizedString("QZLoginViewController_login_by_username"),
                                    ui::ControlStateNormal);
        isLoginByPhone_ = true;
    }
    // Forget-password is hidden in phone mode, and the reload swaps rows 1 and 2 to the new mode.
    forgetPwdButton()->setHidden(isLoginByPhone_);
    tableView()->reloadData();
    view()->endEditing(true);
}

void QZLoginViewController2010::login(ui::Control&) {
    // Ending editing first lets textFieldDidEndEditing copy the active field into userName_ or
    // password_ before requestLogin runs.
    view()->endEditing(true);
    requestLogin();
}

void QZLoginViewController2010::pushScreenNamed(const std::string& className) {
    (void)qzscreen::pushScreenNamed(*this, className, "login screen");
}

void QZLoginViewController2010::forgetPwd(ui::Control&) { pushScreenNamed("QZForgetPwdWebViewController"); }

void QZLoginViewController2010::setLanguageMethond(ui::Control&) {
    pushScreenNamed("QZSetLanguageSwitchViewController");
}

void QZLoginViewController2010::tapGestureAboutAction(ui::GestureRecognizer&) {
    pushScreenNamed("QZAboutViewController");
}

void QZLoginViewController2010::callAction(ui::GestureRecognizer&) {
    // Dials "tel:" followed by the label's current text; the outcome is only logged as 1 or 0.
    const std::string url = "tel:" + technicalPhoneLable()->text();
    (void)ui::Application::shared().openURL(url, [](bool success) { QZLOGF("OpenSuccess=%d", success ? 1 : 0); });
}

// The button-event form only forwards to the parameterless requestSMGCode.
void QZLoginViewController2010::requestSMGCode(ui::Control&) { requestSMGCode(); }

// ---- keyboard and text ----------------------------------------------------------

void QZLoginViewController2010::registerForKeyboardNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<QZLoginViewController2010> weak = sharedAs<QZLoginViewController2010>();
    center.addObserver(shared_from_this(), ui::Keyboard::WillShowNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardWillShowNotification(n);
                       });
    center.addObserver(shared_from_this(), ui::Keyboard::WillHideNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardWillHideNotification(n);
                       });
}

void QZLoginViewController2010::keyboardWillShowNotification(const foundation::Notification& notification) {
    // Nothing moves before the centre constraint exists or while the view is not loaded.
    if (!contentCenterY_ || !isViewLoaded()) return;
    const ui::Rect end = ui::Keyboard::rectFromValue(notification.userInfo[ui::Keyboard::kFrameEndKey]);
    auto root = view();
    // Lays out first so the mode button's frame is current before it is measured.
    root->layoutIfNeeded();
    auto mode = loginModeButton();
    const ui::Rect frame = contentView()->convertRectTo(mode->frame(), root.get());
    // Overlap is the mode button's bottom in root coordinates minus the keyboard's top, e.g. 620 −
    // 500 = 120 lifts the content by 120 points; zero or less leaves it centred.
    const double overlap = frame.maxY() - end.origin.y;
    if (overlap <= 0) return;
    contentCenterY_->setConstant(-overlap);
    std::weak_ptr<ui::View> weakRoot = root;
    ui::View::animate(ui::Keyboard::kAnimationSeconds, [weakRoot] {
        if (auto v = weakRoot.lock()) v->layoutIfNeeded();
    });
}

void QZLoginViewController2010::keyboardWillHideNotification(const foundation::Notification&) {
    if (!contentCenterY_ || !isViewLoaded()) return;
    // Returns the content to the vertical centre, animated with the keyboard.
    contentCenterY_->setConstant(0);
    std::weak_ptr<ui::View> weakRoot = view();
    ui::View::animate(ui::Keyboard::kAnimationSeconds, [weakRoot] {
        if (auto v = weakRoot.lock()) v->layoutIfNeeded();
    });
}

void QZLoginViewController2010::textFieldChanged(const foundation::Notification&) {
    bool allFilled = true;
    // A field whose row has not been configured yet counts as not filled.
    for (const auto* field : {&companyCodeTextField_, &userNameTextField_, &passwdTextField_}) {
        if (!*field) {
            allFilled = false;
            continue;
        }
        // Spaces are stripped as they are typed, so no field, including the password, keeps a
        // space.
        if ((*field)->text().find(' ') != std::string::npos) (*field)->setText(withoutSpaces((*field)->text()));
        if ((*field)->text().empty()) allFilled = false;
    }
    if (loginButton_) setLoginButtonEnabled(allFilled);
}

bool QZLoginViewController2010::textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                                const std::string& replacement) {
    // For a hidden password the edit is applied here, with the range in UTF-16 units, and false is
    // returned so the field does not apply it a second time; textFieldChanged is then called
    // directly.
    if (passwdTextField_.get() == &field && field.isSecureTextEntry()) {
        field.setText(ui::utf16::replace(field.text(), range, replacement));
        textFieldChanged({});
        return false;
    }
    const bool smsField = userNameTextField_.get() == &field || passwdTextField_.get() == &field;
    // In phone mode rows 1 and 2 take only digits; an empty replacement, as in a deletion, passes.
    if (isLoginByPhone_ && smsField) return onlyDigits(replacement);
    return true;
}

bool QZLoginViewController2010::textFieldShouldReturn(ui::TextField& field) {
    (void)field.resignFirstResponder();
    // Return only dismisses the keyboard and never submits the login.
    return false;
}

void QZLoginViewController2010::textFieldDidEndEditing(ui::TextField& field) {
    if (companyCodeTextField_.get() == &field) {
        // " AB 1" becomes "AB1"; empty text and text equal to the last accepted code stop here,
        // while any other code is marked unchecked and sent to the server check.
        const std::string code = withoutSpaces(field.text());
        field.setText(code);
        if (code.empty()) return;
        if (!rightCompanyCode_.empty() && rightCompanyCode_ == code) return;
        companyCode_ = code;
        isRightCompanyCode_ = false;
        requestCheckTheServer();
    } else if (userNameTextField_.get() == &field) {
        userName_ = field.text();
        (isLoginByPhone_ ? tempPhoneNumber_ : tempUserName_) = field.text();
    } else if (passwdTextField_.get() == &field) {
        password_ = field.text();
    }
}

void QZLoginViewController2010::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    // A touch outside the fields ends editing, which also stores the active field.
    if (isViewLoaded()) view()->endEditing(true);
    ui::ViewController::touchesBegan(touches, event);
}

// ---- the table -----------------------------------------------------------------

long QZLoginViewController2010::numberOfRowsInSection(ui::TableView&, long) { return 3; }

std::shared_ptr<ui::TableViewCell> QZLoginViewController2010::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath) {
    // The text-field delegate is set again on every cell, since cells are reused.
    auto cell = QZLoginTableViewCell::cellWithTableView(table);
    cell->textField()->setDelegate(
        std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<QZLoginViewController2010>()));
    configureCell(*cell, indexPath);
    return cell;
}

void QZLoginViewController2010::configureCell(QZLoginTableViewCell& cell, const ui::IndexPath& indexPath) {
    auto field = cell.textField();
    auto button = cell.accBtn();
    auto self = sharedAs<QZLoginViewController2010>();
    // A reused row drops its old actions; the cell's own one stays.
    button->removeTarget(static_cast<const void*>(self.get()), ui::ControlEventAllEvents);
    cell.contentView()->setHidden(false);
    switch (indexPath.row) {
        case 0:
            cell.imgView()->setImage(image("ic_server_2010"));
            button->setType(1);
            button->handleImage(image("ic_二维码"));  // a reused password row's button still shows the eye
            button->addTarget(self, &QZLoginViewController2010::scanQRcodeView, ui::ControlEventTouchUpInside);
            // Shows the company code, or empty text when none is set.
            field->setText(companyCode_.value_or(""));
            field->setPlaceholder(QZLocalizedString("QZLoginViewController_company_code"));
            field->setSecureTextEntry(false);
            field->setKeyboardType(ui::KeyboardType::Default);
            field->setAccessibilityIdentifier("companyCodeTextField");
            button->setAccessibilityIdentifier("scanButton");
            // The row is hidden through its content view, so it still takes its row height.
            cell.contentView()->setHidden(isCompanyCodeHidden_);
            // Only the field of the row configured last is kept, and the typing handlers read it.
            companyCodeTextField_ = field;
            break;
        case 1:
            button->setType(0);
            field->setSecureTextEntry(false);
            if (isLoginByPhone_) {
                cell.imgView()->setImage(image("ic_phone_2010"));
                field->setPlaceholder(QZLocalizedString("QZLoginViewController_login_input_username"));
                field->setText(tempPhoneNumber_);
                field->setKeyboardType(ui::KeyboardType::NumberPad);
            } else {
                cell.imgView()->setImage(image("ic_user_2010"));
                field->setPlaceholder(QZLocalizedString("QZLoginViewController_user_name"));
                field->setText(tempUserName_);
                field->setKeyboardType(ui::KeyboardType::Default);
            }
            field->setAccessibilityIdentifier("userNameTextField");
            button->setAccessibilityIdentifier("accBtn");
            userNameTextField_ = field;
            break;
        default: {
            // Row 2 is emptied on every reload, so a password or code has to be typed again.
            field->setText("");
            if (isLoginByPhone_) {
                cell.imgView()->setImage(image("ic_number_2010"));
                field->setSecureTextEntry(false);
                field->setKeyboardType(ui::KeyboardType::NumberPad);
                field->setPlaceholder(QZLocalizedString("QZLoginViewController_login_input_Code"));
                button->setType(2);
                button->setTitle(QZLocalizedString("QZForgetPwd_GetVerifycationCode"));
                button->setUserInteractionEnabled(true);
                button->addTarget(self, &QZLoginViewController2010::requestSMGCode, ui::ControlEventTouchUpInside);
            } else {
                cell.imgView()->setImage(image("ic_password_2010"));
                field->setSecureTextEntry(true);
                field->setKeyboardType(ui::KeyboardType::Default);
                field->setPlaceholder(QZLocalizedString("QZLoginViewController_user_password"));
                button->setType(3);
                button->setTitle("");
                button->handleImage(image("ic_passwordEntry"));
                button->setUserInteractionEnabled(true);
                button->addTarget(self, &QZLoginViewController2010::changePasswordEntry, ui::ControlEventTouchUpInside);
            }
            field->setAccessibilityIdentifier("passwdTextField");
            button->setAccessibilityIdentifier("verCodeButton");
            passwdTextField_ = field;
            // The countdown and changePasswordEntry use this button.
            verCodeButton_ = button;
            if (isLoginByPhone_) {
                // Resume a countdown of a code requested less than a minute ago;
                // a clock set back counts as no time passed.
                auto& store = QZLocalPersistenceUtil::sharedInstance();
                if (auto last = store.countCerRecordTime(); last && !last->empty()) {
                    auto& time = QZTimeCalculate::sharedInstance();
                    const long elapsed =
                        std::clamp<long>(time.getDifferenceValueBeginTime(*last, time.getCurrentTime()), 0, 60);
                    secondsCountDown_ = 60 - elapsed;
                    if (secondsCountDown_ > 0) {
                        button->setTitle(countDownTitle(secondsCountDown_));
                        button->setUserInteractionEnabled(false);
                        (void)scheduledCountDownTimer();
                    }
                }
            }
            break;
        }
    }
}
