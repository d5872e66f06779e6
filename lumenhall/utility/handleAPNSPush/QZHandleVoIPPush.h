#pragma once

// Keeps the application's window, handed over on every VoIP push. Nothing
// reads it back. Main thread.

#include <memory>

namespace ui {
class Window;
}

class QZHandleVoIPPush {
public:
    std::shared_ptr<ui::Window> window() const { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }

private:
    std::shared_ptr<ui::Window> window_;
};
