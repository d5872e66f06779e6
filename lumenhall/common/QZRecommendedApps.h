#pragma once

// What the springboard reads of the new-version check: the recommended
// applications it keeps. The check (QZAppNewVersionRequest) implements it, so
// the views reach the list without the service's header. Main thread only.

#include <memory>
#include <vector>

class QZModelAppCommonInfo;

class QZRecommendedApps {
public:
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    virtual ~QZRecommendedApps() = default;

    // The recommended applications, in their order.
    virtual const Records& appRecomandArray() const = 0;
};
