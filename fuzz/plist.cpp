// Property lists (XML or binary) into a Value; what parsed is written in both
// encodings and read back.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Value.h"

namespace {

void roundTrip(const foundation::Value& value, const std::optional<std::string>& bytes, const char* encoding) {
    if (!bytes) return;
    auto again = foundation::Value::fromPlist(*bytes);
    if (!again) {
        std::fprintf(stderr, "a written %s plist does not read back\n", encoding);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = foundation::Value::fromPlist(fuzz::text(data, size));
    if (!value) return 0;
    roundTrip(*value, value->toXmlPlist(), "XML");
    roundTrip(*value, value->toBinaryPlist(), "binary");
    (void)value->toJson();
    return 0;
}
