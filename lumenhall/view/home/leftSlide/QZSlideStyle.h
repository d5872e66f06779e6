#pragma once

// Colours, labels and text helpers shared by the side panels' views (the
// live home's and the alternative home's).

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

namespace qzslide {

// The pale grey-blue of the panel's secondary texts.
inline ui::Color grey() { return ui::Color::rgb(169, 185, 186); }
// The blue of the message dot.
inline ui::Color dotBlue() { return ui::Color::rgb(1, 141, 238); }

// The format with its first placeholder ("%@", "%ld" or "%d") replaced by
// `value` (the format as it is when it has none).
inline std::string fillFormat(std::string format, const std::string& value) {
    std::size_t at = std::string::npos, length = 0;
    for (std::string_view spec : {"%@", "%ld", "%d"}) {
        if (const auto found = format.find(spec); found < at) {
            at = found;
            length = spec.size();
        }
    }
    if (at != std::string::npos) format.replace(at, length, value);
    return format;
}

// A transparent, left-aligned label in the system font of `size`.
inline std::shared_ptr<ui::Label> label(double size, ui::Color color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

// The profile's company line, "company - code".
inline std::string companyLine(const std::string& company, const std::string& companyCode) {
    return company + " - " + companyCode;
}

// The string under `key` of a record, "" when it is missing or not a string.
inline std::string text(const foundation::Value& record, const char* key) {
    const auto* s = record[key].asString();
    return s ? *s : std::string();
}

// Masks the section band to its bounds with the top corners rounded by `radius`.
inline void roundTopCorners(ui::View& band, double radius) {
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->setPath(ui::BezierPath::roundedRect(band.bounds(), ui::CornerTopLeft | ui::CornerTopRight, {radius, radius}));
    band.layer()->setMask(mask);
}

// A side panel's backdrop: the panel cleared, a dark blur at 0.8 over its bounds.
inline std::shared_ptr<ui::VisualEffectView> addDarkBlur(ui::View& panel) {
    panel.setBackgroundColor(ui::Color::clear());
    auto blur = std::make_shared<ui::VisualEffectView>(ui::VisualEffect{ui::BlurEffectStyle::Dark, false});
    blur->setAlpha(0.8);
    blur->setFrame(panel.bounds());
    panel.addSubview(blur);
    return blur;
}

}  // namespace qzslide
