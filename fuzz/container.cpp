// The framework's ciphered container, as another application may leave it in
// the shared container. The first byte picks the form of the rest:
//   0   the whole file, read through the path reader (and the string reader);
//   1   an enciphered text payload, 2 an enciphered dictionary payload: the
//       rest, padded or not, is enciphered under the container key, so the
//       deciphered bytes are the fuzzer's own;
//   3   a container whose "data" is the rest as it is (not enciphered).
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Value.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

using veskit::NSMutableDictionaryqzwriteto;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::setUpDevice(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& device = fuzz::setUpDevice(false);
    const int form = data[0] & 3;
    const foundation::Data rest(data + 1, data + size);
    if (form == 0) {
        const auto path = device.root / "record.xml";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(rest.data()), static_cast<std::streamsize>(rest.size()));
        }
        (void)NSMutableDictionaryqzwriteto::objectWithContentOfPath(path);
        (void)veskit::NSStringqzwriteto::stringWithContentOfFile(path);
        return 0;
    }
    foundation::Value container = foundation::Value::dict();
    container.set("data", foundation::Value(rest));
    container.set("type", form == 1 ? "NSString" : "NSDictionary");
    container.set("ver", 1);
    if (form != 3) container = NSMutableDictionaryqzwriteto::cipherData(container);
    (void)NSMutableDictionaryqzwriteto::objectOfContainer(container, device.root / "record.xml");
    return 0;
}
