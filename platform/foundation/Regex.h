#pragma once

// foundation::Regex: a compiled regular expression in ICU syntax over UTF-8
// text. The pattern is compiled once; every operation is const and safe to
// call from several threads at once. A pattern that does not compile gives an
// invalid Regex on which every test answers false and replace() returns the
// text unchanged.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace foundation {

class Regex {
public:
    enum Options : unsigned { kNone = 0, kCaseInsensitive = 1 };

    explicit Regex(std::string_view pattern, unsigned options = kNone);
    ~Regex();
    Regex(const Regex&);
    Regex& operator=(const Regex&);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool isValid() const;
    // True when the whole text matches, as if the pattern were anchored at both ends.
    bool matches(std::string_view text) const;
    // True when the pattern matches somewhere in the text.
    bool find(std::string_view text) const;
    // The number of non-overlapping matches in the text.
    std::size_t count(std::string_view text) const;
    // Every match replaced by `replacement` ("$1" names a group, "\$" is a dollar sign).
    std::string replace(std::string_view text, std::string_view replacement) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

}  // namespace foundation
