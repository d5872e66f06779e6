#pragma once

// The page engine's window onto the toolkit: fonts and text through Pango,
// backgrounds, borders, list markers and images through cairo, stylesheets
// and images from local files only (nothing is ever fetched from the
// network), and no scripts. Used by HtmlPage; main thread only.
//
// With Metrics::Estimated no font is opened: text widths and line heights are
// estimated from the font size. A document made so can be read (its text,
// what is displayed) but is never laid out or drawn; it spares a program that
// only prints its screen the loading of the drawing libraries.

#include <litehtml/litehtml.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/Image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoFontDescription PangoFontDescription;

namespace ui {

class HtmlContainer final : public litehtml::document_container {
public:
    enum class Metrics { Pango, Estimated };

    // `address`: the page's own address, against which its links, images and
    // stylesheets are resolved. `viewport`: the width and height it is shown in.
    HtmlContainer(Metrics metrics, std::string address, int viewportWidth, int viewportHeight);
    ~HtmlContainer();
    HtmlContainer(const HtmlContainer&) = delete;
    HtmlContainer& operator=(const HtmlContainer&) = delete;

    void setViewport(int width, int height) {
        viewportWidth_ = width;
        viewportHeight_ = height;
    }
    // The cairo context that the document's draw() paints into (drawing only).
    void setCairo(cairo_t* cr) { cr_ = cr; }

    // Images that the page names and that are not shown: not local, missing,
    // unreadable, of no known format, too large, or past the page's budget of
    // pixels, picture files or their bytes. By address.
    const std::set<std::string>& imagesNotShown() const { return imagesNotShown_; }
    // Of those, the ones left out only because the page's budget was spent.
    std::size_t imagesPastBudget() const { return imagesPastBudget_; }

    // Stylesheets the page named and that were not read: each file is read once
    // for the page, however its address is spelled (an import cycle ends there),
    // no deeper than kDeepestImport imports, no more than kStylesheetFilesPerPage
    // files opened and no more than kStylesheetBytesPerPage read in all.
    struct StylesheetsLeftOut {
        std::size_t again = 0;     // already read for this page
        std::size_t tooDeep = 0;   // imported more than kDeepestImport deep
        std::size_t tooMany = 0;   // past the page's stylesheet files
        std::size_t pastBudget = 0;  // past the page's bytes of stylesheets
        bool any() const { return again + tooDeep + tooMany + pastBudget > 0; }
    };
    const StylesheetsLeftOut& stylesheetsLeftOut() const { return stylesheetsLeftOut_; }

    // The decoded pixels of all the pictures of one page together: one picture
    // at the size bound, or many smaller ones.
    static constexpr double kPagePixels = kLargestImagePixels;
    // The bytes of picture files one page reads, of pictures shown or refused
    // alike: past them, no further picture is read.
    static constexpr std::size_t kPagePictureFileBytes = 64u << 20;
    // The picture files one page reads (or tries to): a long page of icons
    // names some hundreds. Each costs an open and a read however small it is,
    // which the bytes would not bound; a thousand stay well within a second.
    static constexpr std::size_t kPagePictureFiles = 1000;
    // What is read of a picture file first: its decoder reads the header from
    // there, and the rest is read only for a picture that stays within the
    // bounds. Most icons are read whole at once.
    static constexpr std::size_t kPictureHeadBytes = 64u << 10;
    // The largest stylesheet read.
    static constexpr std::size_t kLargestStylesheetBytes = 1u << 20;
    // The stylesheets of one page together.
    static constexpr std::size_t kStylesheetBytesPerPage = 4u << 20;
    // The stylesheet files one page opens, read or found read already: a page
    // names a few, a large site some dozens; each costs an open and the
    // engine's work on one more sheet however small, so a page of thousands of
    // tiny ones is held here, where the bytes would not hold it.
    static constexpr std::size_t kStylesheetFilesPerPage = 256;
    // Imports within imports: a stylesheet the page names is at depth 1.
    static constexpr int kDeepestImport = 16;

    // ---- litehtml::document_container
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const char* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                   const litehtml::position& pos) override;
    int pt_to_px(int pt) const override { return pt * 4 / 3; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const char* src, const char* baseurl, bool redraw_on_ready) override;
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const char*) override {}
    void set_base_url(const char* base_url) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    // The root element as a block whatever the page's styles say, table cells with their
    // spans within browsers' limits; the engine's own elements otherwise.
    std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& document) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Face {
        PangoFontDescription* description = nullptr;
        int size = 0;
        unsigned decoration = 0;
        int descent = 0;
    };
    const Face* face(litehtml::uint_ptr font) const;
    // The address `src` names, resolved against `base` (or the page's address).
    std::string resolve(const char* src, const char* base) const;
    // A picture of the page: its image, whose pixels are decoded once when first drawn.
    struct Picture {
        std::shared_ptr<Image> image;  // nullptr: not shown
    };
    // The picture at the address, looked at once for the page; its image is
    // nullptr (and the address noted) when it is not shown.
    Picture& picture(const std::string& address);
    // The image of a picture file, read head first; nullptr when it is not shown.
    std::shared_ptr<Image> readPicture(const std::string& path);
    // Draws the picture at the address into the rectangle; false when it is not shown.
    bool drawPicture(const std::string& address, const litehtml::position& box);
    // Limits what is drawn next to the clips set; undone by cairo_restore.
    void applyClips() const;

    Metrics metrics_;
    std::string address_;
    int viewportWidth_, viewportHeight_;
    cairo_t* cr_ = nullptr;
    std::vector<Face> faces_;  // handle = index + 1
    std::unordered_map<std::string, int> widths_;  // by font handle and text
    std::map<std::string, Picture> pictures_;
    double picturePixels_ = 0;  // of the pictures shown
    std::size_t pictureFileBytes_ = 0;  // read of picture files, shown or not
    std::size_t pictureFiles_ = 0;      // picture files read or tried
    std::set<std::string> imagesNotShown_;
    std::size_t imagesPastBudget_ = 0;
    std::unordered_map<std::string, int> stylesheetDepth_;  // of each stylesheet read, by address
    std::set<std::pair<std::uint64_t, std::uint64_t>> stylesheetFiles_;  // read, by device and inode
    std::size_t stylesheetFilesOpened_ = 0;
    std::size_t stylesheetBytes_ = 0;
    StylesheetsLeftOut stylesheetsLeftOut_;
    std::vector<litehtml::position> clips_;
};

}  // namespace ui
