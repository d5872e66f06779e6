/*
 * Restricts what a text field accepts, keeping each field's settings in a side table keyed by the
 * field's address. setRestrictType makes the matching restriction. setTextRestrict hooks that
 * restriction to the field's editing-changed event through a weak callback and hands it the
 * field's current maximum length. On each edit, textDidChanged runs filterField with a pattern
 * shared by every field of that kind. filterField filters only the bytes edited since the text the
 * restriction last set itself, and rebuilds and cuts the whole text only when the result might
 * pass the limit. The limit is read only when a restriction is attached, so setMaxTextLength comes
 * before setRestrictType or setTextRestrict.
 */
#include "view/QZTextRestrict.h"

#include <array>
#include <atomic>
#include <map>
#include <string_view>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/ui/TextField.h"

// A one-character pattern, compiled once; each UTF-16 unit value is matched
// against it (alone, as text) the first time it is met and the answer kept.
class QZTextRestrict::UnitPattern {
public:
    explicit UnitPattern(std::string_view pattern) : pattern_(pattern) {}

    bool keeps(char16_t unit) const {
        // There is one slot for each of the 65536 unit values, zero-initialised, so every slot
        // starts as kUnknown.
        auto& known = verdicts_[unit];
        auto verdict = known.load(std::memory_order_relaxed);
        // Two threads may both work out the verdict for the same unit, and both store the same
        // answer.
        if (verdict == kUnknown) {
            // The unit is turned into text on its own and matched against the whole anchored
            // pattern, so each unit is judged alone.
            verdict = pattern_.matches(foundation::text::fromUtf16(std::u16string_view(&unit, 1))) ? kKeep : kDrop;
            known.store(verdict, std::memory_order_relaxed);
        }
        return verdict == kKeep;
    }

    // The units of the text that match, in one pass.
    std::string filter(std::string_view text) const {
        std::u16string kept;
        // Filtering works on UTF-16 units, so each half of a surrogate pair is judged separately.
        for (char16_t u : foundation::text::toUtf16(text))
            if (keeps(u)) kept.push_back(u);
        return foundation::text::fromUtf16(kept);
    }

private:
    enum : std::uint8_t { kUnknown, kKeep, kDrop };
    foundation::Regex pattern_;
    mutable std::array<std::atomic<std::uint8_t>, 0x10000> verdicts_{};
};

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
    // Erases the entries whose field is gone, so a new field at a reused address does not inherit
    // old values.
    for (auto it = t.begin(); it != t.end();) it = it->second.field.expired() ? t.erase(it) : std::next(it);
}

FieldValues* find(const ui::TextField& field) {
    auto it = table().find(&field);
    // Neither prunes nor creates an entry, so a field that was never configured reads as absent.
    if (it == table().end()) return nullptr;
    return &it->second;
}

FieldValues& values(const ui::TextField& field) {
    prune();
    auto& v = table()[&field];
    // This is true both for an entry that operator[] just made, whose weak pointer is empty, and
    // for a leftover entry. Either way the entry starts fresh and records the field.
    if (v.field.expired()) {
        v = FieldValues{};
        v.field = std::const_pointer_cast<ui::TextField>(
            std::dynamic_pointer_cast<const ui::TextField>(field.shared_from_this()));
    }
    return v;
}
}  // namespace

std::shared_ptr<QZTextRestrict> QZTextRestrict::textRestrictWithRestrictType(long type) {
    std::shared_ptr<QZTextRestrict> r;
    switch (type) {
        case 1: r = std::make_shared<QZNumberTextRestrict>(); break;
        case 2: r = std::make_shared<QZDecimalTextRestrict>(); break;
        case 3: r = std::make_shared<QZCharacterTextRestrict>(); break;
        // Any other type gives null, and setRestrictType passes that on, which detaches the
        // current restriction.
        default: return nullptr;
    }
    // setTextRestrict replaces this with the field's own limit when it attaches the restriction.
    r->setMaxLength(kNoLimit);
    r->setRestrictType(type);
    return r;
}

void QZTextRestrict::textDidChanged(ui::TextField&) {}

