/*
 * Shows the licence page in a web view that fills the controller's view. viewDidLoad sets the
 * title, and makeWebView loads licenceAddress() with the controller as delegate. The delegate
 * calls drive the progress overlay and the no-network view: loadFailedView makes that view once, a
 * failure adds it over the web view, and a later finished load removes it. Separately, a styled
 * licence text is built from a paragraph table and three paragraph styles, and makeContentView
 * puts it into a full-page text view.
 */
#include "controllers/login/QZAgreementViewController.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressOverlay+QZ.h"

QZAgreementViewController::~QZAgreementViewController() = default;

std::string QZAgreementViewController::licenceAddress() {
    return QZProjectInfo::sharedInstance().serverAppURL() + "/#/license";
}

void QZAgreementViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem()->setTitleLookup(QZLocalizedLookup("QZAboutViewController_agreement_barItem_title"));
    makeWebView();
}

void QZAgreementViewController::makeWebView() {
    auto root = view();
    webView_ = std::make_shared<ui::WebView>();
    webView_->setAccessibilityIdentifier("webView");
    root->addSubview(webView_);
    webView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    // The delegate is set before loadRequest so the start, finish or failure of this first load
    // reaches the controller.
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedAs<QZAgreementViewController>()));
    webView_->loadRequest(licenceAddress());
}

// Each load start shows the overlay, including links followed inside the page, since
// shouldStartLoad allows every navigation; didFinishLoad and didFailLoad hide it.
void QZAgreementViewController::didStartLoad(ui::WebView&) { (void)qzoverlay::showOverlay(*this); }

void QZAgreementViewController::hideOverlays() { qzoverlay::hideOverlays(*this); }

void QZAgreementViewController::didFinishLoad(ui::WebView&) {
    // The failed view is only taken out of the hierarchy, not released, so loadFailedView reuses
    // it on the next failure.
    if (loadFailedView_ && loadFailedView_->superview()) loadFailedView_->removeFromSuperview();
    hideOverlays();
}

void QZAgreementViewController::didFailLoad(ui::WebView&, const foundation::Error& error) {
    // The overlay is hidden before the early return below, so a repeated failure hides it too.
    hideOverlays();
    QZLOGF("licence page: the load failed (%lld)", static_cast<long long>(error.code()));
    auto failed = loadFailedView();
    // Already shown from an earlier failure, so it is neither added nor constrained a second time.
    if (failed->superview()) return;
    view()->addSubview(failed);
    auto web = webView_;
    // Tied to the web view's edges, so it covers exactly the area of the page that failed.
    failed->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(web); });
}

std::shared_ptr<ui::View> QZAgreementViewController::loadFailedView() {
    if (!loadFailedView_) loadFailedView_ = makeLoadFailedView();
    return loadFailedView_;
}

std::shared_ptr<ui::View> QZAgreementViewController::makeLoadFailedView() {
    auto failed = std::make_shared<ui::View>();
    failed->setBackgroundColor(ui::Color::white());
    failed->setAccessibilityIdentifier("loadFailedView");
    auto image = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("LostNet_H"));
    failed->addSubview(image);
    // The image is centred and the label sits 10 points under it, centred across, so the pair as a
    // whole sits below the middle.
    image->makeConstraints([&](ui::ConstraintMaker& make) { make.center().equalTo(failed); });
    auto label = std::make_shared<ui::Label>();
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::white(155.0 / 255));
    label->setText(QZLocalizedString("QZRequest_no_net"));
    failed->addSubview(label);
    label->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(failed);
        make.top().equalTo(image->bottomAnchor()).offset(10);
    });
    return failed;
}

// ---- the built-in licence text

ui::TextAttributes QZAgreementViewController::paragraphStyleIsCenter(bool center, double headIndent,
                                                                     double paragraphSpacingBefore, double fontSize,
                                                                     ui::Color fontColor, double lineHeigt) {
    // headIndent moves only the first line of each paragraph; firstContentStyle, for example,
    // gives justified black 16-point text, first line in by 28, 15 points before, lines at least
    // 30 high.
    ui::TextAttributes a;
    a.foregroundColor = fontColor;
    a.font = ui::Font::systemFont(fontSize);
    a.lineSpacing = 3;
    a.paragraphSpacing = 10;
    a.paragraphSpacingBefore = paragraphSpacingBefore;
    a.minimumLineHeight = lineHeigt;
    a.firstLineHeadIndent = headIndent;
    a.alignment = center ? ui::TextAlignment::Center : ui::TextAlignment::Justified;
    return a;
}

