// Plays a managed application's sandbox engine in tests: from its own
// process, writes one record into the shared container with the framework's
// ciphered-container writer (the locked write).
//
//   veskit_record_writer <file> dictionary '<JSON object>'
//   veskit_record_writer <file> string '<text>'
//
// Exit status 0 when the record was written, 1 when not, 2 for bad arguments.

#include <cstdio>
#include <string>

#include "platform/foundation/Value.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <file> dictionary|string <payload>\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[2];
    foundation::Value payload;
    if (kind == "string") {
        payload = foundation::Value(std::string(argv[3]));
    } else if (kind == "dictionary") {
        auto parsed = foundation::Value::fromJson(argv[3]);
        if (!parsed || !parsed->isDictionary()) {
            std::fprintf(stderr, "payload is no JSON object\n");
            return 2;
        }
        payload = *parsed;
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    foundation::Value container = veskit::NSMutableDictionaryqzwriteto::dictionaryDataWithObject(payload);
    return veskit::NSMutableDictionaryqzwriteto::writeToFileWithDictionary(argv[1], container) ? 0 : 1;
}
