#include "utility/string/NSStringChangeString.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextMeasure.h"

namespace {

constexpr double kLayoutHeight = 100000;

// Width of a piece of a line; blanks and line breaks at its end hang outside the line.
double lineWidth(std::string_view piece, const ui::Font& font) {
    std::size_t end = piece.size();
    while (end > 0) {
        char c = piece[end - 1];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        --end;
    }
    if (end == 0) return 0;
    return ui::TextMeasure::measure(std::string(piece.substr(0, end)), font, 0, 1).width;
}

// Greedy word wrap over the text's line-break opportunities; a segment wider
// than the line on its own is split between user-perceived characters.
class LineBreaker {
public:
    LineBreaker(std::string_view text, const ui::Font& font, double width, double lineSpacing)
        : text_(text), font_(font), width_(width), lineSpacing_(lineSpacing),
          lineHeight_(ui::TextMeasure::lineHeight(font)) {}

    std::vector<std::string> run() {
        std::size_t start = 0;    // start of the current line
        std::size_t fitEnd = 0;   // the farthest break of the current line that fits
        for (const auto& br : foundation::text::lineBreaks(text_)) {
            if (full_) break;
            if (lineWidth(text_.substr(start, br.offset - start), font_) > width_) {
                if (fitEnd > start) {
                    emit(start, fitEnd);
                    start = fitEnd;
                }
                if (lineWidth(text_.substr(start, br.offset - start), font_) > width_) {
                    start = splitWide(start, br.offset);
                }
            }
            fitEnd = br.offset;
            if (br.hard) {
                emit(start, br.offset);
                start = fitEnd = br.offset;
            }
        }
        if (start < text_.size()) emit(start, text_.size());
        return std::move(lines_);
    }

private:
    // Emits whole lines of the segment [start, end) that is too wide for one
    // line, and returns where its last, partial line begins.
    std::size_t splitWide(std::size_t start, std::size_t end) {
        std::string_view segment = text_.substr(start, end - start);
        std::size_t lineStart = 0, fit = 0;
        for (std::size_t g : foundation::text::graphemeEnds(segment)) {
            if (full_) break;
            if (fit > lineStart && lineWidth(segment.substr(lineStart, g - lineStart), font_) > width_) {
                emit(start + lineStart, start + fit);
                lineStart = fit;
            }
            fit = g;
        }
        return start + lineStart;
    }

    void emit(std::size_t from, std::size_t to) {
        if (full_ || to <= from) return;
        if (y_ + lineHeight_ > kLayoutHeight) {
            full_ = true;
            return;
        }
        lines_.emplace_back(text_.substr(from, to - from));
        y_ += lineHeight_ + lineSpacing_;
    }

    std::string_view text_;
    const ui::Font& font_;
    double width_;
    double lineSpacing_;
    double lineHeight_;
    double y_ = 0;
    bool full_ = false;
    std::vector<std::string> lines_;
};

}  // namespace

foundation::Value NSStringChangeString::nilObjcToNilStr(const foundation::Value& value) {
    return value.isNil() ? foundation::Value("") : value;
}

std::string NSStringChangeString::trimSpace(std::string_view text) {
    return foundation::text::trimWhitespaceAndNewlines(text);
}

ui::AttributedString NSStringChangeString::attriPlaceHolder(std::string_view text) {
    ui::TextAttributes attributes;
    attributes.foregroundColor = ui::Color::white().withAlpha(0.4);
    return ui::AttributedString(std::string(text), attributes);
}

std::vector<std::string> NSStringChangeString::linesArrayOfStringText(std::string_view text, const ui::Font& font,
                                                                     double width, double lineSpacing) {
    if (text.empty() || width <= 0) return {};
    return LineBreaker(text, font, width, lineSpacing).run();
}

std::optional<std::string> NSStringChangeString::hexStringForData(const std::optional<foundation::Data>& data) {
    if (!data) return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data->size() * 2);
    for (std::uint8_t byte : *data) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}
