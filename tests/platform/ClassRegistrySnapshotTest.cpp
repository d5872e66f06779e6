// Tests put the class registry back as it was, so that their classes do not
// outlive them.
#include <gtest/gtest.h>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"

namespace {

// A polymorphic type with only a virtual destructor, registered below as a protocol.
class ProbeDelegate {
public:
    virtual ~ProbeDelegate() = default;
};

// A View with one long property whose setter and getter are handed to the registry.
class ProbeView : public ui::View, public ProbeDelegate {
public:
    using ui::View::View;
    long count() const { return count_; }
    void setCount(long c) { count_ = c; }

private:
    long count_ = 0;
};

TEST(ClassRegistrySnapshot, RestoreDropsWhatWasAddedAndPutsBackWhatWasReplaced) {
    auto& r = ui::ClassRegistry::shared();
    // The snapshot is taken before any registration, so restore returns every table to the state
    // it had here.
    auto saved = r.snapshot();

    r.registerClass<ProbeView>("ProbeView", "View");
    // Registering a name that already exists replaces the class, so create("Label") makes a
    // ProbeView until restore.
    r.registerClass<ProbeView>("Label", "View");  // a built-in name taken over
    r.registerProtocol<ProbeDelegate>("ProbeDelegate");
    r.property("ProbeView", "count", &ProbeView::setCount, &ProbeView::count);
    // The property is added to the built-in View class, so after restore even a plain View must no
    // longer report it.
    r.registerProperty("View", "probe", {{}, [](const ui::Object&) { return std::any(1); }, {}});
    r.registerInterface("ProbeView", [](const std::shared_ptr<ui::Object>&) { return std::vector<std::shared_ptr<ui::Object>>{}; });
    ASSERT_TRUE(r.hasClass("ProbeView"));
    ASSERT_NE(std::dynamic_pointer_cast<ProbeView>(r.create("Label")), nullptr);

    // The snapshot is moved in and cannot be used again after this call.
    r.restore(std::move(saved));

    EXPECT_FALSE(r.hasClass("ProbeView"));
    EXPECT_EQ(r.create("ProbeView"), nullptr);
    // Once the class is gone, nameOf gives an empty string for its type.
    EXPECT_EQ(r.nameOf(typeid(ProbeView)), "");
    EXPECT_FALSE(r.hasProtocol("ProbeDelegate"));
    EXPECT_FALSE(r.hasInterface("ProbeView"));
    ui::View plain;
    EXPECT_FALSE(r.hasProperty(plain, "probe"));
    // The toolkit's own entries are as they were.
    auto label = r.create("Label");
    EXPECT_NE(std::dynamic_pointer_cast<ui::Label>(label), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<ProbeView>(label), nullptr);
    EXPECT_EQ(r.nameOf(typeid(ui::Label)), "Label");
    EXPECT_TRUE(r.isSubclass("Label", "View"));
}

}  // namespace
