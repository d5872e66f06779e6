#pragma once

// A test with a fresh screen shown in a key window, for views that need a
// window (first responders, touches, layout passes).

#include <memory>
#include <utility>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace uitests {

class ShownScreenTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        test::LumenhallTest::SetUp();
        window_ = test::uitest::showInWindow(screen_);
    }
    // Adds the view to the screen at the frame.
    template <class T>
    std::shared_ptr<T> show(std::shared_ptr<T> view, const ui::Rect& frame) {
        view->setFrame(frame);
        screen_->view()->addSubview(view);
        return view;
    }

    std::shared_ptr<ui::ViewController> screen_ = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window_;
};

// The same under the names the input tests use: `screen`, `window`, the
// screen's view as `root`, and add() for show().
class InputScreenTest : public ShownScreenTest {
protected:
    void SetUp() override {
        ShownScreenTest::SetUp();
        root = screen_->view();
    }
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> v, ui::Rect frame) {
        return show(std::move(v), frame);
    }

    std::shared_ptr<ui::ViewController>& screen = screen_;
    std::shared_ptr<ui::Window>& window = window_;
    std::shared_ptr<ui::View> root;
};

}  // namespace uitests
