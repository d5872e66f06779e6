/*
 * Builds one settings row from five subviews: a left title, a right-aligned detail, a small arrow
 * image, a bottom separator and a tap button. The constructor only allocates the subviews;
 * viewSetUp adds and constrains them and must run once before the setters are useful. Every other
 * method forwards one value to one subview. The button stays hidden until handleAddTarget shows it
 * and wires its touch up inside.
 */
#include "controllers/setting/feedback/QZInfoView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "view/QZFont.h"
#include "view/QZImageTool.h"

QZInfoView::QZInfoView(const ui::Rect& frame)
    : ui::View(frame),
      titleLabel_(std::make_shared<ui::Label>()),
      detailLabel_(std::make_shared<ui::Label>()),
      arrow_(std::make_shared<ui::ImageView>()),
      line_(std::make_shared<ui::View>()),
      button_(std::make_shared<ui::Button>(ui::ButtonType::Custom)) {}

void QZInfoView::viewSetUp() {
    // The constraint blocks below use this shared pointer to the row as their reference view.
    auto self = sharedAs<ui::View>();
    // All five subviews are added before any constraint is made, because the blocks below refer to
    // the row and to titleLabel_ as anchors.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{titleLabel_, detailLabel_, arrow_, line_,
                                                                             button_})
        addSubview(view);
    const auto font = ui::Font::systemFont(QZFont::fontSizeCommon());

    titleLabel_->setTextColor(ui::Color::black());
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    titleLabel_->setFont(font);
    // A raised horizontal hugging priority keeps the title from stretching past its text, so the
    // detail label takes the spare width between them.
    titleLabel_->setContentHuggingPriority(750, ui::LayoutAxis::Horizontal);
    titleLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(self).offset(15);
        make.centerY().equalTo(self);
        // The title may reach at most 20 points short of the right edge and is otherwise free to
        // end earlier; the detail starts 3 points after it.
        make.right().lessThanOrEqualTo(self).offset(-20);
        make.height().equalTo(20);
    });

    detailLabel_->setTextColor(ui::Color::black());
    detailLabel_->setTextAlignment(ui::TextAlignment::Right);
    detailLabel_->setFont(font);
    detailLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(titleLabel_->anchor(ui::LayoutAttribute::Right)).offset(3);
        // The detail ends 25 points from the right edge. The arrow is 6 wide and ends 16 from the
        // edge, so it starts 22 points in, leaving a 3-point gap after the text.
        make.right().equalTo(self).offset(-25);
        make.centerY().equalTo(self);
        make.height().equalTo(20);
    });

    arrow_->setImage(QZImageTool::imageFormBundleImageName("Label"));
    arrow_->setContentMode(ui::ContentMode::ScaleAspectFit);
    arrow_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.right().equalTo(self).offset(-16);
        make.centerY().equalTo(self);
        make.width().equalTo(6);
        make.height().equalTo(16);
    });

    line_->setBackgroundColor(ui::Color::white(0.7, 0.3));
    line_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(self).offset(15);
        // The separator starts 15 points in, aligned with the title, and runs to the right edge at
        // a height of 0.5.
        make.right().bottom().equalTo(self);
        make.height().equalTo(0.5);
    });

    button_->setHidden(true);
    // While shown, the button covers the row minus 5 points on every side, so taps near the row's
    // edges do not reach it.
    button_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(self).inset(5); });
}

void QZInfoView::textLabelText(const std::string& text) { titleLabel_->setText(text); }

void QZInfoView::detailLabelText(const std::string& text) { detailLabel_->setText(text); }

std::string QZInfoView::detailLableText() const { return detailLabel_->text(); }

void QZInfoView::detailLabelColor(const ui::Color& color) { detailLabel_->setTextColor(color); }

void QZInfoView::arrowHidden(bool hidden) { arrow_->setHidden(hidden); }

void QZInfoView::bottomLineHidden(bool hidden) { line_->setHidden(hidden); }

// Showing the button and adding its target happen together, so a row is tappable only after a
// target is set.
void QZInfoView::handleAddTarget(const std::shared_ptr<const void>& owner, ui::Control::Action action) {
    button_->setHidden(false);
    button_->addTarget(owner, std::move(action), ui::ControlEventTouchUpInside);
}

void QZInfoView::copyEnable(bool enable) { detailLabel_->setCopyingEnabled(enable); }
