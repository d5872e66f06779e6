/*
 * Turns one page's HTML into its shown text and into cairo drawings through litehtml. prepare()
 * runs once, holding the page to boundHtml and logging its note; text() and laidOut() call it
 * first and give up on a refused page. text() reuses the laid-out document when there is one, and
 * otherwise parses a throwaway one with estimated metrics. laidOut() builds the Engine once, keeps
 * it, and renders again only when the rounded size changes. draw() clips and moves cairo to the
 * rectangle and lends the container the context only while the document draws.
 */
#include "platform/ui/PageEngine.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/HtmlBounds.h"
#include "platform/ui/HtmlContainer.h"

namespace ui {

namespace {

// How elements look before a page styles them: the usual defaults of browsers.
constexpr const char* kDefaultStyles = R"CSS(
html, body, div, p, address, blockquote, center, dir, dl, dt, dd, fieldset, form, h1, h2, h3, h4, h5, h6,
hr, menu, ol, ul, pre, article, aside, details, dialog, figcaption, figure, footer, header, hgroup, main,
nav, section, summary, legend, listing, xmp, plaintext { display: block; }
head, script, style, title, meta, link, base, template, noscript, option, datalist, param, area, map,
input[type="hidden"], [hidden] { display: none; }
html { position: relative; }
body { margin: 8px; }
li { display: list-item; }
span, a, b, strong, i, em, u, s, small, big, sub, sup, code, kbd, samp, tt, var, cite, abbr, label, font { display: inline; }
br { display: inline-block; }
img, input, textarea, select, button { display: inline-block; }
p, dl, ul, ol, menu, dir, pre, listing, xmp, plaintext { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin: 1em 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
pre, listing, xmp, plaintext { white-space: pre; }
pre, listing, xmp, plaintext, tt, code, kbd, samp { font-family: monospace; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a { color: #0000ee; text-decoration: underline; }
center { text-align: center; }
hr { margin: 0.5em auto; border-style: inset; border-width: 1px; border-color: gray; }
ul, menu, dir { list-style-type: disc; padding-left: 40px; }
ol { list-style-type: decimal; padding-left: 40px; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ul ol ul, ol ul ul, ol ol ul { list-style-type: square; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
dd { margin-left: 40px; }
table { display: table; border-collapse: separate; border-spacing: 2px; border-color: gray; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
colgroup { display: table-column-group; }
col { display: table-column; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
td[nowrap], th[nowrap] { white-space: nowrap; }
input, textarea, select { border: 1px solid #767676; background-color: white; padding: 1px 2px; }
input, select { width: 150px; height: 18px; vertical-align: middle; }
input[type="checkbox"], input[type="radio"] { width: 13px; height: 13px; padding: 0; }
textarea { width: 180px; height: 36px; }
button, input[type="button"], input[type="submit"], input[type="reset"] { border: 1px solid #767676;
  border-radius: 3px; background-color: #efefef; padding: 1px 6px; }
img[align="left"] { float: left; }
img[align="right"] { float: right; }
)CSS";

// One context for every page, made on first use and never deleted, so the default stylesheet is
// parsed only once; a function-local static is initialised once even across threads.
litehtml::context& engineContext() {
    static litehtml::context* context = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(kDefaultStyles);
        return made;
    }();
    return *context;
}

// Inline kinds and table cells stay on the current line, so the cells of a row join with spaces
// rather than breaking.
bool startsLine(litehtml::style_display display) {
    switch (display) {
        case litehtml::display_inline:
        case litehtml::display_inline_block:
        case litehtml::display_inline_table:
        case litehtml::display_inline_text:
        case litehtml::display_table_cell: return false;
        default: return true;
    }
}

// The text of the displayed elements under `root`, a line break around each
// block; walked with a list of its own, not by recursion.
std::string displayedText(const litehtml::element::ptr& root) {
    std::string out;
    struct Step {
        litehtml::element* element;
        bool leaving;
    };
    // An explicit stack: each block pushes a leaving step before its children, so that step pops
    // after all of their text and closes the block with a line break. Children are pushed last to
    // first, so the first child pops first. Example: <p>a<b>b</b></p> gives "\n", "a", "b", "\n".
    std::vector<Step> steps{{root.get(), false}};
    while (!steps.empty()) {
        // Copied out, because pop_back would leave a reference dangling.
        const auto [element, leaving] = steps.back();
        steps.pop_back();
        if (leaving) {
            out += '\n';
            continue;
        }
        // Skipping here also skips the whole subtree, since no children get pushed.
        if (element->is_comment()) continue;
        const auto display = element->get_display();
        if (display == litehtml::display_none) continue;
        // A line break's children are never walked.
        if (element->is_break()) {
            out += '\n';
            continue;
        }
        if (display == litehtml::display_inline_text) {
            element->get_text(out);
            continue;
        }
        // A space before each cell keeps neighbouring cells' words apart.
        if (display == litehtml::display_table_cell) out += ' ';
        if (startsLine(display)) {
            out += '\n';
            steps.push_back({element, true});
        }
        // A null child is skipped.
        for (std::size_t i = element->get_children_count(); i-- > 0;)
            if (auto child = element->get_child(int(i))) steps.push_back({child.get(), false});
    }
    return out;
}

// Lines without empty ones, each with its white space (no-break spaces included) collapsed.
std::string tidyLines(const std::string& raw) {
    // `space` records pending white space. It is written out only before the next visible
    // character, so white space at the start and end of each line disappears. Example: "  a
    // \xC2\xA0 b \n\n c" gives "a b\nc".
    std::string out, line;
    bool space = false;
    const auto endLine = [&] {
        // Empty lines are dropped, and the separator goes only between lines, so there is no
        // trailing line break.
        if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
        line.clear();
        space = false;
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // The UTF-8 no-break space is the two bytes C2 A0; it counts as one space, and the second
        // byte is skipped below.
        const bool nbsp = c == '\xC2' && i + 1 < raw.size() && raw[i + 1] == '\xA0';
        if (c == '\n') {
            endLine();
        } else if (nbsp || c == ' ' || c == '\t' || c == '\r' || c == '\f') {
            if (nbsp) ++i;
            // Stays false at the start of a line, which is what drops leading white space.
            space = !line.empty();
        } else {
            if (space) line += ' ';
            space = false;
            line += c;
        }
    }
    endLine();
    return out;
}

}  // namespace

std::string loggedPageAddress(const std::string& address) {
    // With no ? or #, find_first_of gives npos and the whole address is kept.
    auto shown = address.substr(0, address.find_first_of("?#"));
    if (shown.size() > 200) {
        // The cut steps back over UTF-8 continuation bytes (10xxxxxx), so it falls at the start of
        // a character and the ellipsis never splits one. Example: a two-byte character at bytes
        // 199–200 moves the cut to 199. shown[200] exists because the size is over 200.
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
        shown = shown.substr(0, cut) + "…";
    }
    return shown;
}

struct PageEngine::Engine {
    std::unique_ptr<HtmlContainer> container;  // outlives the document, which calls it when destroyed
    litehtml::document::ptr document;
    // The size last rendered, in whole pixels, compared by laidOut to skip rendering again.
    int width = 0;
    int height = 0;
    // Images are logged once per Engine, so once again after an Engine is rebuilt.
    bool imagesLogged = false;
};

PageEngine::PageEngine(std::string html, std::string address, std::size_t wholeBytes)
    : html_(std::move(html)), address_(std::move(address)), wholeBytes_(wholeBytes) {}

PageEngine::~PageEngine() = default;

// The first call decides; later calls return the stored verdict.
bool PageEngine::prepare() {
    if (prepared_) return !refused_;
    prepared_ = true;
    auto bounded = boundHtml(html_, {}, wholeBytes_);
    if (!bounded.note.empty())
        PLATFORM_LOG(bounded.refused ? foundation::LogLevel::Warning : foundation::LogLevel::Info,
                     "web page " + loggedPageAddress(address_) + ": " + bounded.note);
    refused_ = bounded.refused;
    // From here on every parse sees the bounded HTML, not the original.
    html_ = std::move(bounded.html);
    return !refused_;
}

void PageEngine::logStylesheetsLeftOut(const HtmlContainer& container) {
    const auto& left = container.stylesheetsLeftOut();
    // Once per PageEngine: text() and laidOut() may each parse with a container of their own, and
    // the second one's counts are not logged.
    if (!left.any() || stylesheetsLogged_) return;
    stylesheetsLogged_ = true;
    std::string what;
    const auto add = [&](std::size_t count, const std::string& why) {
        if (count) what += (what.empty() ? "" : ", ") + std::to_string(count) + " " + why;
    };
    add(left.again, "read already for the page (a repeat or an import cycle)");
    add(left.tooDeep, "imported more than " + std::to_string(HtmlContainer::kDeepestImport) + " deep");
    add(left.tooMany, "past the page's " + std::to_string(HtmlContainer::kStylesheetFilesPerPage) + " stylesheet files");
    // Shifting by 20 gives whole MiB, rounded down.
    add(left.pastBudget, "past the page's " + std::to_string(HtmlContainer::kStylesheetBytesPerPage >> 20) +
                             " MiB of stylesheets");
    PLATFORM_LOG(foundation::LogLevel::Info, "web page " + loggedPageAddress(address_) + ": stylesheets not read: " + what);
}

const std::string& PageEngine::text() {
    // A refused page returns the empty text without marking it done. After the first read, even a
    // failed one, the result is returned as it stands and never read again.
    if (textDone_ || !prepare()) return text_;
    textDone_ = true;
    try {
        if (engine_) {
            // After a draw, the document already laid out is read instead of being parsed again.
            text_ = tidyLines(displayedText(engine_->document->root()));
        } else {
            // Read, never laid out: estimated metrics spare the fonts.
            HtmlContainer container(HtmlContainer::Metrics::Estimated, address_, 375, 667);
            // The local container must outlive the document that calls it; the document, declared
            // after it, is destroyed first.
            auto document = litehtml::document::createFromUTF8(html_.c_str(), &container, &engineContext());
            logStylesheetsLeftOut(container);
            if (document && document->root()) text_ = tidyLines(displayedText(document->root()));
        }
    } catch (const std::exception& e) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "web page " + loggedPageAddress(address_) + ": its text could not be read: " + e.what());
        // Any text gathered before the exception is dropped.
        text_.clear();
    }
    return text_;
}

PageEngine::Engine* PageEngine::laidOut(double width, double height) {
    if (!prepare()) return nullptr;
    // Rounded to whole pixels, at least 1: a width of 0.4 gives 1, and 320.6 gives 321.
    const int w = std::max(1, int(std::lround(width)));
    const int h = std::max(1, int(std::lround(height)));
    if (engine_ && engine_->width == w && engine_->height == h) return engine_.get();
    try {
        // Parsed once; later sizes only render the same document again.
        if (!engine_) {
            auto made = std::make_unique<Engine>();
            made->container = std::make_unique<HtmlContainer>(HtmlContainer::Metrics::Pango, address_, w, h);
            made->document = litehtml::document::createFromUTF8(html_.c_str(), made->container.get(), &engineContext());
            logStylesheetsLeftOut(*made->container);
            if (!made->document || !made->document->root()) throw std::runtime_error("the engine made no document");
            // Kept only once the document is whole, so a failed build leaves no Engine behind.
            engine_ = std::move(made);
        }
        // The viewport is set and the media change reported before rendering, so media queries see
        // the new size; render takes only the width.
        engine_->container->setViewport(w, h);
        engine_->document->media_changed();
        engine_->document->render(w);
        engine_->width = w;
        engine_->height = h;
    } catch (const std::exception& e) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "web page " + loggedPageAddress(address_) + ": not drawn: " + e.what());
        engine_.reset();
        // Refused for good: prepare() now fails, so later text() and draw() calls give up at once.
        refused_ = true;
        return nullptr;
    }
    // Checked after each render, but logged only once per Engine; the address shown is the first
    // one the container holds.
    if (const auto& missing = engine_->container->imagesNotShown(); !missing.empty() && !engine_->imagesLogged) {
        engine_->imagesLogged = true;
        const auto pastBudget = engine_->container->imagesPastBudget();
        PLATFORM_LOG(foundation::LogLevel::Info,
                     "web page " + loggedPageAddress(address_) + ": " + std::to_string(missing.size()) +
                         (missing.size() == 1 ? " image" : " images") +
                         " not shown (only readable image files of the device are, of at most 4096 x 4096 pixels"
                         " each and as many in all for a page, which reads at most " +
                         std::to_string(HtmlContainer::kPagePictureFiles) + " picture files and " +
                         std::to_string(HtmlContainer::kPagePictureFileBytes >> 20) + " MiB of them" +
                         (pastBudget ? "; " + std::to_string(pastBudget) + " past that budget" : std::string()) +
                         "), the first " + loggedPageAddress(*missing.begin()));
    }
    return engine_.get();
}

bool PageEngine::draw(cairo_t* cr, const Rect& rect) {
    // An empty rectangle draws nothing and lays nothing out; it reports only whether the page was
    // refused.
    if (rect.width() <= 0 || rect.height() <= 0) return !refused_;
    auto* engine = laidOut(rect.width(), rect.height());
    if (!engine) return false;
    cairo_save(cr);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_translate(cr, rect.x(), rect.y());
    // Lent only for this draw and taken back below, so the container holds no context the caller
    // may destroy.
    engine->container->setCairo(cr);
    // In the moved coordinates, the page's top-left corner sits at the rectangle's corner, and the
    // clip covers the laid-out size.
    const litehtml::position clip(0, 0, engine->width, engine->height);
    bool drawn = true;
    try {
        engine->document->draw(0, 0, 0, &clip);
    } catch (const std::exception& e) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "web page " + loggedPageAddress(address_) + ": not drawn: " + e.what());
        // A failed draw leaves the page unrefused, so the next draw tries again.
        drawn = false;
    }
    engine->container->setCairo(nullptr);
    // Runs even when the draw threw, undoing the clip and the move.
    cairo_restore(cr);
    return drawn;
}

}  // namespace ui
