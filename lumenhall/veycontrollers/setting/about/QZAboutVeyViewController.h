#pragma once

// The about page of the alternative screen set: under the application icon
// (the last of the Info dictionary's primary icon files) four centred lines:
// application version, framework version, build time and device identifier.
// The company note and the licence button are made and laid out but hidden.
// Built once when its view loads. Registered as "QZAboutVeyViewController".
// Main thread only.

#include <memory>

#include "controllers/setting/about/QZAboutViewController.h"

namespace foundation {
class Value;
}

class QZAboutVeyViewController : public QZAboutViewController {
public:
    QZAboutVeyViewController();
    static void registerClass();

    // The last file name of "CFBundleIcons.CFBundlePrimaryIcon.CFBundleIconFiles" in an Info dictionary, loaded as a
    // named image; null when the list is missing or empty or the image is not in the bundle.
    static std::shared_ptr<ui::Image> primaryIcon(const foundation::Value& info);

    void makeContentView() override;

    const std::shared_ptr<ui::Label>& udidLabel() const { return uuidLabel_; }
};
