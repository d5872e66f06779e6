// JSON into a Value and back out: what parsed must write, and what it wrote
// must read back as the same value.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = foundation::Value::fromJson(fuzz::text(data, size));
    if (!value) return 0;
    (void)value->toJsonPretty();
    (void)value->stringValue();
    (void)value->intValue();
    auto written = value->toJson();
    if (!written) return 0;  // text that is not UTF-8 has no JSON form
    auto again = foundation::Value::fromJson(*written);
    if (!again || !(*again == *value)) {
        std::fprintf(stderr, "JSON round trip changed the value: %s\n", written->c_str());
        std::abort();
    }
    // A plist carries what JSON does, except null: either form may refuse, neither may crash.
    if (auto xml = value->toXmlPlist()) (void)foundation::Value::fromPlist(*xml);
    if (auto binary = value->toBinaryPlist()) (void)foundation::Value::fromPlist(*binary);
    return 0;
}