ui::TextAttributes QZAgreementViewController::firstContentStyle() {
    return paragraphStyleIsCenter(false, 28, 15, 16, ui::Color::black(), 30);
}

ui::TextAttributes QZAgreementViewController::secContentStyle() {
    return paragraphStyleIsCenter(false, 28, 0, 14, ui::Color::lightGray(), 15);
}

ui::TextAttributes QZAgreementViewController::secTitleStyle() {
    return paragraphStyleIsCenter(false, 28, 1, 16, ui::Color::black(), 20);
}

ui::AttributedString QZAgreementViewController::attributedStrings() {
    enum class Kind { First, Content, Title };
    // Each entry pairs a paragraph with its style kind; every text but the last ends in a newline,
    // which closes its paragraph so the next entry's style starts on a fresh line.
    static const struct {
        Kind kind;
        const char* text;
    } kParagraphs[] = {
        {Kind::First, "欢迎您使用本软件！\n"},
        {Kind::Content,
         "请您在安装或使用本软件之前仔细阅读本许可协议。您安装、复制或以其他方式使用本软件，即表示您已阅读并同意"
         "接受本协议的全部条款。本协议是您（个人或单一实体，以下称“用户”）与本软件的提供方（以下称“提供方”）"
         "之间就本软件的使用所订立的协议。\n"},
        {Kind::Title, "一、权利声明\n"},
        {Kind::Content, "本软件的一切著作权、商标权及其他知识产权均归提供方所有，受相关法律法规的保护。\n"},
        {Kind::Title, "二、许可范围\n"},
        {Kind::Content,
         "1. 用户可以在其所在单位管理的设备上安装和使用本软件，用于访问单位提供的应用和服务。\n"
         "2. 未经提供方书面许可，用户不得出租、出售、转让本软件，也不得对本软件进行反向工程、反编译或反汇编。\n"},
        {Kind::Title, "三、使用须知\n"},
        {Kind::Content,
         "1. 本软件的功能：\n"
         "（1）为用户提供登录单位门户及使用单位应用的入口；\n"
         "（2）依照单位的安全策略保护设备上的单位数据；\n"
         "（3）在单位管理员授权的范围内收集设备状态信息，用于安全管理。\n"
         "2. 本软件的修改和升级：提供方可以为改进本软件而对其进行修改或升级，并通过适当方式通知用户。\n"},
        {Kind::Title, "四、免责与责任限制\n"},
        {Kind::Content,
         "1. 用户因违反本协议或相关法律法规使用本软件所产生的后果，由用户自行承担。\n"
         "2. 因不可抗力、网络故障或第三方原因造成的服务中断或数据损失，提供方不承担责任。\n"
         "3. 提供方不对本软件在任何特定用途上的适用性作出保证。\n"
         "4. 在法律允许的范围内，提供方的责任以用户为本软件实际支付的费用为限。\n"},
        {Kind::Title, "五、法律适用和争议解决\n"},
        {Kind::Content,
         "1. 本协议的订立、效力、解释和履行适用中华人民共和国法律。\n"
         "2. 因本协议引起的争议，双方应首先友好协商解决。\n"
         "3. 协商不成的，任何一方均可向提供方所在地有管辖权的人民法院提起诉讼。"},
    };
    ui::AttributedString text;
    for (const auto& p : kParagraphs) {
        // First is the welcome line, Title the section headings, and every other entry body text.
        const auto style = p.kind == Kind::First   ? firstContentStyle()
                           : p.kind == Kind::Title ? secTitleStyle()
                                                   : secContentStyle();
        text.append(ui::AttributedString(p.text, style));
    }
    return text;
}

void QZAgreementViewController::makeContentView() {
    auto root = view();
    textView_ = std::make_shared<ui::TextView>();
    textView_->setBackgroundColor(ui::Color::white());
    textView_->setTextColor(ui::Color::black());
    textView_->setFont(ui::Font::systemFont(16));
    textView_->setTextAlignment(ui::TextAlignment::Left);
    textView_->setEditable(false);
    textView_->setSelectable(false);
    textView_->setShowsVerticalScrollIndicator(false);
    textView_->setTextContainerInset({15, 15, 20, 15});
    root->addSubview(textView_);
    // Fills the whole page as the web view does, so the two would cover each other if both were
    // made.
    textView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    textView_->setAttributedText(attributedStrings());
}
