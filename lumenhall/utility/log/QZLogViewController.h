#pragma once

// The live-log screen: a plain screen titled "实时日志".
#include "platform/ui/ViewController.h"

class QZLogViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
};
