/*
 * Builds screenshot records for a list of packages by matching each package's screenshot index
 * against the image files present in its screenshot folder. readIndex turns the folder's index
 * plist into a Value, giving an empty one on any read or parse failure. deleteFlag accepts only an
 * integral isDelete, given as a number or as digit text. For each package the folder comes from
 * the sandbox SDK, and the sorted listing has the index file removed. Index entries are walked
 * from last to first and each is compared with every listed file. A match becomes a dictionary
 * record with the image bytes, names, paths, timestamp and an inverted delete flag.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Image.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZSandboxSDK.h"

namespace {

// The index is read from the same folder it is removed from in the listing, so it is never taken
// for an image.
constexpr const char* kIndexName = "screenshot.info.plist";

// "isDelete" as the engine records it: 0 or 1 (a number or its decimal text).
std::optional<std::int64_t> deleteFlag(const foundation::Value& value) {
    if (value.isNumber()) {
        // A real such as 1.5 is refused, while 1.0 is accepted as 1.
        if (value.isReal() && value.doubleValue() != static_cast<double>(value.intValue())) return std::nullopt;
        return value.intValue();
    }
    const auto* text = value.asString();
    // Only digit-only text counts: "1" passes, while "-1", " 1" or "" fail. The number itself then
    // comes from intValue.
    if (text && !text->empty() && std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return value.intValue();
    return std::nullopt;
}

// A missing or unparsable index gives an empty Value, so index["content"] holds no array and the
// package is skipped.
foundation::Value readIndex(const std::filesystem::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return {};
    auto index = foundation::Value::fromPlist(*bytes);
    return index ? *index : foundation::Value();
}

}  // namespace

foundation::Value::Array QZDatabaseOperation::getTheSandBoxScreenshotPhotoesWith(const std::vector<std::string>& packages) {
    foundation::Value::Array records;
    for (const auto& package : packages) {
        auto folderText = veskit::QZSandboxSDK::screenshotFilePath(package);
        if (!folderText) {
            QZLOG("error--Screenshot----no screenshot folder for the package");
            continue;
        }
        const std::filesystem::path folder(*folderText);
        if (!foundation::files::isDirectory(folder)) {
            QZLOGF("error--Screenshot----%s", "the screenshot folder cannot be listed");
            continue;
        }
        auto files = foundation::files::listDirectory(folder);
        // Sorting makes the reverse walk below visit names from last to first.
        std::sort(files.begin(), files.end());
        std::erase(files, std::string(kIndexName));

        const std::string indexPath = *folderText + "/" + kIndexName;
        const auto index = readIndex(indexPath);
        const auto* content = index["content"].asArray();
        // A package with no index content, or with no file besides the index, adds nothing.
        if (!content || content->empty() || files.empty()) continue;

        // Records come out in reverse index order. An index listing the same imagePath twice
        // yields two records.
        for (auto entry = content->rbegin(); entry != content->rend(); ++entry) {
            const auto* imagePath = (*entry)["imagePath"].asString();
            if (!imagePath) continue;
            for (auto file = files.rbegin(); file != files.rend(); ++file) {
                const std::string filePath = *folderText + "/" + *file;
                // The match is exact text: folder "/s" and file "a.png" give "/s/a.png", so an
                // imagePath spelled differently matches nothing.
                if (*imagePath != filePath) continue;
                const auto flag = deleteFlag((*entry)["isDelete"]);
                // Values such as 2 or "yes" skip only this file, with a log line. The walk goes on
                // to the next file.
                if (!flag || (*flag != 0 && *flag != 1)) {
                    QZLOGF("screenshot %s skipped: its isDelete is neither 0 nor 1", file->c_str());
                    continue;
                }
                auto bytes = foundation::files::readFile(filePath);
                // The file must both read and decode as an image; otherwise it is skipped.
                if (!bytes || !ui::Image::fromFile(filePath)) {
                    QZLOGF("screenshot %s skipped: the image does not read", file->c_str());
                    continue;
                }
                const auto& displayName = (*entry)["CFBundleDisplayName"];
                const auto* appName = displayName.asString();
                const auto& timestamp = (*entry)["timestamp"];
                // Here isdelete is the inverse of the index flag: 0 gives "1" and 1 gives "0". A
                // timestamp that is neither text nor number becomes "", and a non-text display
                // name becomes an empty app_name.
                foundation::Value record = foundation::Value::dict({
                    {"image", foundation::Data(bytes->begin(), bytes->end())},
                    {"name", *file},
                    {"isdelete", *flag == 0 ? "1" : "0"},
                    {"timestamp", timestamp.isString() || timestamp.isNumber() ? timestamp.stringValue() : ""},
                    {"imageFile", filePath},
                    {"plistFile", indexPath},
                    {"app_name", appName ? *appName : std::string()},
                });
                records.push_back(std::move(record));
            }
        }
    }
    return records;
}
