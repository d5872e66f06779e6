#include "utility/appNewVersion/QZAppNewVersionRequest.h"

#include "model/app/QZModelAppCommonInfo.h"

void QZAppNewVersionRequest::upDataForRecommandArray(const Records& records) {
    Records recommended;
    for (const auto& r : records)
        if (r && r->isRecommend && *r->isRecommend == "YES") recommended.push_back(r);
    appRecomandArray_ = std::move(recommended);
}
