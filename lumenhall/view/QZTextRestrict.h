#pragma once

// Input restrictions for text fields: digits only, digits and full stops, or
// anything but CJK ideographs, each with an optional length limit in UTF-16
// units. A field filters its text on every editing change once a restriction
// is attached (QZTextFieldRestrict): each UTF-16 unit is kept when it alone
// matches the restriction's one-character pattern. Only what edits put in
// since the restriction last set the text is looked at, so typing a line
// costs what is typed; text set from code is filtered whole at the next edit.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace ui {
class TextField;
class Control;
}  // namespace ui

class QZTextRestrict : public std::enable_shared_from_this<QZTextRestrict> {
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    virtual ~QZTextRestrict() = default;
    // A new restriction of type 1 (number), 2 (decimal) or 3 (character); nullptr for any other type.
    static std::shared_ptr<QZTextRestrict> textRestrictWithRestrictType(long type);

    long restrictType() const { return restrictType_; }
    void setRestrictType(long t) { restrictType_ = t; }
    std::uint64_t maxLength() const { return maxLength_; }
    void setMaxLength(std::uint64_t m) { maxLength_ = m; }

    // Filters and cuts the field's text. The base does nothing.
    virtual void textDidChanged(ui::TextField& field);
    // The text cut to at most maxLength UTF-16 units, ending on a whole character.
    std::string restrictMaxLength(const std::string& text) const;

protected:
    // A one-character pattern that a UTF-16 unit alone matches or not.
    class UnitPattern;
    // Keeps the field's units that match the pattern, then cuts it to the limit.
    void filterField(ui::TextField& field, const UnitPattern& pattern);

private:
    long restrictType_ = 0;
    std::uint64_t maxLength_ = kNoLimit;
    // The stamp of the field's text as this restriction last set it (clean then).
    std::uint64_t cleanStamp_ = 0;
};

class QZNumberTextRestrict : public QZTextRestrict {
public:
    void textDidChanged(ui::TextField& field) override;
};

class QZDecimalTextRestrict : public QZTextRestrict {
public:
    void textDidChanged(ui::TextField& field) override;
};

class QZCharacterTextRestrict : public QZTextRestrict {
public:
    void textDidChanged(ui::TextField& field) override;
};

// The restriction values every text field gains.
class QZTextFieldRestrict {
public:
    static long restrictType(const ui::TextField& field);
    // Stores the type and attaches a new restriction of it (none for an unknown type).
    static void setRestrictType(const std::shared_ptr<ui::TextField>& field, long type);
    static std::shared_ptr<QZTextRestrict> textRestrict(const ui::TextField& field);
    // Detaches the old restriction, gives the new one the field's limit and attaches it.
    static void setTextRestrict(const std::shared_ptr<ui::TextField>& field, std::shared_ptr<QZTextRestrict> restrict);
    // The stored limit; when none is stored, stores and answers no limit.
    static std::uint64_t maxTextLength(const ui::TextField& field);
    // 0 stands for no limit. Reaches a restriction only when one is attached afterwards.
    static void setMaxTextLength(const ui::TextField& field, std::uint64_t length);
};
