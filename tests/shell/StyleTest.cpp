// Colour texts and the styled widgets' order of precedence.
#include "ShellTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "view/widgets/QZButton.h"
#include "view/widgets/QZImageView.h"
#include "view/widgets/QZLabel.h"
#include "view/widgets/QZTextField.h"
#include "view/widgets/UIColor+QZ.h"

using namespace shelltest;
using ui::Color;

namespace {

// Picks which of the three parsers a table row is fed to.
enum class Grammar { RGBA, Hex, Factory };

struct ColourCase {
    Grammar grammar;
    std::string text;
    // A nullopt here means the parser must return no colour at all, not a transparent one.
    std::optional<Color> expected;  // nullopt: nothing
};

// RGBA text takes comma lists or hex, and a part it cannot read becomes 0. The hex parser strips
// spaces, '#' and '0x', and yields clear for any length but six digits. It reads the unreadable
// "ZZ" as 0. The factory loader accepts brace lists and 0x or 0X hex with an alpha byte. It
// rejects unbalanced braces, '#', bad hex and colour names.
TEST(ColourStrings, GrammarTable) {
    const Color red = Color::red();
    const Color halfRed{1, 0, 0, 128 / 255.0};
    const Color dodger{30 / 255.0, 144 / 255.0, 1, 1};
    const std::vector<ColourCase> cases = {
        // colorWithRGBAString
        {Grammar::RGBA, "255,0,0", red},
        {Grammar::RGBA, "255,0,0,128", halfRed},
        {Grammar::RGBA, "255,0,0,128,9", red},              // five parts: alpha 1
        {Grammar::RGBA, "255,0", red},                      // missing blue reads 0
        {Grammar::RGBA, "0x00FF00", Color::green()},        // 8 characters: opaque
        {Grammar::RGBA, "0x00FF0080", Color{0, 1, 0, 128 / 255.0}},
        {Grammar::RGBA, "FF000080", Color{0, 0, 128 / 255.0, 1}},  // 8 characters: "FF" appended
        {Grammar::RGBA, "purple", Color{0, 0, 0, 0}},       // nothing readable: 0
        {Grammar::RGBA, "", Color{0, 0, 0, 0}},
        // colorWithHexString
        {Grammar::Hex, "  #1e90ff\n", dodger},
        {Grammar::Hex, "0x1E90FF", dodger},
        {Grammar::Hex, "1e90ff", dodger},
        {Grammar::Hex, "1e90f", Color::clear()},
        {Grammar::Hex, "#1e90ff00", Color::clear()},
        {Grammar::Hex, "ZZ90FF", Color{0, 144 / 255.0, 1, 1}},
        // the factory's colour loader
        {Grammar::Factory, "{255,0,0}", red},
        {Grammar::Factory, "{255,0,0,128}", halfRed},
        {Grammar::Factory, "0xFF000080", halfRed},
        {Grammar::Factory, "0XFF000080", halfRed},
        {Grammar::Factory, "{}", Color{0, 1, 1, 1}},
        {Grammar::Factory, "{abc,255}", Color{0, 1, 1, 1}},
        {Grammar::Factory, "{255,0,0", std::nullopt},
        {Grammar::Factory, "{255}{0}", std::nullopt},
        {Grammar::Factory, "#FF0000", std::nullopt},
        {Grammar::Factory, "0xZZ", std::nullopt},
        {Grammar::Factory, "red", std::nullopt},
    };
    // Compares first whether a colour came back, and only then its value. The hex string of what
    // was parsed goes into the failure message.
    for (const auto& c : cases) {
        std::optional<Color> got;
        switch (c.grammar) {
            case Grammar::RGBA: got = qzcolor::colorWithRGBAString(c.text); break;
            case Grammar::Hex: got = qzcolor::colorWithHexString(c.text); break;
            case Grammar::Factory: got = IOCInstanceLoader_UIColor::parse(c.text); break;
        }
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got && c.expected) {
            EXPECT_EQ(*got, *c.expected) << c.text << " -> " << got->hexString();
        }
    }
    // With no text at all, the RGBA parser gives no colour.
    EXPECT_FALSE(qzcolor::colorWithRGBAString(std::nullopt));
}

// The standard loaders are added before this factory because its style entries are read through
// them. "notAStyle" is a plain string entry, for the wrong-type check. The button's tintColor is a
// number and the label's textColor is unreadable text; the other checks rely on both.
class StyleTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        addStandardLoaders();
        factory_->addFactory(json(R"({
          "button.style": {"type":"NSDictionary","value":{
              "backgroundImageColorNormal":"255,0,0", "backgroundImageColorHighlighted":"0,255,0",
              "titleNormal":"Go", "titleColorNormal":"0,0,255", "borderWidth":"2", "borderColor":"0x00FF00",
              "buttonAplha":0.5, "tintColor":12}},
          "button.props": {"type":"NSDictionary","value":{"cornerRadius":{"type":"NSNumber","value":6}}},
          "label.style": {"type":"NSDictionary","value":{"cornerRadius":8, "textString":"styled",
              "textStringLocalizedKey":"any", "textColor":"not a colour"}},
          "field.style": {"type":"NSDictionary","value":{"tintColor":"255,0,0", "placeholderColor":"255,0,0",
              "placeHolderString":"name", "cornerRadius":"abc"}},
          "image.style": {"type":"NSDictionary","value":{"cornerRadius":0, "backgroundColor":"0,0,255"}},
          "notAStyle": {"type":"NSString","value":"text"}
        })"));
    }
};

