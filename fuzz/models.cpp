// Server replies mapped onto the reply models: the first byte picks a model
// class (every registered class, in name order), the rest is the reply's JSON.
// A model that was built is written back out and built again from that.
// The last pick is the app-permission policy document's decoder.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "model/app/QZAppListModels.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/base/QZModel.h"
#include "model/policy/QZAppPermissionDocument.h"
#include "model/policy/QZModelGlobalSettingPolicy.h"
#include "model/policy/QZPolicyModels.h"
#include "model/reflection/ModelRegistry.h"
#include "model/reply/QZPushModels.h"
#include "model/reply/QZReplyModels.h"

namespace {

// The models of the login, application-list, policy and push replies; naming
// one class of each file keeps the file's registrations in the program.
std::vector<const ModelClass*> modelClasses() {
    for (auto accessor : {&QZLogInModel::reflection, &QZModelAppList::reflection, &QZModelAppCommonInfo::reflection,
                          &QZModelGlobalSettingPolicy::reflection, &QZModelBaseAppPolicy::reflection,
                          &QZModelPolicyControl::reflection, &QZModelAPNS::reflection})
        (void)accessor();
    std::vector<const ModelClass*> classes;
    for (const auto& name : ModelRegistry::classNames())
        if (const auto* cls = ModelRegistry::classNamed(name); cls && std::dynamic_pointer_cast<QZModel>(cls->create()))
            classes.push_back(cls);
    return classes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<const ModelClass*> classes = modelClasses();
    if (size == 0) return 0;
    const std::size_t pick = data[0] % (classes.size() + 1);
    const auto json = fuzz::text(data + 1, size - 1);
    if (pick == classes.size()) {
        if (auto document = QZAppPermissionDocument::decode(json)) {
            const auto permission = QZAppPermissionDocument::permission(*document);
            for (const auto& key : permission.keys()) (void)QZAppPermissionDocument::intValue(permission[key]);
        }
        return 0;
    }
    auto reply = foundation::Value::fromJson(json);
    if (!reply) return 0;
    auto model = std::dynamic_pointer_cast<QZModel>(classes[pick]->create());
    std::string error;
    if (!model->initWithDictionary(*reply, &error)) return 0;
    const auto written = model->toJSONDictionary();
    (void)written.toJson();
    auto again = std::dynamic_pointer_cast<QZModel>(classes[pick]->create());
    (void)again->initWithDictionary(written, &error);
    return 0;
}
