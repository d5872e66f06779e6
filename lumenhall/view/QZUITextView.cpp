/*
 * Draws the placeholder text while the view is empty, and redraws on each text-change
 * notification. Observation starts once the view is owned by a shared pointer: from create() for
 * views made in code, and from awakeFromNib() for views loaded from an interface file. observing_
 * keeps the two paths from registering twice.
 */
#include "view/QZUITextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Graphics.h"

std::shared_ptr<QZUITextView> QZUITextView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QZUITextView>(frame);
    // Registration needs the view to already be owned by a shared pointer, which the constructor
    // cannot see yet, so it happens here after make_shared.
    view->observeTextChanges();
    return view;
}

QZUITextView::QZUITextView(const ui::Rect& frame) : ui::TextView(frame) {}

QZUITextView::~QZUITextView() {
    if (observing_) foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void QZUITextView::observeTextChanges() {
    auto self = sharedAs<QZUITextView>();
    if (!self || observing_) return;
    observing_ = true;
    // The handler holds the view weakly, so registering does not keep it alive; the destructor
    // removes the observer by this.
    std::weak_ptr<QZUITextView> weak = self;
    foundation::NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<const void>(self), ui::TextView::TextDidChangeNotification, [weak](const auto&) {
            if (auto view = weak.lock()) view->textChange();
        });
}

void QZUITextView::awakeFromNib() {
    ui::TextView::awakeFromNib();
    observeTextChanges();
}

void QZUITextView::textChange() { setNeedsDisplay(); }

void QZUITextView::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    setNeedsDisplay();
}

void QZUITextView::setPlaceholderFont(ui::Font f) {
    placeholderFont_ = std::move(f);
    setNeedsDisplay();
}

void QZUITextView::setPlaceholderColor(ui::Color c) {
    placeholderColor_ = c;
    setNeedsDisplay();
}

void QZUITextView::didMoveToSuperview() {
    ui::TextView::didMoveToSuperview();
    setNeedsDisplay();
}

void QZUITextView::draw(const ui::Rect&) {
    if (!showsPlaceholder()) return;
    if (auto* context = ui::currentGraphicsContext())
        context->drawText(placeholder_, placeholderRect(), placeholderFont_, placeholderColor_);
}
