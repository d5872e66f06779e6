// Tests put the registry of request classes back as it was, so that their
// classes do not outlive them.
#include <gtest/gtest.h>

#include "utility/network/QZRequest.h"
#include "utility/network/QZRequestClassRegistry.h"
#include "utility/network/QZRequestTest.h"

namespace {

class ProbeRequest : public QZRequest {};

TEST(RequestClassRegistry, RestoreDropsWhatWasAddedAndPutsBackWhatWasReplaced) {
    auto& r = QZRequestClassRegistry::shared();
    auto saved = r.snapshot();
    r.registerClass<ProbeRequest>("ProbeRequest");
    r.registerClass<ProbeRequest>("QZRequestTest");  // a built-in name taken over
    ASSERT_NE(std::dynamic_pointer_cast<ProbeRequest>(r.create("QZRequestTest")), nullptr);

    r.restore(std::move(saved));

    EXPECT_FALSE(r.hasClass("ProbeRequest"));
    EXPECT_EQ(r.create("ProbeRequest"), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QZRequestTest>(r.create("QZRequestTest")), nullptr);
    EXPECT_NE(r.create("QZRequestGetChangeOfApps"), nullptr);  // an endpoint class is still there
}

}  // namespace
