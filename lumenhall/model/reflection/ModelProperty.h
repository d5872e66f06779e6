#pragma once

// One declared property of a model class: its name, its kind, and how to read
// and write it as a foundation::Value. The database layer (Rowbase) maps the
// kinds to column types; the JSON-to-model mapper uses the same declarations.
//
// A property is declared from a data member with modelProperty(); the kind
// follows from the member's type:
//
//   std::string, std::optional<std::string>         Text
//   foundation::Data, std::optional<foundation::Data>  Data
//   int / unsigned / short / unsigned short          Int / UnsignedInt / Short / UnsignedShort
//   bool                                             Bool
//   long, long long / their unsigned forms           Int64 / UnsignedInt64
//   float / double                                   Float / Double
//   std::optional<number type>                       Number (a number object that may be none)
//   foundation::Date, std::optional<Date>            Date
//   std::shared_ptr<M> (M a reflective model)        Model
//   std::vector<std::shared_ptr<M>>                  ModelArray
//   foundation::Value                                the kind given explicitly (Number, Array,
//                                                    Dictionary or Any)
//
// "None" (an optional without a value, a Value that is nothing, an empty
// shared pointer) reads as a Value that is nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

class ReflectiveObject;
class ModelClass;

enum class PropertyType {
    Text,
    Data,
    Int,
    UnsignedInt,
    Short,
    UnsignedShort,
    Number,
    Bool,
    Int64,
    UnsignedInt64,
    Float,
    Double,
    Date,
    Array,
    Dictionary,
    Model,
    ModelArray,
    Any,
};

// One value of a table column as the database layer reads or writes it,
// without a foundation::Value in between. Text and blob bytes are borrowed:
// from the model while a row is written, from the row while it is read.
struct ModelCell {
    enum class Kind { None, Integer, Real, Text, Blob };
    Kind kind = Kind::None;  // None: the property is none (nothing to write, or a NULL read)
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
};

struct ModelProperty {
    using Getter = std::function<foundation::Value(const ReflectiveObject&)>;
    // False (and the property unchanged) when the value cannot be taken: a
    // dictionary for a number, a text for data, and so on. Nothing or null
    // sets the property to none (or zero, empty text, false for plain members).
    using Setter = std::function<bool(ReflectiveObject&, foundation::Value)>;

    std::string name;
    PropertyType type = PropertyType::Any;
    Getter get;
    Setter set;
    // The element or nested class of Model and ModelArray properties.
    const ModelClass* (*modelClass)() = nullptr;
    // Set for members whose kind has a column type (Text, Data and the
    // numbers): the value as `get` gives it, as a cell (Kind::None where get
    // gives nothing; bool as 0/1); and a cell of the property's own column
    // type (Text, Blob, Integer or Real; never None) into the property,
    // converted as `set` converts the same value.
    std::function<ModelCell(const ReflectiveObject&)> getCell;
    std::function<void(ReflectiveObject&, const ModelCell&)> setCell;
};

namespace reflection_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using element = T;
};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using element = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using element = T;
};
// A list of nested models; foundation::Data is a vector too, but of bytes.
template <class T>
inline constexpr bool isModelVector = IsVector<T>::value && !std::is_same_v<T, foundation::Data>;

// The kind of a plain (non-optional) member type.
template <class M>
constexpr PropertyType plainKind() {
    if constexpr (std::is_same_v<M, std::string>) return PropertyType::Text;
    else if constexpr (std::is_same_v<M, foundation::Data>) return PropertyType::Data;
    else if constexpr (std::is_same_v<M, bool>) return PropertyType::Bool;
    else if constexpr (std::is_same_v<M, int>) return PropertyType::Int;
    else if constexpr (std::is_same_v<M, unsigned>) return PropertyType::UnsignedInt;
    else if constexpr (std::is_same_v<M, short>) return PropertyType::Short;
    else if constexpr (std::is_same_v<M, unsigned short>) return PropertyType::UnsignedShort;
    else if constexpr (std::is_same_v<M, long> || std::is_same_v<M, long long>) return PropertyType::Int64;
    else if constexpr (std::is_same_v<M, unsigned long> || std::is_same_v<M, unsigned long long>)
        return PropertyType::UnsignedInt64;
    else if constexpr (std::is_same_v<M, float>) return PropertyType::Float;
    else if constexpr (std::is_same_v<M, double>) return PropertyType::Double;
    else if constexpr (std::is_same_v<M, foundation::Date>) return PropertyType::Date;
    else if constexpr (IsSharedPtr<M>::value) {
        static_assert(std::is_base_of_v<ReflectiveObject, typename IsSharedPtr<M>::element>,
                      "a nested model derives from ReflectiveObject");
        return PropertyType::Model;
    } else if constexpr (isModelVector<M>) {
        using E = typename IsVector<M>::element;
        static_assert(IsSharedPtr<E>::value, "a vector property holds shared pointers to reflective models");
        return PropertyType::ModelArray;
    } else {
        static_assert(!sizeof(M), "no property kind for this member type; declare it as foundation::Value");
        return PropertyType::Any;
    }
}

