#pragma once

// The bounds a web page is held to before the page engine sees it. The engine
// lays a page out in time that grows with its size times its depth, and
// recurses once for each level of nesting, so a page of megabytes or one
// nested thousands of elements deep would take minutes or overflow the stack:
//
// - only the first maxBytes of a page are drawn (cut at a character boundary);
// - a start tag that would open an element deeper than maxNesting is left out
//   (its text stays, in the element around it), as browsers' parsers flatten
//   very deep trees;
// - the result is parsed as HTML and measured: a tree still deeper than
//   maxTreeDepth (tags that close elements implicitly can outwit the first
//   pass) is refused. That parse never recurses, so it cannot overflow itself.
//
// Pure functions of their input; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

struct HtmlBounds {
    std::size_t maxBytes = 256u << 10;
    int maxNesting = 128;
    int maxTreeDepth = 512;
};

struct BoundedHtml {
    std::string html;         // what the engine may be given (empty when refused)
    std::string note;         // what was cut, left out or refused, for one log line; empty when nothing was
    bool refused = false;
    std::size_t droppedTags = 0;
    int treeDepth = 0;        // of the parsed result
};

// The page held to `bounds`. `wholeBytes`: the size of the file `page` is
// the head of, when only its head was read (the note says what was cut of it).
[[nodiscard]] BoundedHtml boundHtml(std::string_view page, const HtmlBounds& bounds = {}, std::size_t wholeBytes = 0);

// Depth of the deepest node of the HTML tree that `html` parses to (the
// document's <html> element is at depth 1).
[[nodiscard]] int htmlTreeDepth(std::string_view html);

}  // namespace ui
