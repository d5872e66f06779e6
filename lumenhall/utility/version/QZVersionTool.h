#pragma once

// Version texts of applications wrapped by the sandbox engine. A wrapped
// application's version is "<app version>#qze<engine version>" (standard
// form, 1.2.0#qze2.1.5.80011) or "<app version>#<engine>" (older form,
// 1.2.0#80011); an unwrapped application's is the app version alone. The
// engine version is dotted; its last piece is the engine build number.
// Pure functions; safe from any thread. No operation fails: texts without the
// expected separators give the empty text or the argument unchanged.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class QZVersionTool {
public:
    // True when the text contains "#qze" or "#".
    static bool isEngineVersion(std::string_view version);
    // The piece after the last "qze" when the text contains "#qze", else after
    // the last "#" when it contains "#", else the empty text.
    static std::string engineVersionFromVersion(std::string_view version);
    static std::string engineVersionFromQzeVersion(std::string_view version);  // split at "qze"
    static std::string engineVersionFromSepVersion(std::string_view version);  // split at "#"
    // The piece after the last `separator`; the empty text when it does not occur.
    static std::string engineVersionFromVersion(std::string_view version, std::string_view seperateString);
    // The piece before the first "#" (the whole text when there is none).
    static std::string appVersionFromVersion(std::string_view version);
    // "<app>#qze<engine>" when the text has an engine part, else the app part.
    static std::string standVersionFromVersion(std::string_view version);
    // The engine version in standard form: a bare build number longer than two
    // characters gets the prefix "2.1.2."; the argument itself when it has no
    // engine part; the empty text for the empty text.
    static std::string qzeVersionHandle(std::string_view version);
    // The engine build of a dotted version.
    static std::string preQzeVersionHandle(std::string_view version);
    // Like engineVersionFromVersion, but a text without "#" is returned whole.
    static std::string standEngineVersionoFromVersion(std::string_view version);
    static std::string standEngineVersionFromQzeVersion(std::string_view version);
    static std::string standEngineVersionFromSepVersion(std::string_view version);
    static std::string standEngineVersionFromQZeVersion(std::string_view version, std::string_view seperateString);
    // The standard version of an installed application from its record's short
    // version text and engine version text (nothing, null or text); nothing
    // when the short version is missing, null or empty.
    static std::optional<std::string> standVersionFromLMApp(const foundation::Value& shortVersionString,
                                                            const foundation::Value& qzeVersion);
    // The standard form of an older-form version (3.0#80011 -> 3.0#qze1.4.0.80011).
    static std::string standVersionFromOtherVersionFormat(std::string_view version);
    // The version unchanged when it contains "#", else "<version>#qze<engine>".
    static std::string standVersionFromVersion(std::string_view version, std::string_view enginVersion);
    // True when the text contains "#qze" (the application is wrapped).
    static bool isSafeAppFromVersion(std::string_view version);
    // -1 when `a` is older than `b`, 0 when the same, 1 when newer. Pieces
    // compare as numeric text (runs of digits by value, so 80011 > 9000).
    static int engineVersion(std::string_view a, std::string_view compareEngineVersion);
    // True when the engine build is numerically below 74666.
    static bool isEngineVersionLowerIos13(std::string_view version);
    // Text comparison with numeric search: runs of digits compare by value,
    // other characters byte by byte; -1, 0 or 1.
    static int numericCompare(std::string_view a, std::string_view b);
};