std::string QZTextRestrict::restrictMaxLength(const std::string& text) const {
    // Cuts the text to the byte count that wholeCharacterPrefix gives for the limit.
    return text.substr(0, foundation::text::wholeCharacterPrefix(text, maxLength_));
}

void QZTextRestrict::filterField(ui::TextField& field, const UnitPattern& pattern) {
    const std::string& text = field.text();
    const auto& edits = field.editsSinceSet();
    // Text this restriction left is clean: only what edits put in since can hold units to drop.
    std::size_t from = 0, to = text.size();
    // The stamp matches only while the text is still the one this restriction last set. Then only
    // the edited bytes are filtered, and with no edit the range is empty. Text set from elsewhere
    // is filtered in full.
    if (edits.setStamp == cleanStamp_) {
        from = edits.edited ? edits.begin : 0;
        to = edits.edited ? edits.end : 0;
    }
    const std::string kept = pattern.filter(std::string_view(text).substr(from, to - from));
    // No text has more UTF-16 units than bytes: within the limit in bytes, nothing is cut.
    if (text.size() - (to - from) + kept.size() <= maxLength_) {
        // The returned stamp marks the new text as clean for the next edit.
        cleanStamp_ = field.setTextReplacingBytes(from, to, kept);
        return;
    }
    const std::string whole = restrictMaxLength(text.substr(0, from) + kept + text.substr(to));
    cleanStamp_ = field.setTextReplacingBytes(0, text.size(), whole);
}

void QZNumberTextRestrict::textDidChanged(ui::TextField& field) {
    // The pattern is static, so one verdict cache is shared by every field with this kind of
    // restriction.
    static const UnitPattern digits("^\\d$");
    filterField(field, digits);
}
void QZDecimalTextRestrict::textDidChanged(ui::TextField& field) {
    static const UnitPattern digitsAndStops("^[0-9.]$");
    filterField(field, digitsAndStops);
}
void QZCharacterTextRestrict::textDidChanged(ui::TextField& field) {
    static const UnitPattern notIdeographs("^[^[\\u4e00-\\u9fa5]]$");
    filterField(field, notIdeographs);
}

long QZTextFieldRestrict::restrictType(const ui::TextField& field) {
    auto* v = find(field);
    return v ? v->restrictType : 0;
}

void QZTextFieldRestrict::setRestrictType(const std::shared_ptr<ui::TextField>& field, long type) {
    if (!field) return;
    // The type is stored even when it makes no restriction.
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
    // The old restriction is detached first, so replacing it never leaves two filters on the
    // field.
    if (v.restrict) field->removeTarget(v.restrict.get(), ui::ControlEventEditingChanged);
    if (restrict) {
        // The limit is copied now, so a later setMaxTextLength does not reach this restriction.
        restrict->setMaxLength(maxTextLength(*field));
        std::weak_ptr<QZTextRestrict> weak = restrict;
        field->addTarget(std::static_pointer_cast<const void>(restrict),
                         [weak](ui::Control& sender) {
                             auto r = weak.lock();
                             // The field holds only a weak reference. The table entry keeps the
                             // restriction alive, and a restriction that has been freed is
                             // skipped.
                             if (auto* f = dynamic_cast<ui::TextField*>(&sender); r && f) r->textDidChanged(*f);
                         },
                         ui::ControlEventEditingChanged);
    }
    // The entry is looked up again instead of using v, because maxTextLength called values() in
    // between.
    values(*field).restrict = std::move(restrict);
}

std::uint64_t QZTextFieldRestrict::maxTextLength(const ui::TextField& field) {
    auto& v = values(field);
    // The first read stores kNoLimit, creating the entry if there was none.
    if (!v.maxTextLength) v.maxTextLength = QZTextRestrict::kNoLimit;
    return *v.maxTextLength;
}

void QZTextFieldRestrict::setMaxTextLength(const ui::TextField& field, std::uint64_t length) {
    // A length of 0 means no limit.
    values(field).maxTextLength = length == 0 ? QZTextRestrict::kNoLimit : length;
}
