// The model base: building from JSON dictionaries with key maps, nested
// models and conversions, back to dictionaries, and the result-message table.

#include <optional>
#include <string>
#include <vector>

#include "model/base/QZModel.h"
#include "model/reflection/ModelClass.h"
#include "tests/support/JsonValue.h"
#include "tests/support/LumenhallTest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

using foundation::Value;

// Name is required and is read from the key "child_name". Count may be absent.
class Child : public QZModel {
public:
    std::optional<std::string> name;
    std::optional<int> count;
    static const ModelClass& reflection() {
        static const ModelClass cls = ModelClass::make<Child>("ModelTestChild", nullptr, {
            modelProperty("name", &Child::name),
            modelProperty("count", &Child::count),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
    // Maps a dictionary key to a property name. The same map is used when writing back.
    KeyMap keyMap() const override { return {{"child_name", "name"}}; }
    std::vector<std::string> requiredProperties() const override { return {"name"}; }
};

// Exercises a renamed key, a dotted key path, a nested model, an array of models, and two raw
// values.
class Parent : public QZModel {
public:
    std::optional<std::string> ctl;
    std::optional<int> level;
    // Ratio is a plain double, not optional, so it is always written back, as 0 when it was
    // absent.
    double ratio = 0;
    std::optional<std::string> Switch;
    std::optional<std::string> deep;
    std::shared_ptr<Child> child;
    std::vector<std::shared_ptr<Child>> children;
    // Declared Array, so the JSON must be an array; the case "lst":"x" fails. Any takes any JSON
    // value as it is.
    Value lst;
    Value any;
    static const ModelClass& reflection() {
        static const ModelClass cls = ModelClass::make<Parent>("ModelTestParent", nullptr, {
            modelProperty("ctl", &Parent::ctl),
            modelProperty("level", &Parent::level),
            modelProperty("ratio", &Parent::ratio),
            modelProperty("Switch", &Parent::Switch),
            modelProperty("deep", &Parent::deep),
            modelProperty("child", &Parent::child),
            modelProperty("children", &Parent::children),
            modelProperty("lst", &Parent::lst, PropertyType::Array),
            modelProperty("any", &Parent::any, PropertyType::Any),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
    // "a.b.deep" reads deep from the nested dictionary a, then b, and writes it back into the same
    // nesting.
    KeyMap keyMap() const override { return {{"switch", "Switch"}, {"a.b.deep", "deep"}}; }
    std::vector<std::string> requiredProperties() const override { return {"ctl"}; }
};

class ModelTest : public test::LumenhallTest {};

// Output must equal the input exactly, so key maps, the dotted path and nested models all round
// trip.
TEST_F(ModelTest, BuildsThroughKeyMapsAndConvertsBackUnderTheSameKeys) {
    const Value in = test::jsonValue(R"({"ctl":"2","level":3,"ratio":1.5,"switch":"1","a":{"b":{"deep":"x"}},
        "child":{"child_name":"c","count":4},"children":[{"child_name":"d"},{"child_name":"e","count":0}],
        "lst":[1,"two"],"any":"text"})");
    std::string error;
    auto m = QZModel::modelWithDictionary<Parent>(in, &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->ctl, "2");
    EXPECT_EQ(m->level, 3);
    EXPECT_EQ(m->Switch, "1");
    EXPECT_EQ(m->deep, "x");
    ASSERT_TRUE(m->child);
    EXPECT_EQ(m->child->name, "c");
    EXPECT_EQ(m->child->count, 4);
    ASSERT_EQ(m->children.size(), 2u);
    EXPECT_EQ(m->children[1]->name, "e");
    // The missing count stays empty and is left out when written, which keeps the round trip
    // equal.
    EXPECT_FALSE(m->children[0]->count.has_value());
    EXPECT_EQ(m->toJSONDictionary(), in);

    // Unknown keys are ignored; missing optional fields stay empty and are left out.
    auto sparse = QZModel::modelWithDictionary<Parent>(test::jsonValue(R"({"ctl":"1","extra":{"x":1},"level":null})"), &error);
    ASSERT_TRUE(sparse) << error;
    EXPECT_FALSE(sparse->level.has_value());
    EXPECT_FALSE(sparse->child);
    // Extra is dropped and null level counts as absent. Ratio is written as 0 and children as []
    // because neither can be empty.
    EXPECT_EQ(sparse->toJSONDictionary(), test::jsonValue(R"({"ctl":"1","ratio":0,"children":[]})"));
}

// JSON numbers for text fields and decimal texts for number fields give the same model. Child_name
// 7 becomes "7", and " 9" with its leading space reads as 9.
TEST_F(ModelTest, NumbersAndDecimalTextsReadAlike) {
    const Value asNumbers = test::jsonValue(R"({"ctl":2,"level":3,"ratio":1.5,"child":{"child_name":7,"count":9}})");
    const Value asTexts = test::jsonValue(R"({"ctl":"2","level":"3","ratio":"1.5","child":{"child_name":"7","count":" 9"}})");
    std::string error;
    auto a = QZModel::modelWithDictionary<Parent>(asNumbers, &error);
    auto b = QZModel::modelWithDictionary<Parent>(asTexts, &error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->ctl, "2");
    EXPECT_EQ(b->level, 3);
    EXPECT_DOUBLE_EQ(b->ratio, 1.5);
    EXPECT_EQ(b->child->count, 9);
    EXPECT_EQ(a->toJSONDictionary(), b->toJSONDictionary());
}

// Each case must give no model and an error naming the failing key's path, such as
// "child.child_name" for a nested key or "children[1]" for an array item.
TEST_F(ModelTest, FailuresGiveAnErrorAndNoModel) {
    struct Case {
        const char* json;
        const char* errorPart;
    } cases[] = {
        {R"({"level":1})", "ctl"},                                   // required key missing
        {R"({"ctl":null})", "ctl"},                                  // required key null
        {R"({"ctl":"1","child":{"count":1}})", "child.child_name"},  // nested required key missing
        {R"({"ctl":"1","children":[{"child_name":"a"},{}]})", "children[1]"},
        {R"({"ctl":{"x":1}})", "ctl"},                               // a dictionary for a text
        {R"({"ctl":"1","level":"abc"})", "level"},                   // a text that is no number
        {R"({"ctl":"1","level":1e19})", "level"},                    // no 64-bit integer
        {R"({"ctl":"1","level":-9.3e18})", "level"},
        {R"({"ctl":"1","level":"99999999999999999999"})", "level"},
        {R"({"ctl":"1","level":"nan"})", "level"},
        {R"({"ctl":"1","child":[1]})", "child"},                     // an array for a model
        {R"({"ctl":"1","children":{"a":1}})", "children"},
        {R"({"ctl":"1","lst":"x"})", "lst"},
        {R"([1,2])", ""},                                            // no dictionary at all
    };
    for (const auto& c : cases) {
        std::string error;
        auto m = QZModel::modelWithDictionary<Parent>(test::jsonValue(c.json), &error);
        EXPECT_FALSE(m) << c.json;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.json << " -> " << error;
        EXPECT_FALSE(error.empty()) << c.json;
    }
    std::string error;
    // An empty Value fails too, and a null error pointer is accepted without a message being
    // written.
    EXPECT_FALSE(QZModel::modelWithDictionary<Parent>(Value(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(QZModel::modelWithDictionary<Parent>(Value(), nullptr));

    // A failed build leaves an existing model unchanged.
    Parent p;
    // Building must be all or nothing. The bad level in the second call leaves ctl and level as
    // the first call set them.
    ASSERT_TRUE(p.initWithDictionary(test::jsonValue(R"({"ctl":"2","level":5})"), nullptr));
    EXPECT_FALSE(p.initWithDictionary(test::jsonValue(R"({"ctl":"1","level":"bad"})"), nullptr));
    EXPECT_EQ(p.ctl, "2");
    EXPECT_EQ(p.level, 5);
}

// The table has 24 codes, with -5 and 11 among the gaps. Codes -8 and -7 share one text, and no
// entry may fall back to its "model_" resource key.
TEST_F(ModelTest, InfoMessageTable) {
    QZLocalPersistenceUtil::sharedInstance().setUserLanguageResource("en");
    auto table = QZModel::infoMessage();
    EXPECT_EQ(table.size(), 24u);
    EXPECT_EQ(table.count(-5), 0u);
    EXPECT_EQ(table.count(11), 0u);
    EXPECT_EQ(table.at(-8), table.at(-7));
    EXPECT_EQ(table.at(10), "Incorrect user name or password");
    for (const auto& [code, text] : table) EXPECT_EQ(text.rfind("model_", 0), std::string::npos) << code;

    QZLocalPersistenceUtil::sharedInstance().setUserLanguageResource("zh-Hant");
    // The language resource chosen in persistence decides the texts, here traditional Chinese.
    EXPECT_EQ(QZModel::infoMessage().at(-1), "伺服器錯誤");

    // Embedded: always the simplified Chinese texts of the resource bundle.
    QZLocalPersistenceUtil::setObject(Value(true), "__QZPortalIsFramework");
    auto embedded = QZModel::infoMessage();
    EXPECT_EQ(embedded.at(-1), "服务器错误");
    EXPECT_EQ(embedded.at(104), "账号已停用");
    EXPECT_EQ(embedded.at(14), "设备激活成功");
}

}  // namespace
