#pragma once

// The cairo context behind a GraphicsContext, for the toolkit's own drawing
// code (the picture of a screen, the web page's renderer).

#include <cairo.h>

#include "platform/ui/Graphics.h"

namespace ui {

struct GraphicsContext::Impl {
    cairo_t* cr = nullptr;
};

// Decoded pixels (decodeImageSurface in Image.h) drawn scaled into the
// rectangle, as GraphicsContext::drawImage draws an image.
void drawImageSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& rect);

}  // namespace ui
