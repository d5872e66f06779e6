// The alternative side panel's policy summary: each installed application's
// policy text, decoded and read in either form, puts the application's icon
// identifier into the lists of the restrictions it turns on.
#include "view/home/leftSlideVey/QZMainVeySliderView.h"

#include "model/app/QZModelAppCommonInfo.h"
#include "model/policy/QZPolicyModels.h"
#include "model/policy/QZPolicyReading.h"

using foundation::Value;

void QZMainVeySliderView::dealWithPolicyModel(const QZModelAppCommonInfo& record) {
    // A policy text that decodes to nil adds nothing.
    const Value policy = QZModelAppCommonInfo::jsonDealWithPolicyString(record.appPolicyConfig);
    if (!policy.isNil()) analyzeThePolicyWith(policy, record);
}

void QZMainVeySliderView::analyzeThePolicyWith(const Value& policy, const QZModelAppCommonInfo& record) {
    // The lists hold icon identifiers only: a record without one adds nothing.
    if (!record.iconFid || record.iconFid->empty()) return;
    const std::string& id = *record.iconFid;
    // The reading holds either a document form or a typed config, and each branch below handles
    // one of them.
    const auto reading = QZPolicyReading::read(policy);

    if (reading.isDocument()) {
        // In the document form the app-lock list takes the icon only when "act"/"level" is 1 in
        // addition to "ctl" being on.
        if (reading.on("applock", "ctl") && reading.value("applock", "act", "level") == 1) appLockArray_->push_back(id);
        if (reading.on("clipboard", "ctl")) clipboardArray_->push_back(id);
        if (reading.on("file", "ctl")) encryptArray_->push_back(id);
        if (reading.on("watermark", "ctl")) waterMarkArray_->push_back(id);
        if (reading.on("window", "shots")) shotsArray_->push_back(id);
        static const std::pair<const char*, const char*> kSharing[] = {
            {"audio", "ctl"},    {"bluetooth", "switch"}, {"bluetooth", "use"}, {"camera", "ctl"},
            {"location", "ctl"}, {"media_res", "ctl"},    {"print", "ctl"},     {"third", "airdrop"},
            {"third", "share"},  {"third", "open"},
        };
        // Any one of these keys puts the icon into the sharing list; the break keeps it there only
        // once per record.
        for (const auto& [section, key] : kSharing) {
            if (!reading.on(section, key)) continue;
            shareArray_->push_back(id);
            break;
        }
        return;
    }

    // A policy in neither form adds nothing.
    if (!reading.config()) return;
    const auto& config = *reading.config();
    const auto isOn = [](const std::optional<std::string>& value) { return QZPolicyReading::isOn(value); };
    // In the typed form app lock needs both ctl and gesture on, the screenshot list needs both ctl
    // and shots, and data protection alone counts as sharing.
    if (config.applock && isOn(config.applock->ctl) && isOn(config.applock->gesture)) appLockArray_->push_back(id);
    if (config.window && isOn(config.window->ctl) && isOn(config.window->shots)) shotsArray_->push_back(id);
    if (config.clipboard && isOn(config.clipboard->ctl)) clipboardArray_->push_back(id);
    if (config.data_protect && isOn(config.data_protect->ctl)) shareArray_->push_back(id);
    if (config.file && isOn(config.file->ctl)) encryptArray_->push_back(id);
    if (config.watermark && isOn(config.watermark->ctl)) waterMarkArray_->push_back(id);
}

QZMainVeySliderView::Categories QZMainVeySliderView::getThePolicyMessage() const {
    Categories kept;
    // Keeps the categories with at least one icon, in basePolicyArray_ order; the copies share the
    // same list objects.
    for (const auto& category : basePolicyArray_)
        if (category.mes && !category.mes->empty()) kept.push_back(category);
    return kept;
}
