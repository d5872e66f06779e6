/*
 * Builds models from JSON dictionaries and writes them back, driven by each ModelClass's property
 * list. initWithDictionary runs normalise, which maps property names to JSON keys or dotted paths
 * through the class's keyMap. Normalise recurses into nested models and arrays, converts numeric
 * texts, tries each value on a scratch instance and gathers missing required keys. The result is
 * copied into the model only if normalise builds. toJSONDictionary runs the reverse through
 * denormalise, writing each value at its JSON path. infoMessage maps login and device result codes
 * to localised texts.
 */
#include "model/base/QZModel.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "utility/language/QZLanguageUtil.h"

namespace {

using foundation::Value;

struct ClassRules {
    QZModel::KeyMap keyMap;
    std::vector<std::string> required;
};

// keyMap and requiredProperties are read from a fresh instance. A class whose instance is not a
// QZModel gets empty rules: property names serve as keys and nothing is required.
ClassRules rulesOf(const ModelClass& cls) {
    ClassRules rules;
    auto instance = cls.create();
    if (const auto* model = dynamic_cast<const QZModel*>(instance.get())) {
        rules.keyMap = model->keyMap();
        rules.required = model->requiredProperties();
    }
    return rules;
}

// keyMap pairs a JSON key with a property name, so this searches it backwards linearly. The first
// matching pair wins, and an unmapped property uses its own name.
std::string jsonKeyFor(const ClassRules& rules, const std::string& property) {
    for (const auto& [json, name] : rules.keyMap) {
        if (name == property) return json;
    }
    return property;
}

// "a.b.c" gives {"a","b","c"} and "name" gives {"name"}. A doubled dot such as "a..b" yields an
// empty part.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        auto dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// The static empty value keeps the returned reference valid whatever the path. For example, "a.b"
// on {"a":{"b":1}} gives 1, while on {"a":3} it gives nothing.
const Value& valueAtPath(const Value& json, const std::string& path) {
    static const Value nothing;
    if (path.find('.') == std::string::npos) return json.isDictionary() ? json[path] : nothing;
    const Value* v = &json;
    for (const auto& part : splitPath(path)) {
        if (!v->isDictionary()) return nothing;
        v = &(*v)[part];
    }
    return *v;
}

// Creates missing intermediate dictionaries and replaces non-dictionary values on the way.
// Existing sibling keys survive, so setting {"a","b"} keeps out["a"]["c"].
void setAtPath(Value& out, const std::vector<std::string>& parts, std::size_t index, Value value) {
    if (index + 1 == parts.size()) {
// GCC 12 false positive at -O2 and above: moving a Value's std::variant is
// taken for a read of an alternative it does not hold (-Wmaybe-uninitialized).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        out.set(parts[index], std::move(value));
#pragma GCC diagnostic pop
        return;
    }
    Value sub = out[parts[index]];
    if (!sub.isDictionary()) sub = Value(Value::Dictionary{});
    setAtPath(sub, parts, index + 1, std::move(value));
    out.set(parts[index], std::move(sub));
}

// Bool counts as numeric, so texts such as "1" or "0" convert for boolean properties.
bool isNumericKind(PropertyType t) {
    switch (t) {
    case PropertyType::Int:
    case PropertyType::UnsignedInt:
    case PropertyType::Short:
    case PropertyType::UnsignedShort:
    case PropertyType::Number:
    case PropertyType::Int64:
    case PropertyType::UnsignedInt64:
    case PropertyType::Float:
    case PropertyType::Double:
    case PropertyType::Bool: return true;
    default: return false;
    }
}

// A number parsed from a whole decimal text (surrounding blanks allowed).
std::optional<Value> numberFromText(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // Text that is empty or only blanks is not a number, so normalise reports a type mismatch.
    if (b == e) return std::nullopt;
    std::string t = text.substr(b, e - b);
    char* end = nullptr;
    errno = 0;
    // An integer is kept only when strtoll consumes the whole trimmed text, so " 42 " gives 42 and
    // "42px" falls through.
    long long i = std::strtoll(t.c_str(), &end, 10);
    // Digits beyond 64 bits are read as a real, never clamped.
    if (end && *end == '\0' && errno != ERANGE) return Value(static_cast<std::int64_t>(i));
    // std::strtod also accepts forms such as "3.5", "1e3" or "inf". These become reals.
    double d = std::strtod(t.c_str(), &end);
    if (end && *end == '\0') return Value(d);
    return std::nullopt;
}

// Builds error locations such as "apps[2].pkgName".
std::string describe(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// The JSON object turned into a dictionary keyed by field names, converted
// and checked against `cls`; nullopt (and `error`) when it does not build.
std::optional<Value> normalise(const ModelClass& cls, const Value& json, const std::string& where, std::string& error) {
    if (!json.isDictionary()) {
        error = "not a dictionary" + (where.empty() ? std::string() : " at " + where);
        return std::nullopt;
    }
    const ClassRules rules = rulesOf(cls);
    auto scratch = cls.create();
    Value out(Value::Dictionary{});
    std::vector<std::string> missing;
    // Walks the class's properties, not the JSON, so extra JSON keys are ignored. A nil value is
    // skipped, and recorded as missing when required.
    for (const ModelProperty* p : cls.allProperties()) {
        const std::string key = jsonKeyFor(rules, p->name);
        Value v = valueAtPath(json, key);
        if (v.isNil()) {
            for (const auto& r : rules.required) {
                // Missing keys are gathered so they are reported together. A type error found
                // later still returns first, with only that message.
                if (r == p->name) missing.push_back(describe(where, key));
            }
            continue;
        }
        if (p->type == PropertyType::Model && p->modelClass) {
            auto nested = normalise(*p->modelClass(), v, describe(where, key), error);
            if (!nested) return std::nullopt;
            v = std::move(*nested);
        } else if (p->type == PropertyType::ModelArray && p->modelClass) {
            const auto* items = v.asArray();
            if (!items) {
                error = "type mismatch for key " + describe(where, key) + ": expected an array";
                return std::nullopt;
            }
            Value list(Value::Array{});
            for (std::size_t i = 0; i < items->size(); ++i) {
                auto nested =
                    normalise(*p->modelClass(), (*items)[i], describe(where, key) + "[" + std::to_string(i) + "]", error);
                if (!nested) return std::nullopt;
                list.append(std::move(*nested));
            }
            v = std::move(list);
        } else if (isNumericKind(p->type) && v.isString()) {
            auto number = numberFromText(*v.asString());
            if (!number) {
                error = "type mismatch for key " + describe(where, key) + ": expected a number";
                return std::nullopt;
            }
            v = std::move(*number);
        }
        // Trying the value on a scratch instance checks the conversion before anything is
        // committed. Any failure aborts the whole build, so the target model is never half filled.
        if (scratch && !p->set(*scratch, v)) {
            error = "type mismatch for key " + describe(where, key);
            return std::nullopt;
        }
        // The output is keyed by property name, not JSON key, which is what initWithDictionary
        // looks up.
        out.set(p->name, std::move(v));
    }
    if (!missing.empty()) {
        error = "missing required keys:";
        for (const auto& m : missing) error += " " + m;
        return std::nullopt;
    }
    return out;
}

Value denormalise(const ModelClass& cls, const Value& fields) {
    const ClassRules rules = rulesOf(cls);
    Value out(Value::Dictionary{});
    for (const ModelProperty* p : cls.allProperties()) {
        // A field that is "nothing" is left out of the JSON entirely rather than written as null.
        Value v = fields[p->name];
        if (v.isNothing()) continue;
        if (p->type == PropertyType::Model && p->modelClass && v.isDictionary()) {
            v = denormalise(*p->modelClass(), v);
        } else if (p->type == PropertyType::ModelArray && p->modelClass && v.isArray()) {
            Value list(Value::Array{});
            for (const auto& item : *v.asArray()) list.append(denormalise(*p->modelClass(), item));
            v = std::move(list);
        }
        // A mapped key such as "info.name" produces nested dictionaries in the output.
        setAtPath(out, splitPath(jsonKeyFor(rules, p->name)), 0, std::move(v));
    }
    return out;
}

}  // namespace

// On failure this model is left untouched and `error`, when given, is prefixed with the class
// name. Properties whose key was absent keep their current values.
bool QZModel::initWithDictionary(const foundation::Value& dictionary, std::string* error) {
    std::string message;
    if (!dictionary.isDictionary()) {
        if (error) *error = "no dictionary to build " + modelClass().name() + " from";
        return false;
    }
    auto fields = normalise(modelClass(), dictionary, std::string(), message);
    if (!fields) {
        if (error) *error = modelClass().name() + ": " + message;
        return false;
    }
    for (const ModelProperty* p : modelClass().allProperties()) {
        const Value& v = (*fields)[p->name];
        if (!v.isNothing()) p->set(*this, v);
    }
    return true;
}

foundation::Value QZModel::toJSONDictionary() const { return denormalise(modelClass(), toDictionary()); }

std::map<int, std::string> QZModel::infoMessage() {
    static const std::pair<int, const char*> kTable[] = {
        {12, "model_login_device_unenroll"},
        {10, "model_login_userName_password_error"},
        {13, "model_login_device_enrolled"},
        {14, "model_device_active_success"},
        {15, "model_login_user_AD_LDAP_fail"},
        {16, "model_login_user_AD_LDAP_time_out"},
        {17, "model_login_device_lose"},
        {18, "model_login_device_stay_delete"},
        {19, "model_login_device_deleted"},
        {101, "model_login_forbid_active_device"},
        {102, "model_login_device_unenroll_active_fail"},
        {103, "model_login_active_device_over_limit"},
        {104, "model_login_account_stop"},
        {105, "model_login_device_prison_break"},
        {106, "model_login_device_root"},
        {-1, "model_login_server_error"},
        {-2, "model_login_client_token_invalid"},
        {-3, "model_login_company_code_nonexistence"},
        {-4, "model_login_smsCode_out_data"},
        {-6, "model_login_smsCode_error"},
        {-7, "model_login_qrCode_invalid"},
        {-8, "model_login_qrCode_invalid"},
        {-9, "model_login_not_marvok_forbid_login"},
        {-10, "model_login_phoneNum_equal"},
    };
    std::map<int, std::string> out;
    // Built fresh on each call, so the texts follow the language at that moment. Codes -7 and -8
    // share one text, and codes missing from the table, such as -5, are absent from the map.
    for (const auto& [code, key] : kTable) out[code] = QZLocalizedString(key);
    return out;
}
