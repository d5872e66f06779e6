/*
 * Applies the stored border and corner settings to the layer once, when the view loads from its
 * interface file.
 */
#include "view/base/QZView.h"

#include "platform/ui/Layer.h"

void QZView::awakeFromNib() {
    View::awakeFromNib();
    if (borderWidth_ && borderColor_) {
        layer()->setBorderWidth(static_cast<float>(*borderWidth_));
        layer()->setBorderColor(borderColor_);
    }
    if (cornerRadius_) {
        layer()->setCornerRadius(*cornerRadius_);
        layer()->setMasksToBounds(true);
    }
}
