// A shared instance of a type that SharedInstancesTest.cpp also names
// `Holder` in its anonymous namespace.
#include "platform/foundation/SharedInstances.h"

namespace {

struct Holder {
    int value = 2;
    double unlike = 0;  // a different layout, so a mix-up would show
};

}  // namespace

namespace sharedtest {

int* otherFileHolderValue() { return &foundation::SharedInstances::get<Holder>().value; }

}  // namespace sharedtest
