// Tests put the registry of model classes back as it was, so that their
// registrations do not outlive them.
#include <gtest/gtest.h>

#include "model/app/QZAppListModels.h"
#include "model/reflection/ModelClass.h"
#include "model/reflection/ModelRegistry.h"

namespace {

TEST(ModelRegistrySnapshot, RestoreDropsWhatWasAddedAndPutsBackWhatWasReplaced) {
    auto saved = ModelRegistry::snapshot();
    const auto before = ModelRegistry::classNames();
    ModelRegistry::add("ProbeModel", &QZModelCheckUpdate::reflection);
    ModelRegistry::add("QZModelCheckUpdateAppInfo", &QZModelCheckUpdate::reflection);  // a name taken over
    ASSERT_EQ(ModelRegistry::classNamed("QZModelCheckUpdateAppInfo"), &QZModelCheckUpdate::reflection());

    ModelRegistry::restore(std::move(saved));

    EXPECT_EQ(ModelRegistry::classNamed("ProbeModel"), nullptr);
    EXPECT_EQ(ModelRegistry::classNamed("QZModelCheckUpdateAppInfo"), &QZModelCheckUpdateAppInfo::reflection());
    EXPECT_EQ(ModelRegistry::classNames(), before);
}

}  // namespace
