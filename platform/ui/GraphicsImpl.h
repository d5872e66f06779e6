#pragma once

// The cairo context behind a GraphicsContext, for the toolkit's own drawing
// code (the picture of a screen, the web page's renderer).

#include <cairo.h>

#include "platform/ui/Graphics.h"

namespace ui {

struct GraphicsContext::Impl {
    cairo_t* cr = nullptr;
};

// The pixels of an image (PNG or JPEG) decoded, for drawing them many times;
// nullptr when it holds none that can be. The caller owns the surface.
[[nodiscard]] cairo_surface_t* decodeImageSurface(const Image& image);
// Decoded pixels drawn scaled into the rectangle, as GraphicsContext::drawImage draws an image.
void drawImageSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& rect);

}  // namespace ui
