/*
 * Lays out the message rows from a list of records or a placeholder text, and picks each row's
 * time. setAllDataArray reuses a pool of row views that only grows. It stacks the rows using the
 * row heights set beforehand and remembers each position, so layoutSubviews can re-apply it at the
 * current width. It also stores the package names of the recommended records it shows.
 */
#include "view/home/leftSlide/QZPersionalSecMessageView.h"

#include <chrono>

#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Clock.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "view/home/leftSlide/QZMessageView.h"
#include "view/home/leftSlide/QZSlideStyle.h"

QZPersionalSecMessageView::QZPersionalSecMessageView() { setClipsToBounds(true); }

std::shared_ptr<QZPersionalSecMessageView> QZPersionalSecMessageView::create() {
    return std::make_shared<QZPersionalSecMessageView>();
}

std::string QZPersionalSecMessageView::timeTextFor(const QZModelAppCommonInfo& record) const {
    // A record counts as recommended when isRecommend holds any value. Recommended records take
    // appPropertyTime; the others take publishDate.
    const bool recommended = record.isRecommend.has_value();
    const auto& value = recommended ? record.appPropertyTime : record.publishDate;
    double millis = -1;
    if (value) {
        // Values of 1 or more are milliseconds. Below that, modifiedTime is used if it is over 1.
        if (*value >= 1) millis = static_cast<double>(*value);
        else if (record.modifiedTime && *record.modifiedTime > 1) millis = static_cast<double>(*record.modifiedTime);
    }
    foundation::Date date;
    // Milliseconds become seconds, e.g. 90000 gives 90 seconds since 1970. With no usable time,
    // including a missing value, the row shows the current wall-clock time.
    if (millis >= 0) {
        date.secondsSince1970 = millis / 1000.0;
    } else {
        const auto now = dispatch::Clock::current().wallNow().time_since_epoch();
        date.secondsSince1970 = std::chrono::duration<double>(now).count();
    }
    return formatter_.string(date);
}

void QZPersionalSecMessageView::setAllDataArray(const std::vector<Item>& items) {
    const bool empty = items.empty();
    // An empty list becomes one row holding the localized no-data text.
    allDataArray_ = empty ? std::vector<Item>{QZLocalizedString("QZMainMessView_no_data")} : items;
    const std::size_t count = allDataArray_.size();
    // The pool only grows; surplus rows are hidden after the loop.
    while (msgViews_.size() < count) {
        auto row = QZMessageView::create();
        addSubview(row);
        msgViews_.push_back(row);
    }
    std::string recommended;
    places_.assign(count, {});
    // Rows start 25 down with 25 between them. Heights come from rowHeights_, or 36 when missing,
    // so two rows of 39 sit at 25 and 89.
    double y = 25;
    for (std::size_t j = 0; j < count; ++j) {
        const double h = j < rowHeights_.size() ? rowHeights_[j] : 36;
        places_[j] = {y, h};
        const auto& row = msgViews_[j];
        row->setHidden(false);
        row->setFrame({0, y, bounds().width(), h});
        std::optional<std::string> time, message;
        // The model is cleared first so a reused row never keeps an earlier record. A null record
        // leaves the row with no time and no message.
        row->setModel(nullptr);
        if (const auto* text = std::get_if<std::string>(&allDataArray_[j])) {
            message = *text;
            QZLOGF("小秘书message %s", text->c_str());
        } else if (const auto* record = std::get_if<std::shared_ptr<QZModelAppCommonInfo>>(&allDataArray_[j]);
                   record && *record) {
            const auto& r = **record;
            const bool isRecommended = r.isRecommend.has_value();
            // A recommended record without a package name adds nothing to the stored string.
            if (isRecommended && r.pkgName) recommended += *r.pkgName + ";";
            const auto format = QZLocalizedString(isRecommended ? "QZMainMessView_apps_Recommanded"
                                                                : "QZMainMessView_appsNeedUpdate_number");
            message = qzslide::fillFormat(format, r.appName.value_or(""));
            time = timeTextFor(r);
            row->setModel(*record);
            QZLOGF("小秘书message %s", r.appName.value_or("").c_str());
        }
        // For the placeholder row the arrow is hidden and the tap disabled.
        row->setUpWithTime(time, message, empty);
        y += h + 25;
    }
    // Rows of a longer earlier list would show through below the new ones.
    for (std::size_t j = count; j < msgViews_.size(); ++j) msgViews_[j]->setHidden(true);
    // The stored string is replaced on every call, e.g. with pkgA;pkgB; for two recommended
    // packages, or with an empty string when there are none.
    QZLocalPersistenceUtil::sharedInstance().setRecomandAppInSlideString(recommended);
}

void QZPersionalSecMessageView::layoutSubviews() {
    QZRYNBaseView::layoutSubviews();
    const double w = bounds().width();
    // Re-applies the stored positions at the current width.
    for (std::size_t j = 0; j < places_.size() && j < msgViews_.size(); ++j)
        msgViews_[j]->setFrame({0, places_[j].y, w, places_[j].height});
}
