#pragma once

// Drawing with real pixels (cairo and Pango underneath): a graphics context
// that views draw into from draw(rect) while a picture is made, images drawn
// into a bitmap, the PNG data of an image, and whole view trees written as
// PNG files, and the picture of the whole screen.
//
// A view tree draws its backgrounds, corner radii, borders, shadows, masks and
// sublayers (shape layers' paths), and what the toolkit's views show: labels
// (fonts, colours, attributed runs), buttons in each state (background image,
// image, title), text fields (borders, placeholder, secure entry as dots, the
// caret while editing), images, table rows (selection, accessories,
// separators), bars, switches, segments, page dots and spinners, and web
// pages. What cannot be drawn (a web page refused as too deeply nested, an
// image that is no PNG or JPEG, the keyboard's keys) shows as a crossed
// outline labelled with its class name.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <cstdint>

#include "platform/foundation/Value.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

class BezierPath;
class Image;
class Label;
class View;

class GraphicsContext {
public:
    struct Impl;
    explicit GraphicsContext(Impl* impl) : impl_(impl) {}

    void fillRect(const Rect& rect, const Color& color);
    void fillEllipse(const Rect& rect, const Color& color);
    void fillRoundedRect(const Rect& rect, double radius, const Color& color);
    void strokeRoundedRect(const Rect& rect, double radius, double lineWidth, const Color& color);
    // Fills the closed figures of the path (pie sectors, outlines).
    void fillPath(const BezierPath& path, const Color& color);
    // Strokes the path at its lineWidth with round ends and joins (lines between pattern dots).
    void strokePath(const BezierPath& path, const Color& color);
    // Limits everything drawn later in this context to the inside of the path.
    void clipToPath(const BezierPath& path);
    // Text wrapped in the rectangle's width (maxLines 0: any), placed at its top.
    void drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment = TextAlignment::Left, int maxLines = 0);
    // Text centred horizontally and vertically in the rectangle, on one line.
    void drawTextCentered(const std::string& text, const Rect& rect, const Font& font, const Color& color);
    // The image stretched into the rectangle (PNG, JPEG and colour images).
    void drawImage(const Image& image, const Rect& rect);
    // A label's text as the label shows it (font, colours, shadow, attributes, lines), centred
    // vertically in the rectangle.
    void drawLabelText(const Label& label, const Rect& rect);
    Impl* impl() const { return impl_; }

private:
    Impl* impl_;
};

// The context views draw into while a picture is being made; nullptr otherwise.
GraphicsContext* currentGraphicsContext();

// An image of `size` points at `scale`, drawn by `draw` on a clear bitmap (PNG data inside).
std::shared_ptr<Image> drawImage(Size size, double scale, const std::function<void(GraphicsContext&)>& draw);
// PNG bytes of an image: PNG images as they are, colour images filled, others drawn; empty when it cannot be drawn.
[[nodiscard]] foundation::Data pngData(const Image& image);

// JPEG bytes of an image at quality 0 to 1 (transparent parts on white); empty when it cannot be drawn.
[[nodiscard]] foundation::Data jpegData(const Image& image, double quality);

// Pixels of a PNG (or JPEG), unpremultiplied, for checks of what was drawn.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    // Pixels inside [x0, x1) x [y0, y1) that differ from `background`.
    int countDifferent(int x0, int y0, int x1, int y1, std::uint32_t background) const;
};
// nullopt when the bytes are no readable PNG or JPEG, or (with a log line) when their header
// claims a size that pixelSizeRefusal refuses: nothing is allocated for it.
[[nodiscard]] std::optional<Bitmap> decodePng(const foundation::Data& png);
// The same of a file read as readImageFile reads it (refused with a log line).
[[nodiscard]] std::optional<Bitmap> readPng(const std::filesystem::path& path);

// Draws the view and its subtree at `scale` and writes a PNG of the view's size; false on failure.
[[nodiscard]] bool renderToPng(View& view, const std::filesystem::path& path, double scale = 1);
// PNG bytes of the view's picture (empty on failure).
[[nodiscard]] foundation::Data renderToPngData(View& view, double scale = 1);
// Writes the key window's picture; false when there is no key window or writing fails.
[[nodiscard]] bool writeKeyWindowPicture(const std::filesystem::path& path, double scale = 1);

// What the device shows, at the screen's size times `scale`: the visible windows from the lowest
// level up (the key window among them, with its alerts and HUDs), the keyboard while it shows and
// the status bar on top. Empty, with `why` set to one line, when there is no key window or the
// screen or the key window has no size.
[[nodiscard]] foundation::Data renderScreenPngData(double scale, std::string& why);
// Writes that picture as a PNG file into a folder that exists. Answers empty when written,
// else why not in one line (also logged).
[[nodiscard]] std::string writeScreenPicture(const std::filesystem::path& path, double scale = 2);

}  // namespace ui
