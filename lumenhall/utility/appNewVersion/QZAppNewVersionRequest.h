#pragma once

// The new-version check's holder of the recommended applications, as the
// springboard reads it. Only the recommended list lives here for now.

#include <memory>
#include <vector>

class QZModelAppCommonInfo;

class QZAppNewVersionRequest {
public:
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;

    // The applications with a newer version found by the last reply (empty before one).
    const Records& appUpdateArray() const { return appUpdateArray_; }
    // The recommended applications, as the last upDataForRecommandArray left them.
    const Records& appRecomandArray() const { return appRecomandArray_; }
    // The recommended list becomes the given records whose isRecommend is "YES", in their order.
    void upDataForRecommandArray(const Records& records);

private:
    Records appUpdateArray_;
    Records appRecomandArray_;
};
