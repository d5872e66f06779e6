#include "utility/network/QZRequestTest.h"

foundation::Value QZRequestTest::successResultForTest() const {
    return foundation::Value::dict({{"signTime", "2016/08/14 12:00"}});
}

foundation::Value QZRequestAppListTest::successResultForTest() const {
    foundation::Value apps = foundation::Value::array();
    for (int i = 1; i <= 8; ++i) {
        const std::string index = std::to_string(i);
        apps.append(foundation::Value::dict({
            {"appId", "com.lumenhall.sample.app" + index},
            {"size", 1234567},
            {"name", "Sample App " + index},
            {"icon", "https://www.example.com/sample/icon" + index + ".png"},
            {"version", "4.6"},
        }));
    }
    return foundation::Value::dict({{"apps", apps}});
}
