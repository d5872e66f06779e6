#pragma once

// The new-version check: sends the data manager's list of installed managed
// applications ("requestAppNewVersion", {"apps": [...]}) and tells its
// delegate which of them the server has in a newer version. It also keeps the
// recommended applications, as the springboard reads them.
//
// The home screen owns one (plain make_shared), is its delegate and starts a
// check for each "QZAppNewVersionRequestNotification". Several checks may run
// at once; each reply replaces the update list. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "common/QZRecommendedApps.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZModelAppCommonInfo;

// Receives the outcome of each check.
class QZAppNewVersionNumberDelegate {
public:
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    virtual ~QZAppNewVersionNumberDelegate() = default;
    // The applications to update (the list of the last processed reply after
    // a failure; null when no reply was processed yet).
    virtual void didFinishedCountAppNewVersion(const std::shared_ptr<Records>& appUpdateArray) = 0;
};

class QZAppNewVersionRequest : public QZRequestDelegate,
                               public QZRecommendedApps,
                               public std::enable_shared_from_this<QZAppNewVersionRequest> {
public:
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;

    // The applications with a newer version found by the last processed reply
    // (empty before one; appUpdateArrayIfAny() tells them apart).
    const Records& appUpdateArray() const;
    const std::shared_ptr<Records>& appUpdateArrayIfAny() const { return appUpdateArray_; }
    // Replaces the update list (the home screen drops the updates installed meanwhile).
    void setAppUpdateArray(Records list) { appUpdateArray_ = std::make_shared<Records>(std::move(list)); }
    // The recommended applications, as the last upDataForRecommandArray left them.
    const Records& appRecomandArray() const override { return appRecomandArray_; }
    // The recommended list becomes the given records whose isRecommend is "YES", in their order.
    void upDataForRecommandArray(const Records& records);

    std::shared_ptr<QZAppNewVersionNumberDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<QZAppNewVersionNumberDelegate>& delegate) { delegate_ = delegate; }

    // Starts a check. Unless the notification's object is a dictionary whose
    // "fromVoip" is "NO", the data manager's parameter list is rebuilt first.
    // An empty list sends nothing and tells the delegate nothing.
    void requestAppNewVersion(const std::optional<foundation::Notification>& notification = std::nullopt);

    // The reply: every sent entry with a server record of its package whose
    // version is newer (engine applications against "appSort" 1, others
    // against any other sort) becomes an update record; off-shelf
    // applications are dropped; the delegate hears the list. A reply without
    // "code" is no reply: the delegate hears the previous list.
    void requestSucceedMethondGC(QZRequest& request);
    // The delegate hears the list of the last processed reply (null before one).
    void requestFailGC(QZRequest& request);

    // The parameter entries of the installed H5 applications.
    static foundation::Value::Array getTheDataOfH5InstalledApp();

private:
    void tellDelegate();

    std::shared_ptr<Records> appUpdateArray_;
    Records appRecomandArray_;
    std::weak_ptr<QZAppNewVersionNumberDelegate> delegate_;
};
