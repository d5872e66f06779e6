/*
 * Holds the two fixed app-permission policy texts and the helpers that read such a document.
 * decode turns a policy text into a foundation::Value, permission picks the permission object out
 * of it, and intValue reads one switch whatever its JSON type. The helpers keep no state, and each
 * template is built once and shared for the life of the program.
 */
#include "model/policy/QZAppPermissionDocument.h"

#include <algorithm>

const std::string& QZAppPermissionDocument::allOnTemplate() {
    // A function-local static: the text is assembled from the adjacent raw literals on the first
    // call, with thread-safe initialisation, and every later call returns a reference to the same
    // string, valid until program exit.
    static const std::string text =
    R"({"content":{"app":{"pkg":""},"ver":1,"permission":{"bg_run":{"time_lock":1,"time_bg":5,"ctl":1})"
    R"(,"backup":{"ctl":1,"icloud":2},"autostart":{"ctl":1},"clipboard":{"flag":1,"ctl":2})"
    R"(,"no_trace":{"ctl":1},"sso":{"ctl":1},"notification":{"ctl":1},"call_logs":{"query":1)"
    R"(,"update":1},"file":{"mode":"aes256","ctl":2},"shortcut":{"ctl":1},"web":{"urlbw":1,"urlrcd":1})"
    R"(,"sms":{"query":1,"update":1,"send":1},"share":{"ctl":1,"share_flag":5},"audio":{"ctl":2})"
    R"(,"protect":{"record":2},"net":{"wifi":2,"mobile":2,"w_switch":1,"m_switch":1},"camera":{"ctl":2})"
    R"(,"media_res":{"ctl":2},"range_time":{"act":{"dft":1,"on":1,"out":2},"ignore":[],"ctl":1)"
    R"(,"lst":[]},"watermark":{"act":{"rd":"350","fesize":"1","fsize":"20","showtime":"1")"
    R"(,"fcolor":"22404040","fecolor":"22f05259","text":"test test","type":"1"},"ctl":2})"
    R"(,"launch":{"ctl":1},"call":{"ctl":1},"input":{"ctl":1,"status":5},"bookmark":{"ctl":1})"
    R"(,"print":{"ctl":2},"bluetooth":{"use":2,"switch":1},"third":{"airdrop":2,"share":1,"open":2})"
    R"(,"applock":{"act":{"bgcolor":"","eicolor":"","fcolor":"","efcolor":"","text":"","icolor":"")"
    R"(,"fsize":"0","level":0},"ctl":2},"phone":{"number":1},"install":{"flag":0,"ctl":1})"
    R"(,"vpn":{"port":"","ip":"","ctl":2,"type":"upn","acctype":2},"doc":{"dflags":0,"ctl":1})"
    R"(,"sensor":{"ctl":1},"location":{"ctl":2},"window":{"record":1,"shots":2})"
    R"(,"range_zone":{"act":{"dft":1,"on":1,"out":2},"ctl":1,"lst":[]},"config":{"dbimmd":1,"dbim":1})"
    R"(,"contacts":{"query":1,"update":1},"gateway":{"filter":2,"fltdft":"1","fltsvr":"","header":2)"
    R"(,"hdkey":"Content-safebox","hdval":"tavrix"}},"desc":"app-permission"}})";
    return text;
}

