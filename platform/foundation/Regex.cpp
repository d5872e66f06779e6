/*
 * Wraps an ICU RegexPattern, compiled once in the constructor, inside an Impl that copies share
 * through a shared_ptr, so copying a Regex never recompiles. Each operation converts its UTF-8
 * input to a UnicodeString and makes a fresh RegexMatcher for that call alone, so no matcher state
 * is shared between calls. A null pattern marks a failed compile, and every operation then gives
 * its fallback answer.
 */
#include "platform/foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/foundation/Log.h"

namespace foundation {

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

Regex::Regex(std::string_view pattern, unsigned options) {
    auto impl = std::make_shared<Impl>();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // kCaseInsensitive is the only option bit mapped to an ICU flag; any other bit is ignored.
    uint32_t flags = (options & kCaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
    impl->pattern.reset(icu::RegexPattern::compile(fromUtf8(pattern), flags, parseError, status));
    if (U_FAILURE(status)) {
        impl->pattern.reset();
        // The log names the ICU error code, not the pattern text.
        PLATFORM_LOG(foundation::LogLevel::Error, std::string("regular expression does not compile: ") + u_errorName(status));
    }
    impl_ = std::move(impl);
}

Regex::~Regex() = default;
Regex::Regex(const Regex&) = default;
Regex& Regex::operator=(const Regex&) = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// A moved-from Regex has an empty impl_, so it also reads as invalid.
bool Regex::isValid() const { return impl_ && impl_->pattern; }

bool Regex::matches(std::string_view text) const {
    if (!isValid()) return false;
    icu::UnicodeString input = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    // ICU's matcher refers to the input string rather than copying it; input is declared first so
    // it outlives the matcher.
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status)) return false;
    bool result = matcher->matches(status);
    return U_SUCCESS(status) && result;
}

bool Regex::find(std::string_view text) const {
    if (!isValid()) return false;
    icu::UnicodeString input = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status)) return false;
    bool result = matcher->find(status);
    return U_SUCCESS(status) && result;
}

std::size_t Regex::count(std::string_view text) const {
    if (!isValid()) return 0;
    icu::UnicodeString input = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status)) return 0;
    std::size_t n = 0;
    while (matcher->find(status) && U_SUCCESS(status)) ++n;
    return n;
}

std::string Regex::replace(std::string_view text, std::string_view replacement) const {
    if (!isValid()) return std::string(text);
    icu::UnicodeString input = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString replaced = matcher->replaceAll(fromUtf8(replacement), status);
    // Any ICU failure answers the input text unchanged.
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    replaced.toUTF8String(out);
    return out;
}

}  // namespace foundation
