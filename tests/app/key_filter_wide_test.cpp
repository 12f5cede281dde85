// The number fields' key filters see every typed character, whatever its
// code: letters and signs beyond Latin-1, other scripts' digits and
// characters outside the basic plane are refused like any other letter.
#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "window_test_support.h"

namespace {

class WideKeyFilterTest : public WindowTest {
protected:
    struct Field {
        const char* name;
        tk::Edit* edit;
        const char* text;
    };
    std::vector<Field> FilteredFields() const
    {
        return {
            {"main Edit1", ControlsOf(Form1).Edit1, "5000"},     {"options Edit3", ControlsOf(Form2).Edit3, "187"},
            {"options Edit4", ControlsOf(Form2).Edit4, "96"},    {"options Edit5", ControlsOf(Form2).Edit5, "$12"},
            {"options Edit6", ControlsOf(Form2).Edit6, "77"},    {"calculator Edit1", ControlsOf(Form3).Edit1, "12"},
            {"calculator Edit2", ControlsOf(Form3).Edit2, "12"}, {"calculator Edit3", ControlsOf(Form3).Edit3, "12"},
            {"calculator Edit4", ControlsOf(Form3).Edit4, "12"}, {"calculator Edit5", ControlsOf(Form3).Edit5, "12"},
            {"calculator Edit6", ControlsOf(Form3).Edit6, "12"}};
    }
};

TEST_F(WideKeyFilterTest, EveryFilteredFieldRefusesCharactersBeyondItsOwn)
{
    // U+00E9, U+00FF, U+20AC, U+0436, Arabic-Indic three, fullwidth zero and
    // comma, the minus sign U+2212, and U+1F600 outside the basic plane.
    const std::vector<const char*> typed = {"é", "ÿ", "€", "ж", "٣", "０", "，", "−", "😀"};
    for (const Field& f : FilteredFields()) {
        for (const char* c : typed) {
            SCOPED_TRACE(std::string(f.name) + " + " + c);
            f.edit->SetText(QString::fromUtf8(f.text));
            f.edit->TypeText(QString::fromUtf8(c));
            EXPECT_EQ(wt::Text(f.edit->Text()), f.text);
        }
    }
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

TEST_F(WideKeyFilterTest, FieldsWithoutFilterTakeThemAsTyped)
{
    ControlsOf(Form2).Edit1->SetText(QStringLiteral("/a"));
    ControlsOf(Form2).Edit1->TypeText(QString::fromUtf8("€ж😀"));
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit1->Text()), "/a€ж😀");
}

TEST_F(WideKeyFilterTest, TheFilterSeesWholeCodePointsAndMayReplaceThem)
{
    tk::Edit field(nullptr, 0, 0, 80, 21, QString());
    std::vector<tk::KeyChar> seen;
    field.OnKeyPress = [&](tk::KeyChar& key) {
        seen.push_back(key);
        if (key == U'€')
            key = U'E';
        else if (key == U'x')
            key = tk::kRejected;
        else if (key == U'ж')
            key = U'😀';
    };
    field.TypeText(QString::fromUtf8("a€x😀ж"));
    EXPECT_EQ(seen, (std::vector<tk::KeyChar>{U'a', U'€', U'x', U'😀', U'ж'}));
    EXPECT_EQ(wt::Text(field.Text()), "aE😀😀");
}

} // namespace