const std::string& QZAppPermissionDocument::allOffTemplate() {
    // Same keys and order as allOnTemplate; only some values go from 2 there to 1 here: ctl of
    // clipboard, file, audio, camera, media_res, watermark, print, applock, vpn and location, plus
    // net wifi and mobile, bluetooth use, third airdrop and open, and window shots. Values such as
    // protect record, backup icloud and gateway filter and header are 2 in both, so a 2 alone does
    // not mark a section that the two templates switch.
    static const std::string text =
    R"({"content":{"app":{"pkg":""},"ver":1,"permission":{"bg_run":{"time_lock":1,"time_bg":5,"ctl":1})"
    R"(,"backup":{"ctl":1,"icloud":2},"autostart":{"ctl":1},"clipboard":{"flag":1,"ctl":1})"
    R"(,"no_trace":{"ctl":1},"sso":{"ctl":1},"notification":{"ctl":1},"call_logs":{"query":1)"
    R"(,"update":1},"file":{"mode":"aes256","ctl":1},"shortcut":{"ctl":1},"web":{"urlbw":1,"urlrcd":1})"
    R"(,"sms":{"query":1,"update":1,"send":1},"share":{"ctl":1,"share_flag":5},"audio":{"ctl":1})"
    R"(,"protect":{"record":2},"net":{"wifi":1,"mobile":1,"w_switch":1,"m_switch":1},"camera":{"ctl":1})"
    R"(,"media_res":{"ctl":1},"range_time":{"act":{"dft":1,"on":1,"out":2},"ignore":[],"ctl":1)"
    R"(,"lst":[]},"watermark":{"act":{"rd":"350","fesize":"1","fsize":"20","showtime":"1")"
    R"(,"fcolor":"22404040","fecolor":"22f05259","text":"test test","type":"1"},"ctl":1})"
    R"(,"launch":{"ctl":1},"call":{"ctl":1},"input":{"ctl":1,"status":5},"bookmark":{"ctl":1})"
    R"(,"print":{"ctl":1},"bluetooth":{"use":1,"switch":1},"third":{"airdrop":1,"share":1,"open":1})"
    R"(,"applock":{"act":{"bgcolor":"","eicolor":"","fcolor":"","efcolor":"","text":"","icolor":"")"
    R"(,"fsize":"0","level":0},"ctl":1},"phone":{"number":1},"install":{"flag":0,"ctl":1})"
    R"(,"vpn":{"port":"","ip":"","ctl":1,"type":"upn","acctype":2},"doc":{"dflags":0,"ctl":1})"
    R"(,"sensor":{"ctl":1},"location":{"ctl":1},"window":{"record":1,"shots":1})"
    R"(,"range_zone":{"act":{"dft":1,"on":1,"out":2},"ctl":1,"lst":[]},"config":{"dbimmd":1,"dbim":1})"
    R"(,"contacts":{"query":1,"update":1},"gateway":{"filter":2,"fltdft":"1","fltsvr":"","header":2)"
    R"(,"hdkey":"Content-safebox","hdval":"tavrix"}},"desc":"app-permission"}})";
    return text;
}

std::optional<foundation::Value> QZAppPermissionDocument::decode(std::string_view text) {
    // The text is parsed as given first, so a well-formed document is never altered.
    if (auto v = foundation::Value::fromJson(text)) return v;
    // Fallback copy with every backslash removed, including those inside string values; an escaped
    // text such as {\"ver\":1} becomes {"ver":1} and parses.
    std::string stripped(text);
    stripped.erase(std::remove(stripped.begin(), stripped.end(), '\\'), stripped.end());
    // Equal sizes mean the copy lost no backslash and equals the text that just failed, so the
    // second parse is skipped.
    if (stripped.size() == text.size()) return std::nullopt;
    // Whatever the second parse yields is returned, so a text that is still not JSON after
    // stripping also gives no value.
    return foundation::Value::fromJson(stripped);
}

foundation::Value QZAppPermissionDocument::permission(const foundation::Value& document) {
    const foundation::Value& content = document["content"];
    // A document whose content is missing or not an object gives an empty Value instead of being
    // indexed further.
    if (!content.isDictionary()) return foundation::Value();
    return content["permission"];
}

std::int64_t QZAppPermissionDocument::intValue(const foundation::Value& value) {
    // Numbers and texts both go through Value::intValue, so a switch sent as 2 or as "2" reads the
    // same; arrays, objects and absent keys fall through to 0.
    if (value.isNumber() || value.isString()) return value.intValue();
    return 0;
}
