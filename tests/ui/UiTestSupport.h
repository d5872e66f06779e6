/*
 * Records a screen's life cycle for tests. Each RecordingScreen appends one entry per
 * view-controller callback to a vector held by shared_ptr, so screens built with the same Log from
 * makeLog write into one ordered list that a test can compare whole. An entry is the screen's name
 * joined to the callback's name, such as "menu.didAppear".
 */
#pragma once

// Shared pieces of the toolkit's tests: a screen that records its life cycle
// into a shared log.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace uitests {

using Log = std::shared_ptr<std::vector<std::string>>;

inline Log makeLog() { return std::make_shared<std::vector<std::string>>(); }

class RecordingScreen : public ui::ViewController {
public:
    RecordingScreen(std::string name, Log log) : name_(std::move(name)), log_(std::move(log)) {}
    void viewDidLoad() override { log_->push_back(name_ + ".didLoad"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }
    // A null parent logs the Nil form, so a screen named "menu" being removed logs
    // "menu.willMoveToNil".
    void willMoveToParentViewController(ui::ViewController* parent) override {
        log_->push_back(name_ + (parent ? ".willMoveToParent" : ".willMoveToNil"));
    }
    void didMoveToParentViewController(ui::ViewController* parent) override {
        log_->push_back(name_ + (parent ? ".didMoveToParent" : ".didMoveToNil"));
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    Log log_;
};

}  // namespace uitests
