#pragma once

// The page engine itself: a static web page, HTML and CSS laid out by litehtml
// at the width it is shown in and drawn with cairo and Pango, and the text it
// shows. Scripts do not run; images and stylesheets are read from local files
// only. The page is first held to HtmlBounds: what that cut, left out or
// refused, the stylesheets not read and the images not shown, are each logged
// once for the page.
//
// The engine runs in the page process (PageProcess.h), never in the
// application's: its work is not bounded by anything a page is made of. The
// application reaches it through HtmlPage.
//
// Work is done when asked for and kept: the text on the first text(), the
// layout on the first draw at a size, each picture's pixels on its first draw
// (within the page's budget of pixels). One thread.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace ui {

class HtmlContainer;

class PageEngine {
public:
    // `address`: the page's address ("about:blank" for a text without one).
    // `wholeBytes`: the size of the file `html` is the head of, when only its head was read.
    PageEngine(std::string html, std::string address, std::size_t wholeBytes = 0);
    ~PageEngine();
    PageEngine(const PageEngine&) = delete;
    PageEngine& operator=(const PageEngine&) = delete;

    // The text the page shows, as lines: elements not displayed (the head,
    // scripts, styles, hidden ones) left out, each block on lines of its own,
    // white space collapsed. Empty for a refused page. Opens no font.
    const std::string& text();

    // Draws the page into `cr` laid out at the rectangle's width, its top at
    // the rectangle's top, clipped to the rectangle. False when the page was
    // refused or the engine failed (nothing drawn).
    bool draw(cairo_t* cr, const Rect& rect);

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

// The address as the log shows it: without query and fragment (they may carry
// what the log must not), at most 200 bytes.
std::string loggedPageAddress(const std::string& address);

}  // namespace ui
