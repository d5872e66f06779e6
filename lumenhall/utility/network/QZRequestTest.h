#pragma once

// Two requests that never reach a server: after two seconds they succeed
// with a fixed sample result (test mode 2). For screens under construction;
// no request name leads to them.

#include "utility/network/QZRequest.h"

// Succeeds with {"signTime": "2016/08/14 12:00"}.
class QZRequestTest : public QZRequest {
public:
    int kindOfTest() const override { return kTestSuccess; }
    foundation::Value successResultForTest() const override;
    std::string_view className() const override { return "QZRequestTest"; }
};

// Succeeds with {"apps": [...]}, eight sample applications.
class QZRequestAppListTest : public QZRequest {
public:
    int kindOfTest() const override { return kTestSuccess; }
    foundation::Value successResultForTest() const override;
    std::string_view className() const override { return "QZRequestAppListTest"; }
};