template <class M>
constexpr PropertyType kindOf() {
    if constexpr (IsOptional<M>::value) {
        using E = typename IsOptional<M>::element;
        if constexpr (std::is_arithmetic_v<E>) return PropertyType::Number;
        else return plainKind<E>();
    } else {
        return plainKind<M>();
    }
}

// Value conversions of the setters. Each answers nullopt when the value does
// not fit (for an integer also a number outside the 64-bit range, NaN or an
// infinity); nothing/null answers the type's empty value.
std::optional<std::string> toText(foundation::Value&& v);
std::optional<std::int64_t> toInteger(const foundation::Value& v);
std::optional<double> toReal(const foundation::Value& v);
std::optional<bool> toBool(const foundation::Value& v);
bool fitsKind(const foundation::Value& v, PropertyType type);

// A nested model built from a dictionary by `cls`; null when the value is no
// dictionary or a property of it does not fit.
std::shared_ptr<ReflectiveObject> modelFromValue(const ModelClass& cls, const foundation::Value& v);
foundation::Value valueFromModel(const ReflectiveObject* object);

template <class M>
foundation::Value toValue(const M& m) {
    if constexpr (IsOptional<M>::value) {
        return m ? toValue(*m) : foundation::Value();
    } else if constexpr (std::is_same_v<M, foundation::Data>) {
        return foundation::Value(m);
    } else if constexpr (std::is_same_v<M, float>) {
        return foundation::Value(static_cast<double>(m));
    } else if constexpr (std::is_same_v<M, short> || std::is_same_v<M, unsigned short>) {
        return foundation::Value(static_cast<int>(m));
    } else if constexpr (IsSharedPtr<M>::value) {
        return valueFromModel(m.get());
    } else if constexpr (isModelVector<M>) {
        foundation::Value::Array out;
        out.reserve(m.size());
        for (const auto& e : m) out.push_back(valueFromModel(e.get()));
        return foundation::Value(std::move(out));
    } else {
        return foundation::Value(m);
    }
}

template <class M>
bool fromValue(M& m, foundation::Value&& v) {
    if constexpr (IsOptional<M>::value) {
        if (v.isNil()) {
            m.reset();
            return true;
        }
        typename IsOptional<M>::element e{};
        if (!fromValue(e, std::move(v))) return false;
        m = std::move(e);
        return true;
    } else if constexpr (std::is_same_v<M, std::string>) {
        auto t = toText(std::move(v));
        if (t) m = std::move(*t);
        return t.has_value();
    } else if constexpr (std::is_same_v<M, foundation::Data>) {
        if (v.isNil()) m.clear();
        else if (auto* d = v.asData()) m = *d;
        else return false;
        return true;
    } else if constexpr (std::is_same_v<M, foundation::Date>) {
        if (v.isNil()) m = {};
        else if (auto* d = v.asDate()) m = *d;
        else return false;
        return true;
    } else if constexpr (std::is_same_v<M, bool>) {
        auto b = toBool(v);
        if (b) m = *b;
        return b.has_value();
    } else if constexpr (std::is_floating_point_v<M>) {
        auto r = toReal(v);
        if (r) m = static_cast<M>(*r);
        return r.has_value();
    } else if constexpr (std::is_integral_v<M>) {
        auto i = toInteger(v);
        if (i) m = static_cast<M>(*i);
        return i.has_value();
    } else if constexpr (IsSharedPtr<M>::value) {
        using E = typename IsSharedPtr<M>::element;
        if (v.isNil()) {
            m.reset();
            return true;
        }
        auto built = std::dynamic_pointer_cast<E>(modelFromValue(E::reflection(), v));
        if (!built) return false;
        m = std::move(built);
        return true;
    } else if constexpr (isModelVector<M>) {
        using E = typename IsSharedPtr<typename IsVector<M>::element>::element;
        if (v.isNil()) {
            m.clear();
            return true;
        }
        const auto* items = v.asArray();
        if (!items) return false;
        M out;
        out.reserve(items->size());
        for (const auto& item : *items) {
            auto built = std::dynamic_pointer_cast<E>(modelFromValue(E::reflection(), item));
            if (!built) return false;
            out.push_back(std::move(built));
        }
        m = std::move(out);
        return true;
    } else {
        static_assert(!sizeof(M), "unsupported member type");
        return false;
    }
}

