#pragma once

// A static web page as a browser shows it: HTML and CSS laid out by the page
// engine (PageEngine.h) at the width it is shown in and drawn with cairo and
// Pango, and the text it shows. Scripts do not run; images and stylesheets
// are read from local files only.
//
// The engine runs in a page process of its own (PageProcess.h), started at
// the page's first text or draw and kept while the page lives; the page waits
// for it within a budget of its CPU time, and is failed (not drawn, its text
// empty, one log line) when the engine overruns it, crashes or answers what
// is no answer. Main thread only.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {

class GraphicsContext;
class PageProcess;

class HtmlPage {
public:
    // `address`: the page's address ("about:blank" for a text without one).
    // `wholeBytes`: the size of the file `html` is the head of, when only its head was read.
    HtmlPage(std::string html, std::string address, std::size_t wholeBytes = 0);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    const std::string& address() const { return address_; }

    // The text the page shows, as lines: elements not displayed (the head,
    // scripts, styles, hidden ones) left out, each block on lines of its own,
    // white space collapsed. Empty for a refused or failed page.
    const std::string& text();

    // Draws the page laid out at the rectangle's width, its top at the
    // rectangle's top, clipped to the rectangle. False when the page was
    // refused or failed (nothing drawn).
    bool draw(GraphicsContext& context, const Rect& rect);

private:
    std::string address_;
    bool textDone_ = false;
    std::string text_;
    std::unique_ptr<PageProcess> process_;
};

}  // namespace ui
