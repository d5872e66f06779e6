// Every image name the application's code asks the bundle for is a file of
// the bundle: the scan itself on a fixture tree, then the application's own
// sources and resources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The calls that take an image name of the bundle: the toolkit's and the
// application's look-ups and the screens' one-line helpers around them.
constexpr std::string_view kLookups[] = {"imageFormBundleImageName", "Image::named", "image", "setImage",
                                         "barButtonItemWithImageName"};

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The end of the string or character literal that starts at `at`.
std::size_t literalEnd(const std::string& text, std::size_t at) {
    const char quote = text[at];
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == quote) return i;
    }
    return text.size();
}

// The string literals among the arguments of every look-up call in `text`
// (also those of a choice between names, "a" : "b"); empty literals are no names.
std::set<std::string> namesInCalls(const std::string& text) {
    // The calls are looked for in a copy whose comments and literals are blanked out.
    std::string code = text;
    auto blank = [&](std::size_t from, std::size_t to) {
        for (auto j = from; j < to && j < code.size(); ++j)
            if (code[j] != '\n') code[j] = ' ';
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            const auto end = std::min(text.find('\n', i), text.size());
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const auto end = std::min(text.find("*/", i + 2), text.size());
            blank(i, end + 2);
            i = end + 1;
        } else if (text[i] == '"' && i > 0 && text[i - 1] == 'R') {  // R"delim( ... )delim"
            const auto open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 1, open == std::string::npos ? 0 : open - i - 1) + "\"";
            const auto end = open == std::string::npos ? text.size() : std::min(text.find(close, open), text.size());
            blank(i + 1, end + close.size() - 1);
            i = end + close.size() - 1;
        } else if (text[i] == '"' || text[i] == '\'') {
            const auto end = literalEnd(text, i);
            blank(i + 1, end);
            i = end;
        }
    }
    std::set<std::string> names;
    for (const auto lookup : kLookups) {
        for (auto at = code.find(lookup); at != std::string::npos; at = code.find(lookup, at + 1)) {
            const auto open = at + lookup.size();
            if ((at > 0 && isIdentifierChar(code[at - 1])) || open >= code.size() || code[open] != '(') continue;
            int depth = 1;
            for (auto i = open + 1; i < code.size() && depth > 0; ++i) {
                const char c = code[i];
                if (c == '(') ++depth;
                else if (c == ')') --depth;
                else if (c == '"' || c == '\'') {
                    const auto end = std::min(code.find(c, i + 1), code.size());
                    if (c == '"' && end > i + 1 && end < code.size()) names.insert(text.substr(i + 1, end - i - 1));
                    i = end;
                }
            }
        }
    }
    return names;
}

// Name -> a source file (relative to `folder`) that asks for it.
std::map<std::string, std::string> namesAskedUnder(const fs::path& folder) {
    std::map<std::string, std::string> asked;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string text = foundation::files::readFile(entry.path()).value_or("");
        for (const auto& name : namesInCalls(text)) asked.emplace(name, fs::relative(entry.path(), folder).string());
    }
    return asked;
}

// Whether the bundle folder answers the name as the look-up does: "<name>@2x",
// "@3x" or plain, with ".png" unless the name carries its own extension.
bool inBundle(const fs::path& bundle, const std::string& name) {
    std::string base = name, ext = "png";
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    for (const char* suffix : {"@2x", "@3x", ""})
        if (fs::exists(bundle / (base + suffix + "." + ext))) return true;
    return false;
}

void write(const fs::path& path, const std::string& text) {
    ASSERT_TRUE(foundation::files::writeFileAtomic(path, text)) << path;
}

