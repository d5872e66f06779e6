#pragma once

// A static web page as a browser shows it: HTML and CSS laid out by the page
// engine (litehtml) at the width it is shown in and drawn with cairo and
// Pango, and the text it shows. Scripts do not run; images and stylesheets
// are read from local files only. The page is first held to HtmlBounds:
// what that cut, left out or refused, the stylesheets not read and the images
// not shown, are each logged once for the page.
//
// Work is done when asked for and kept: the text on the first text(), the
// layout on the first draw at a width, each picture's pixels on its first
// draw (within the page's budget of pixels). Main thread only.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {

class GraphicsContext;
class HtmlContainer;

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
    // white space collapsed. Empty for a refused page. Opens no font.
    const std::string& text();

    // Draws the page laid out at the rectangle's width, its top at the
    // rectangle's top, clipped to the rectangle. False when the page was
    // refused or the engine failed (nothing drawn).
    bool draw(GraphicsContext& context, const Rect& rect);

private:
    struct Engine;
    bool prepare();
    // One log line for the page when stylesheets it names were left out.
    void logStylesheetsLeftOut(const HtmlContainer& container);
    Engine* laidOut(double width, double height);

    std::string html_;
    std::string address_;
    std::size_t wholeBytes_ = 0;
    bool prepared_ = false;
    bool refused_ = false;
    bool textDone_ = false;
    bool stylesheetsLogged_ = false;
    std::string text_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace ui
