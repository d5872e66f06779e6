// The reflection registry that model classes share: property kinds, reading
// and writing by name with conversions, inheritance, nested models, and
// classes by name.

#include <gtest/gtest.h>

#include "model/reflection/ModelClass.h"
#include "model/reflection/ModelRegistry.h"
#include "model/reflection/ReflectiveObject.h"

namespace {

using foundation::Value;

// A small nested model with an optional text and an int, and no parent class (nullptr).
class ReflectPart : public ReflectiveObject {
public:
    std::optional<std::string> label;
    int size = 0;

    // The class description is a function-local static, built on the first call; every later call
    // returns the same object.
    static const ModelClass& reflection() {
        static const ModelClass cls = ModelClass::make<ReflectPart>("ReflectPart", nullptr, {
            modelProperty("label", &ReflectPart::label),
            modelProperty("size", &ReflectPart::size),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
};

// Parent class whose one property, "owner", the subclass inherits.
class ReflectBase : public ReflectiveObject {
public:
    std::string owner;

    static const ModelClass& reflection() {
        static const ModelClass cls = ModelClass::make<ReflectBase>("ReflectBase", nullptr, {
            modelProperty("owner", &ReflectBase::owner),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
};

// Passes ReflectBase's description as its parent, which makes "owner" reachable through this
// class.
class ReflectThing : public ReflectBase {
public:
    std::optional<std::string> name;
    int count = 0;
    unsigned short flags = 0;
    bool enabled = false;
    std::int64_t stamp = 0;
    float ratio = 0;
    double weight = 0;
    std::optional<std::int64_t> number;
    std::optional<foundation::Data> icon;
    foundation::Date when;
    // The three Value members get their kind (Array, Dictionary, Any) in the table below; every
    // other kind is taken from the member's own type.
    Value tags;
    Value extra;
    Value anything;
    std::shared_ptr<ReflectPart> part;
    std::vector<std::shared_ptr<ReflectPart>> parts;

    static const ModelClass& reflection() {
        static const ModelClass cls = ModelClass::make<ReflectThing>("ReflectThing", &ReflectBase::reflection(), {
            modelProperty("name", &ReflectThing::name),
            modelProperty("count", &ReflectThing::count),
            modelProperty("flags", &ReflectThing::flags),
            modelProperty("enabled", &ReflectThing::enabled),
            modelProperty("stamp", &ReflectThing::stamp),
            modelProperty("ratio", &ReflectThing::ratio),
            modelProperty("weight", &ReflectThing::weight),
            modelProperty("number", &ReflectThing::number),
            modelProperty("icon", &ReflectThing::icon),
            modelProperty("when", &ReflectThing::when),
            modelProperty("tags", &ReflectThing::tags, PropertyType::Array),
            modelProperty("extra", &ReflectThing::extra, PropertyType::Dictionary),
            modelProperty("anything", &ReflectThing::anything, PropertyType::Any),
            modelProperty("part", &ReflectThing::part),
            modelProperty("parts", &ReflectThing::parts),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
};

// Registers the class under its name, which is what ModelRegistry::classNamed finds in the last
// test.
LUMENHALL_REGISTER_MODEL(ReflectThing);

TEST(ModelReflection, KindsFollowMemberTypes) {
    const struct {
        const char* name;
        PropertyType type;
    } cases[] = {
        {"name", PropertyType::Text},   {"count", PropertyType::Int},          {"flags", PropertyType::UnsignedShort},
        {"enabled", PropertyType::Bool}, {"stamp", PropertyType::Int64},       {"ratio", PropertyType::Float},
        {"weight", PropertyType::Double}, {"number", PropertyType::Number},    {"icon", PropertyType::Data},
        {"when", PropertyType::Date},   {"tags", PropertyType::Array},         {"extra", PropertyType::Dictionary},
        {"part", PropertyType::Model},  {"parts", PropertyType::ModelArray},
    };
    const auto& cls = ReflectThing::reflection();
    for (const auto& c : cases) {
        // ownProperty looks only at this class's own table; property() also searches the parent.
        const auto* p = cls.ownProperty(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->type, c.type) << c.name;
    }
    // Inherited properties are reachable but not declared by the subclass.
    EXPECT_EQ(cls.ownProperty("owner"), nullptr);
    ASSERT_NE(cls.property("owner"), nullptr);
    // allProperties lists the parent's properties first, so "owner" comes before the subclass's
    // own.
    EXPECT_EQ(cls.allProperties().front()->name, "owner");
    EXPECT_TRUE(cls.isSubclassOf(ReflectBase::reflection()));
    EXPECT_FALSE(ReflectBase::reflection().isSubclassOf(cls));
    // A Model property records the nested class it builds, here ReflectPart's description.
    EXPECT_EQ(cls.ownProperty("part")->modelClass(), &ReflectPart::reflection());
}

// One object runs through all rows, so a refused row must leave the value set by the row before
// it: count stays 7 after the dictionary is refused. Examples: 7.9 is cut to 7, and 65537 stored
// in an unsigned short reads back as 1 (65537 − 65536). 9007199254740993 (2^53 + 1) must come back
// exact, which a double could not hold. "YES" reads as true, and an unknown key returns false and
// reads as Value().
TEST(ModelReflection, SetValueConvertsOrRefuses) {
    ReflectThing t;
    const struct {
        const char* key;
        Value in;
        bool accepted;
        Value out;
    } cases[] = {
        {"name", Value("x'y"), true, Value("x'y")},
        {"name", Value(2), true, Value("2")},  // a number into a text field becomes its decimal text
        {"name", Value::null(), true, Value()},
        {"name", Value::array({1}), false, Value()},
        {"count", Value("12"), true, Value(12)},
        {"count", Value(7.9), true, Value(7)},
        {"count", Value::dict({{"a", 1}}), false, Value(7)},
        {"flags", Value(65537), true, Value(1)},  // kept in the member's own width
        {"enabled", Value("YES"), true, Value(true)},
        {"enabled", Value(0), true, Value(false)},
        {"stamp", Value(9007199254740993LL), true, Value(9007199254740993LL)},
        {"ratio", Value(0.5), true, Value(0.5)},
        {"number", Value(3), true, Value(3)},
        {"number", Value(), true, Value()},
        {"icon", Value(foundation::Data{1, 2}), true, Value(foundation::Data{1, 2})},
        {"icon", Value("text"), false, Value(foundation::Data{1, 2})},
        {"tags", Value::array({"a"}), true, Value::array({"a"})},
        {"tags", Value("a"), false, Value::array({"a"})},
        {"extra", Value::dict({{"k", 1}}), true, Value::dict({{"k", 1}})},
        {"anything", Value::null(), true, Value::null()},
        {"owner", Value("me"), true, Value("me")},  // inherited
        {"missing", Value(1), false, Value()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.setValueForKey(c.in, c.key), c.accepted) << c.key;
        EXPECT_EQ(t.valueForKey(c.key), c.out) << c.key;
    }
}

// Nested dictionaries build a ReflectPart through its own class, one for "part" and one for each
// "parts" element, converting "4" to 4. The unknown "ignored" key does not fail the call.
TEST(ModelReflection, NestedModelsRoundTripThroughDictionaries) {
    ReflectThing t;
    Value source = Value::dict({
        {"name", "outer"},
        {"part", Value::dict({{"label", "p"}, {"size", 3}})},
        {"parts", Value::array({Value::dict({{"label", "a"}}), Value::dict({{"size", "4"}})})},
        {"ignored", "no such property"},
    });
    EXPECT_TRUE(t.setValuesForKeysWithDictionary(source));
    ASSERT_TRUE(t.part);
    EXPECT_EQ(t.part->label, "p");
    ASSERT_EQ(t.parts.size(), 2u);
    EXPECT_EQ(t.parts[1]->size, 4);

    Value back = t.toDictionary();
    EXPECT_EQ(back["part"], Value::dict({{"label", "p"}, {"size", 3}}));
    EXPECT_EQ(back["name"], Value("outer"));
    // An optional that was never set is left out of the dictionary.
    EXPECT_FALSE(back.has("number"));  // none is left out
    EXPECT_TRUE(back.has("count"));    // plain members always have a value

    // A nested value that does not fit fails the nested build and keeps the old one.
    EXPECT_FALSE(t.setValueForKey(Value::dict({{"size", Value::array({})}}), "part"));
    EXPECT_EQ(t.part->label, "p");
    // Input that is not a dictionary is refused as a whole.
    EXPECT_FALSE(t.setValuesForKeysWithDictionary(Value("no dictionary")));
}

// Lookup by name returns the same object as reflection(), and create() builds a ReflectThing
// through it; an unknown name gives nullptr.
TEST(ModelReflection, RegistryFindsClassesByName) {
    const ModelClass* cls = ModelRegistry::classNamed("ReflectThing");
    ASSERT_EQ(cls, &ReflectThing::reflection());
    auto made = cls->create();
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<ReflectThing*>(made.get()), nullptr);
    EXPECT_EQ(ModelRegistry::classNamed("NoSuchModel"), nullptr);
    auto names = ModelRegistry::classNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "ReflectThing"), names.end());
}

}  // namespace