TEST(ImageNameCoverage, FixtureTreeShowsEachMissingName) {
    test::TempDir tree("image-names");
    write(tree.path() / "src/QZDemoView.cpp",
          "auto a = QZImageTool::imageFormBundleImageName(\"ic_one\");\n"
          "auto b = ui::Image::named(dark ? \"ic_dark\" : \"ic_light\");\n"
          "button->handleImage(image(secure ? \"eye_shut\" : \"eye_open\"));\n"
          "setImage(o.mark, \"ic_mark\");\n"
          "auto c = ui::Image::named(model->pkgName.value_or(\"\"));\n"
          "auto t = QZLocalizedString(\"image\"); auto d = myimage(\"not_asked\"); log(\"image(\\\"x\\\")\");\n"
          "// the screen's old look: ui::Image::named(\"commented_out\")\n"
          "/* image(\"also_commented\") */ auto e = image(\"ic_after_comments\");\n"
          "auto json = R\"({\"image(\": \"raw\"})\"; auto f = image(\"ic_after_raw\");\n");
    write(tree.path() / "src/notes.txt", "ui::Image::named(\"in_a_text_file\")\n");
    const auto asked = namesAskedUnder(tree.path() / "src");
    std::set<std::string> names;
    for (const auto& [name, file] : asked) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"ic_one", "ic_dark", "ic_light", "eye_shut", "eye_open", "ic_mark",
                                            "ic_after_comments", "ic_after_raw"}));

    const fs::path bundle = tree.path() / "resources";
    write(bundle / "ic_one@2x.png", "png");
    write(bundle / "ic_dark@3x.png", "png");
    write(bundle / "ic_light.png", "png");
    write(bundle / "eye_shut@2x.jpg", "not a png name");
    EXPECT_TRUE(inBundle(bundle, "ic_one"));
    EXPECT_TRUE(inBundle(bundle, "ic_dark"));
    EXPECT_TRUE(inBundle(bundle, "ic_light"));
    EXPECT_TRUE(inBundle(bundle, "eye_shut.jpg"));
    EXPECT_FALSE(inBundle(bundle, "eye_shut"));
    EXPECT_FALSE(inBundle(bundle, "ic_mark"));
}

TEST(ImageNameCoverage, EveryImageTheApplicationAsksForIsInTheBundle) {
    const fs::path source = fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall";
    const fs::path bundle = source / "resources";
    const auto asked = namesAskedUnder(source);
    // The scan reaches the look-ups: names of different screens, one of them a choice.
    for (const char* name : {"ic_passwordEntryNo", "ic_user_2010", "ic_二维码", "LostNet_H", "cancel"})
        EXPECT_TRUE(asked.contains(name)) << name;
    for (const auto& [name, file] : asked) EXPECT_TRUE(inBundle(bundle, name)) << name << " (asked in " << file << ")";

    // Names the code keeps in constants and tables and hands to a look-up by
    // variable: each is written in the sources, and is in the bundle.
    const char* kept[] = {"TeachIntroduce_1", "TeachIntroduce_2", "TeachIntroduce_3", "TeachIntroduce_4",
                          "TeachIntroduce_5", "OnboardexPortrait_1", "OnboardexPortrait_2", "OnboardexLandscape_1",
                          "OnboardexLandscape_2", "OnboardexPortrait_ip_1", "OnboardexPortrait_ip_2", "边框1", "边框2",
                          "边框3", "边框4", "icon_Securitybefore", "icon_Securitycertification", "icon_Securitysuccess",
                          "icon_Certificatefail", "rynbg", "ic_用户名", "ic_密码", "ic_login_phone",
                          "ic_login_number", "bizhi1", "bizhi2", "bizhi3", "bizhi4", "bizhi5", "bizhi6", "bizhi7",
                          "bizhi8", "bizhi9", "bizhi10", "bizhi11"};
    std::string sources;
    for (const auto& entry : fs::recursive_directory_iterator(source))
        if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
            sources += foundation::files::readFile(entry.path()).value_or("");
    for (const char* name : kept) {
        EXPECT_NE(sources.find("\"" + std::string(name) + "\""), std::string::npos) << name << " is no longer named";
        EXPECT_TRUE(inBundle(bundle, name)) << name;
    }

    // The skin's default images (the bundle's "skinConfig" under "imgSource").
    const auto config = foundation::Value::fromPlist(foundation::files::readFile(bundle / "skinConfig.plist").value_or(""));
    ASSERT_TRUE(config && (*config)["imgSource"].isDictionary());
    for (const auto& [key, name] : *(*config)["imgSource"].asDict())
        EXPECT_TRUE(inBundle(bundle, name.stringValue())) << key << " -> " << name.stringValue();

    // Composed at run time, so not checked here: an application's own picture
    // by its package name (QZScreenIconView) and the names a style dictionary
    // gives (QZButton, QZImageView, QZTextField).
}

}  // namespace