// Members whose kind has a column type.
template <class M>
constexpr bool hasColumnKind() {
    if constexpr (IsOptional<M>::value) {
        return hasColumnKind<typename IsOptional<M>::element>();
    } else {
        return std::is_same_v<M, std::string> || std::is_same_v<M, foundation::Data> || std::is_arithmetic_v<M>;
    }
}

template <class M>
ModelCell toCell(const M& m) {
    if constexpr (IsOptional<M>::value) {
        return m ? toCell(*m) : ModelCell{};
    } else if constexpr (std::is_same_v<M, std::string>) {
        return {ModelCell::Kind::Text, 0, 0, m};
    } else if constexpr (std::is_same_v<M, foundation::Data>) {
        return {ModelCell::Kind::Blob, 0, 0, std::string_view(reinterpret_cast<const char*>(m.data()), m.size())};
    } else if constexpr (std::is_floating_point_v<M>) {
        return {ModelCell::Kind::Real, 0, static_cast<double>(m), {}};
    } else {
        return {ModelCell::Kind::Integer, static_cast<std::int64_t>(m), 0, {}};
    }
}

template <class M>
void fromCell(M& m, const ModelCell& c) {
    if constexpr (std::is_same_v<M, std::optional<std::string>>) {
        m.emplace(c.bytes);  // made from the bytes at once: most columns of a row are texts
    } else if constexpr (IsOptional<M>::value) {
        typename IsOptional<M>::element e{};
        fromCell(e, c);
        m = std::move(e);
    } else if constexpr (std::is_same_v<M, std::string>) {
        m.assign(c.bytes);
    } else if constexpr (std::is_same_v<M, foundation::Data>) {
        m.assign(c.bytes.begin(), c.bytes.end());
    } else if constexpr (std::is_same_v<M, bool>) {
        m = c.kind == ModelCell::Kind::Real ? c.real != 0 : c.integer != 0;
    } else {
        m = c.kind == ModelCell::Kind::Real ? static_cast<M>(c.real) : static_cast<M>(c.integer);
    }
}

template <class M>
const ModelClass* nestedClass() {
    if constexpr (IsOptional<M>::value) {
        return nullptr;
    } else if constexpr (IsSharedPtr<M>::value) {
        return &IsSharedPtr<M>::element::reflection();
    } else if constexpr (isModelVector<M>) {
        return &IsSharedPtr<typename IsVector<M>::element>::element::reflection();
    } else {
        return nullptr;
    }
}

}  // namespace reflection_detail

// Declares the data member `member` of model class T as the property `name`;
// its kind follows from the member's type (see the table above).
template <class T, class M>
ModelProperty modelProperty(std::string name, M T::*member) {
    static_assert(std::is_base_of_v<ReflectiveObject, T>, "models derive from ReflectiveObject");
    static_assert(!std::is_same_v<M, foundation::Value>, "give the kind of a foundation::Value member");
    ModelProperty p;
    p.name = std::move(name);
    p.type = reflection_detail::kindOf<M>();
    p.get = [member](const ReflectiveObject& o) { return reflection_detail::toValue(static_cast<const T&>(o).*member); };
    p.set = [member](ReflectiveObject& o, foundation::Value v) {
        return reflection_detail::fromValue(static_cast<T&>(o).*member, std::move(v));
    };
    if constexpr (reflection_detail::IsSharedPtr<M>::value || reflection_detail::isModelVector<M>)
        p.modelClass = &reflection_detail::nestedClass<M>;
    if constexpr (reflection_detail::hasColumnKind<M>()) {
        p.getCell = [member](const ReflectiveObject& o) { return reflection_detail::toCell(static_cast<const T&>(o).*member); };
        p.setCell = [member](ReflectiveObject& o, const ModelCell& c) {
            reflection_detail::fromCell(static_cast<T&>(o).*member, c);
        };
    }
    return p;
}

// Declares a foundation::Value member of kind `type`: Number (a number or
// none), Array, Dictionary or Any (any value, kept as given, null included).
template <class T>
ModelProperty modelProperty(std::string name, foundation::Value T::*member, PropertyType type) {
    static_assert(std::is_base_of_v<ReflectiveObject, T>, "models derive from ReflectiveObject");
    ModelProperty p;
    p.name = std::move(name);
    p.type = type;
    p.get = [member](const ReflectiveObject& o) { return static_cast<const T&>(o).*member; };
    p.set = [member, type](ReflectiveObject& o, foundation::Value v) {
        if (!reflection_detail::fitsKind(v, type)) return false;
        static_cast<T&>(o).*member = (v.isNull() && type != PropertyType::Any) ? foundation::Value() : std::move(v);
        return true;
    };
    return p;
}
