#pragma once

// One icon page of the springboard, a node of a doubly linked chain: its page
// number (icon pages count from 1), its icon views and their models in slot
// order. A node holds its successor strongly and its predecessor weakly; the
// springboard holds the first node. Main thread only.

#include <memory>
#include <vector>

class QZModelAppCommonInfo;
class QZScreenIconView;

class QZLinkList {
public:
    long index = 0;
    std::shared_ptr<QZLinkList> next;

    std::shared_ptr<QZLinkList> prior() const { return prior_.lock(); }
    void setPrior(const std::shared_ptr<QZLinkList>& p) { prior_ = p; }

    std::vector<std::shared_ptr<QZScreenIconView>>& favoriteViewArray() { return views_; }
    std::vector<std::shared_ptr<QZModelAppCommonInfo>>& favoriteModelArray() { return models_; }
    const std::vector<std::shared_ptr<QZScreenIconView>>& favoriteViewArray() const { return views_; }
    const std::vector<std::shared_ptr<QZModelAppCommonInfo>>& favoriteModelArray() const { return models_; }

private:
    std::weak_ptr<QZLinkList> prior_;
    std::vector<std::shared_ptr<QZScreenIconView>> views_;
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> models_;
};
