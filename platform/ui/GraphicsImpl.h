#pragma once

// The cairo context behind a GraphicsContext, for the toolkit's own drawing
// code (the picture of a screen, the web page's renderer).

#include <cairo.h>

#include "platform/ui/Graphics.h"

namespace ui {

struct GraphicsContext::Impl {
    cairo_t* cr = nullptr;
};

}  // namespace ui
