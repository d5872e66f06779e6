#include "view/QZTextRestrict.h"

#include <map>

#include "platform/foundation/Text.h"
#include "platform/ui/TextField.h"

namespace {
// The values attached to each field, dropped when the field goes.
struct FieldValues {
    std::weak_ptr<ui::TextField> field;
    long restrictType = 0;
    std::shared_ptr<QZTextRestrict> restrict;
    std::optional<std::uint64_t> maxTextLength;
};

std::map<const ui::TextField*, FieldValues>& table() {
    static std::map<const ui::TextField*, FieldValues> values;
    return values;
}

void prune() {
    auto& t = table();
    for (auto it = t.begin(); it != t.end();) it = it->second.field.expired() ? t.erase(it) : std::next(it);
}

FieldValues* find(const ui::TextField& field) {
    auto it = table().find(&field);
    if (it == table().end()) return nullptr;
    return &it->second;
}

FieldValues& values(const ui::TextField& field) {
    prune();
    auto& v = table()[&field];
    if (v.field.expired()) {
        v = FieldValues{};
        v.field = std::const_pointer_cast<ui::TextField>(
            std::dynamic_pointer_cast<const ui::TextField>(field.shared_from_this()));
    }
    return v;
}

const foundation::Regex& numberPattern() {
    static const foundation::Regex r("^\\d$");
    return r;
}
const foundation::Regex& decimalPattern() {
    static const foundation::Regex r("^[0-9.]$");
    return r;
}
const foundation::Regex& characterPattern() {
    static const foundation::Regex r("^[^[\\u4e00-\\u9fa5]]$");
    return r;
}
}  // namespace

std::shared_ptr<QZTextRestrict> QZTextRestrict::textRestrictWithRestrictType(long type) {
    std::shared_ptr<QZTextRestrict> r;
    switch (type) {
        case 1: r = std::make_shared<QZNumberTextRestrict>(); break;
        case 2: r = std::make_shared<QZDecimalTextRestrict>(); break;
        case 3: r = std::make_shared<QZCharacterTextRestrict>(); break;
        default: return nullptr;
    }
    r->setMaxLength(kNoLimit);
    r->setRestrictType(type);
    return r;
}

void QZTextRestrict::textDidChanged(ui::TextField&) {}

std::string QZTextRestrict::restrictMaxLength(const std::string& text) const {
    return text.substr(0, foundation::text::wholeCharacterPrefix(text, maxLength_));
}

std::string QZTextRestrict::filter(const std::string& text, const foundation::Regex& pattern) const {
    // Unit by unit: a unit that does not match goes, the next one takes its place.
    auto units = foundation::text::toUtf16(text);
    std::u16string kept;
    for (char16_t u : units) {
        if (pattern.matches(foundation::text::fromUtf16(std::u16string_view(&u, 1)))) kept.push_back(u);
    }
    return restrictMaxLength(foundation::text::fromUtf16(kept));
}

void QZNumberTextRestrict::textDidChanged(ui::TextField& field) { field.setText(filter(field.text(), numberPattern())); }
void QZDecimalTextRestrict::textDidChanged(ui::TextField& field) {
    field.setText(filter(field.text(), decimalPattern()));
}
void QZCharacterTextRestrict::textDidChanged(ui::TextField& field) {
    field.setText(filter(field.text(), characterPattern()));
}

long QZTextFieldRestrict::restrictType(const ui::TextField& field) {
    auto* v = find(field);
    return v ? v->restrictType : 0;
}

void QZTextFieldRestrict::setRestrictType(const std::shared_ptr<ui::TextField>& field, long type) {
    if (!field) return;
    values(*field).restrictType = type;
    setTextRestrict(field, QZTextRestrict::textRestrictWithRestrictType(type));
}

std::shared_ptr<QZTextRestrict> QZTextFieldRestrict::textRestrict(const ui::TextField& field) {
    auto* v = find(field);
    return v ? v->restrict : nullptr;
}

void QZTextFieldRestrict::setTextRestrict(const std::shared_ptr<ui::TextField>& field,
                                          std::shared_ptr<QZTextRestrict> restrict) {
    if (!field) return;
    auto& v = values(*field);
    if (v.restrict) field->removeTarget(v.restrict.get(), ui::ControlEventEditingChanged);
    if (restrict) {
        restrict->setMaxLength(maxTextLength(*field));
        std::weak_ptr<QZTextRestrict> weak = restrict;
        field->addTarget(std::static_pointer_cast<const void>(restrict),
                         [weak](ui::Control& sender) {
                             auto r = weak.lock();
                             if (auto* f = dynamic_cast<ui::TextField*>(&sender); r && f) r->textDidChanged(*f);
                         },
                         ui::ControlEventEditingChanged);
    }
    values(*field).restrict = std::move(restrict);
}

std::uint64_t QZTextFieldRestrict::maxTextLength(const ui::TextField& field) {
    auto& v = values(field);
    if (!v.maxTextLength) v.maxTextLength = QZTextRestrict::kNoLimit;
    return *v.maxTextLength;
}

void QZTextFieldRestrict::setMaxTextLength(const ui::TextField& field, std::uint64_t length) {
    values(field).maxTextLength = length == 0 ? QZTextRestrict::kNoLimit : length;
}