// Style first, own properties last: a look set directly by the style gives way to an own
// property of the same look; a style key that names a property overwrites it.
TEST_F(StyleTest, PrecedenceOfStyleAndOwnProperties) {
    // The normal background colour is set directly before both ids, yet it survives the style's
    // red. The highlighted state, with no own colour, takes the style's green. The title and title
    // colour, the alpha from "buttonAplha" and the border come from the style, and the corner
    // radius comes from the property entry.
    auto button = std::make_shared<QZButton>();
    button->setBackgroundImageColorNormal(Color::blue());  // own (interface-file) colour
    button->setProperityId("button.props");
    button->setUiid("button.style");
    // Asserted first because the lines after it dereference the image's colour.
    ASSERT_TRUE(button->backgroundImage(ui::ControlStateNormal));
    EXPECT_EQ(*button->backgroundImage(ui::ControlStateNormal)->color(), Color::blue());
    EXPECT_EQ(button->backgroundImage(ui::ControlStateNormal)->size().width, 1);
    EXPECT_EQ(*button->backgroundImage(ui::ControlStateHighlighted)->color(), Color::green());
    EXPECT_EQ(button->backgroundImage(ui::ControlStateHighlighted)->size().width, 3);
    EXPECT_EQ(button->title(ui::ControlStateNormal).value_or(""), "Go");
    EXPECT_EQ(button->titleColor(ui::ControlStateNormal), Color::blue());
    EXPECT_DOUBLE_EQ(button->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(button->cornerRadius(), 6);
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 6);  // from the property entry
    EXPECT_DOUBLE_EQ(button->layer()->borderWidth(), 2);   // style-set property, then applied
    EXPECT_TRUE(button->layer()->masksToBounds());

    // Both the own corner radius 4 and the own text give way to the style's 8 and "styled".
    auto label = std::make_shared<QZLabel>();
    label->setCornerRadius(4);
    label->setText("own");
    label->setUiid("label.style");
    EXPECT_DOUBLE_EQ(label->layer()->cornerRadius(), 8);
    EXPECT_EQ(label->text(), "styled");  // a localised key without table name changes nothing
    // The unreadable colour text ends as transparent black, the same value the RGBA grammar gives
    // the text "purple".
    EXPECT_EQ(label->textColor(), (Color{0, 0, 0, 0}));  // unreadable colour text: what the grammar yields

    // The style's tint text leaves the tint white. The text "abc" for the corner radius reads as
    // 0, and the placeholder string still becomes the attributed placeholder.
    auto field = std::make_shared<QZTextField>();
    field->setUiid("field.style");
    EXPECT_EQ(field->tintColor(), Color::white());
    EXPECT_DOUBLE_EQ(field->cornerRadius(), 0);  // a non-numeric text reads 0
    ASSERT_TRUE(field->attributedPlaceholder());
    EXPECT_EQ(field->attributedPlaceholder()->string(), "name");

    // A corner radius of 0 from the style still turns on masksToBounds.
    auto image = std::make_shared<QZImageView>();
    image->setUiid("image.style");
    EXPECT_TRUE(image->layer()->masksToBounds());  // a corner radius of 0 still clips
    EXPECT_EQ(image->backgroundColor(), Color::blue());
}

// An unknown style id and a string entry used as a style leave the label's own text alone. An
// unknown property id does not stop the button's style from applying. The log names the missing
// style, and it flags the numeric tintColor in button.style.
TEST_F(StyleTest, MissingOrWrongStyleKeepsTheLookAndLogs) {
    auto label = std::make_shared<QZLabel>();
    label->setText("kept");
    label->setUiid("no.such.style");
    label->setUiid("notAStyle");
    EXPECT_EQ(label->text(), "kept");
    auto button = std::make_shared<QZButton>();
    button->setProperityId("no.such.props");
    button->setUiid("button.style");
    EXPECT_EQ(button->title(ui::ControlStateNormal).value_or(""), "Go");
    EXPECT_NE(logText().find("no style dictionary for no.such.style"), std::string::npos);
    EXPECT_NE(logText().find("style colour tintColor is not a text"), std::string::npos);
}

// The factory builds a QZLabel by class name. The "uiid" property it sets applies label.style just
// as setUiid does.
TEST_F(StyleTest, WidgetsAreStyledByNameThroughTheFactory) {
    factory_->addFactory(json(R"({"styledLabel": {"type":"viewController","className":"QZLabel","property":{
        "uiid":{"type":"NSString","value":"label.style"}}}})"));
    auto label = ioc::objectAs<QZLabel>(factory_->instanceForIdentifier("styledLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "styled");
    // Colour properties accept colour texts by name.
    auto button = std::make_shared<QZButton>();
    // Setting the property by name through the class registry hands the colour property a string,
    // which is parsed as RGBA colour text.
    ASSERT_TRUE(ui::ClassRegistry::shared().setValue(*button, "borderColor", std::any(std::string("255,0,0"))));
    EXPECT_EQ(button->borderColor(), Color::red());
}

}  // namespace
