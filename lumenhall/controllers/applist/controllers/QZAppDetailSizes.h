#pragma once

// The detail rows' sizes by the device: the phone value, or the pad value on
// a pad (the phone value when the idiom is not known). Main thread only.

#include "platform/ui/Device.h"

namespace qzdetailsizes {

inline double byIdiom(double phone, double pad) {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? pad : phone;
}

}  // namespace qzdetailsizes
