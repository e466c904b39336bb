/*
 * Tests the selection model, which builds a header and a list of entries for each numbered
 * selector. It turns a chosen entry tag or colour into settings changes and an outcome: effect
 * flags, a close flag and, for some lists, a page or a colour. The fixture writes a language file
 * and two style files into a temporary folder. It feeds the model fixed ports, paired devices and
 * font families, plus link state, a level-sensor value and an edited element, through callbacks.
 * Each test calls show() before choose() or chooseColour(), because both act on the list last
 * shown.
 */
#include "app/Selection.h"

#include "ui/Language.h"
#include "ui/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

using M = SelectionModel;

// Members are built in declaration order, so root, settings and language exist before the model's
// Deps captures them. The lambdas read connected, gls, edited and paired when called, so a test
// can change these between calls.
class SelectionTest : public ::testing::Test {
protected:
    SelectionTest()
    {
        // Both folders must exist before write(), which only opens files inside them and creates
        // no directories.
        QDir(root.path()).mkpath("Language");
        QDir(root.path()).mkpath("Styles");
        // The file holds the keys the tests read back: the header word and two size names. Its
        // base name is the language name listed beside English.
        write("Language/Deutsch.lng", "[LNG]\nLanguage=Sprache\nSmall=Klein\nLarge=Gro\xc3\x9f\n");
        write("Styles/Dark.style", "QWidget { }");
        write("Styles/Light.style", "QWidget { }");
        settings.sts.Run_App = true;
        // Size 20 is the value the size list preselects as Medium.
        settings.sts.FNT_Size = 20;
    }
    // Writes the bytes to a path under the temporary root; the results of open and write are not
    // checked.
    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(root.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Gives the texts of the shown list in display order, so whole lists can be compared at once.
    QStringList shown() const
    {
        QStringList out;
        for (const ListEntry &e : model.list().entries)
            out << e.text;
        return out;
    }
    QString selectedText() const
    {
        const SelectionList &l = model.list();
        // A list with nothing selected (selected below zero) reads as an empty string, which the
        // cases table uses for lists with no preselection.
        return l.selected >= 0 ? l.entries[size_t(l.selected)].text : QString();
    }
    // Returns the tag of the first entry with that text, or -1 when none matches. Tests choose by
    // text so they do not depend on how tags are numbered.
    int tagOf(const QString &text) const
    {
        for (const ListEntry &e : model.list().entries)
            if (e.text == text)
                return e.tag;
        return -1;
    }

    QTemporaryDir root;
    Settings settings;
    Language language{settings.sts, root.filePath("Language"), "en"};
    bool connected = false;
    uint8_t gls = 0;
    // Stays empty until a test sets it, and while empty the element colour list is not built.
    std::optional<M::EditedElement> edited;
    // Two devices share one name but have different addresses, so a choice can only be told apart
    // by its address.
    std::vector<BluetoothDevice> paired{{"QN ECU", "00:11:22:33:44:55"}, {"QN ECU", "00:11:22:33:44:66"}};
    // The Deps order is: language, settings, the language and style folders, then callbacks for
    // serial ports, paired devices, font families, link state, the level-sensor value and the
    // edited element.
    M model{M::Deps{language,
                    settings,
                    root.filePath("Language"),
                    root.filePath("Styles"),
                    [] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}; },
                    [this] { return paired; },
                    [] { return QStringList{"Serif", "sans", "Sans", "Mono"}; },
                    [this] { return connected; },
                    [this] { return gls; },
                    [this] { return edited; }}};
};

// These settings give each list a known preselection: a serial link on the second port, the Dark
// style, and bold plus underline for the style ticks.
TEST_F(SelectionTest, EachSelectorBuildsItsHeaderListAndPreselection)
{
    settings.sts.CON_Type = false;
    settings.sts.CON_Port = "/dev/ttyUSB0";
    settings.sts.Style = "Dark";
    settings.sts.FNT_Style = FontBold | FontUnderline;
    const struct {
        int selector;
        const char *header;
        ListKind kind;
        QStringList entries;
        const char *selected;
    } cases[] = {
        {Selector::Language, "Language", ListKind::Radio, {"English", "Deutsch"}, "English"},
        {Selector::Style, "Style", ListKind::Radio, {"Classic", "Dark", "Light"}, "Dark"},
        {Selector::ComPort, "COM port", ListKind::Radio, {"/dev/ttyS0", "/dev/ttyUSB0"}, "/dev/ttyUSB0"},
        {Selector::BluetoothDevice, "Bluetooth", ListKind::Radio, {"QN ECU", "QN ECU"}, ""}, // serial link chosen
        {Selector::FontFamily, "Font", ListKind::ListBox, {"Mono", "sans", "Serif"}, ""},  // sorted, "Sans" once
        {Selector::FontSize, "Size", ListKind::Radio, {"Minimum", "Small", "Medium", "Large", "Maximum"}, "Medium"},
        {Selector::FontStyle, "Style", ListKind::ListBox, {"Bold", "Italic", "StrikeOut", "Underline"}, ""},
        {3, "", ListKind::None, {}, ""}, // no selector of that number
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selector);
        // Each show() replaces the previous list. The last case shows that an unknown selector
        // number leaves an empty list of kind None with an empty header.
        model.show(c.selector);
        EXPECT_EQ(model.header(), QLatin1String(c.header));
        EXPECT_EQ(model.list().kind, c.kind);
        EXPECT_EQ(shown(), c.entries);
        EXPECT_EQ(selectedText(), QLatin1String(c.selected));
    }
    // The font style list is a check list. Its ticks follow the style bits (Bold and Underline on)
    // in the entry order Bold, Italic, StrikeOut, Underline.
    model.show(Selector::FontStyle);
    std::vector<bool> ticks;
    for (const ListEntry &e : model.list().entries)
        ticks.push_back(e.checked);
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, false, true}));
}

TEST_F(SelectionTest, LanguageAndStyleChoicesChangeTheSettingAndAskForTheRest)
{
    model.show(Selector::Language);
    // Choosing writes the language name at once but returns only the LanguageChanged flag;
    // reloading the texts is left to the caller.
    M::Outcome o = model.choose(tagOf("Deutsch"));
    EXPECT_EQ(settings.sts.Language, "Deutsch");
    EXPECT_EQ(o.effects, uint32_t(M::LanguageChanged));
    EXPECT_FALSE(o.close); // the list stays open over the menu
    // The header turns German only after the strings are reloaded from the chosen file, as the
    // next show() proves.
    language.RefreshReadyStrings();
    model.show(Selector::Language);
    EXPECT_EQ(model.header(), "Sprache");
    EXPECT_EQ(selectedText(), "Deutsch");

    model.show(Selector::Style);
    o = model.choose(tagOf("Light"));
    EXPECT_EQ(settings.sts.Style, "Light");
    EXPECT_EQ(o.effects, uint32_t(M::StyleChanged));
    EXPECT_FALSE(o.close);
    // A tag the list does not hold changes nothing.
    const M::Outcome none = model.choose(42);
    // An unknown tag gives an outcome with no effect flags and leaves the earlier choice in place.
    EXPECT_EQ(none.effects, 0u);
    EXPECT_EQ(settings.sts.Style, "Light");
}

TEST_F(SelectionTest, PortAndDeviceChoicesSetTheLinkAndClose)
{
    model.show(Selector::ComPort);
    // Tag 0 is the first port. Choosing a port switches the link to serial and closes the list,
    // unlike language and style choices.
    M::Outcome o = model.choose(0);
    EXPECT_FALSE(settings.sts.CON_Type);
    EXPECT_EQ(settings.sts.CON_Port, "/dev/ttyS0");
    EXPECT_TRUE(o.has(M::ConnectionChanged));
    EXPECT_FALSE(o.has(M::DeviceChosen));
    EXPECT_TRUE(o.close);

    // Two devices of the same name: the one chosen is told by its address.
    model.show(Selector::BluetoothDevice);
    o = model.choose(1);
    EXPECT_TRUE(settings.sts.CON_Type);
    EXPECT_EQ(settings.sts.CON_Name, "QN ECU");
    EXPECT_EQ(settings.sts.CON_Addr, "00:11:22:33:44:66");
    EXPECT_TRUE(o.has(M::DeviceChosen));
    EXPECT_TRUE(o.close);
    model.show(Selector::BluetoothDevice);
    // Shown again, the list finds its preselection by the stored address, so the second entry is
    // selected rather than the first one with the same name.
    EXPECT_EQ(model.list().selected, 1);
}

TEST_F(SelectionTest, ConfigurationPagesFollowTheConnectedEcu)
{
    // The third entry always has tag 2. Its text and page depend on both the link and the
    // level-sensor value. Connected with 5 still gives the software sensor on page 3; connected
    // with 1 gives the gas sensor on page 5.
    const struct {
        bool connected;
        uint8_t gls;
        const char *third;
        int thirdPage;
    } cases[] = {
        {false, 0, "Software level sensor", 3},
        {true, 5, "Software level sensor", 3},
        {true, 1, "Gas level sensor", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.third);
        connected = c.connected;
        gls = c.gls;
        model.show(Selector::Configuration);
        EXPECT_EQ(model.header(), "Configuration");
        EXPECT_TRUE(model.list().more);
        const int tag = tagOf(QLatin1String(c.third));
        ASSERT_EQ(tag, 2);
        const M::Outcome o = model.choose(tag);
        EXPECT_TRUE(o.has(M::ConfigurationPage));
        EXPECT_EQ(o.page, c.thirdPage);
        EXPECT_TRUE(o.close);
        // The log-file entry leads to page 1 in every case.
        EXPECT_EQ(model.choose(tagOf("Setting LOG file")).page, 1);
    }
}

TEST_F(SelectionTest, FontChoices)
{
    model.show(Selector::FontFamily);
    // A family choice keeps the list open, so other families can be tried from the same list.
    M::Outcome o = model.choose(tagOf("Mono"));
    EXPECT_EQ(settings.sts.FNT_Family, "Mono");
    EXPECT_EQ(o.effects, uint32_t(M::FontChanged));
    EXPECT_FALSE(o.close);

    model.show(Selector::FontSize);
    // Large maps to size 24 and also raises Resized, because a new size changes the heights of the
    // forms.
    o = model.choose(tagOf("Large"));
    EXPECT_EQ(settings.sts.FNT_Size, 24);
    EXPECT_EQ(selectedText(), "Large");
    EXPECT_TRUE(o.has(M::FontChanged) && o.has(M::Resized));

    // Each click ticks or unticks one style; twice gives the first value back.
    settings.sts.FNT_Style = 0;
    model.show(Selector::FontStyle);
    model.choose(tagOf("Italic"));
    // Starting from no style, one click sets exactly the Italic bit.
    EXPECT_EQ(settings.sts.FNT_Style, FontItalic);
    o = model.choose(tagOf("StrikeOut"));
    EXPECT_EQ(settings.sts.FNT_Style, FontItalic | FontStrikeOut);
    EXPECT_TRUE(o.has(M::FontChanged));
    EXPECT_FALSE(o.close);
    EXPECT_TRUE(model.list().entries[1].checked);
    model.choose(tagOf("Italic"));
    EXPECT_EQ(settings.sts.FNT_Style, FontStrikeOut);
    // entries[1] is Italic in the fixed order, so its tick follows the bit after each choice.
    EXPECT_FALSE(model.list().entries[1].checked);
}

TEST_F(SelectionTest, ColourListsStoreTheChosenColourWhereTheySay)
{
    // A colour already in the table lets the list preselect it by name.
    settings.colours.general[Msg_Error] = 0xFFFF0000;
    // The second argument picks the table slot; slot 4 is the error message colour.
    model.show(Selector::GeneralColour, 4);
    EXPECT_EQ(model.header(), "Message - error");
    EXPECT_EQ(selectedText(), "Red");
    M::Outcome o = model.chooseColour(0xFFFFFF00);
    EXPECT_EQ(settings.colours.general[Msg_Error], 0xFFFFFF00u);
    EXPECT_TRUE(o.has(M::ColoursChanged));
    EXPECT_TRUE(o.close);

    // Slot 0 of the general colours is stored in the font colour, not in the general table.
    model.show(Selector::GeneralColour, 0);
    EXPECT_EQ(model.header(), "General");
    model.chooseColour(0xFF0000FF);
    EXPECT_EQ(settings.sts.FNT_Color, 0xFF0000FFu);

    // Trace slots raise the TraceColour flag, so the caller can redraw the traces.
    model.show(Selector::TraceColour, 24);
    EXPECT_EQ(model.header(), "Color - General data");
    o = model.chooseColour(0xFF000080);
    EXPECT_EQ(settings.colours.trace[24], 0xFF000080u);
    EXPECT_TRUE(o.has(M::TraceColour));

    model.show(Selector::ScaleColour, 11);
    EXPECT_EQ(model.header(), "Color - Scale");
    model.chooseColour(0xFF008000);
    EXPECT_EQ(settings.colours.scale[11], 0xFF008000u);

    // The element colour needs the object editor's element; without one there is no list.
    model.show(Selector::ElementColour);
    // With no edited element the callback yields nothing, so show() builds no list.
    EXPECT_EQ(model.list().kind, ListKind::None);
    // Element kind 1 gives the header R.P.M., and the element's stored colour preselects Yellow.
    edited = M::EditedElement{1, 0xFFFFFF00};
    model.show(Selector::ElementColour);
    EXPECT_EQ(model.header(), "R.P.M.");
    EXPECT_EQ(selectedText(), "Yellow");
    o = model.chooseColour(0xFF00FF00);
    EXPECT_TRUE(o.has(M::ElementColour));
    // The chosen colour is handed back in the outcome's colour field, together with the
    // ElementColour flag.
    EXPECT_EQ(o.colour, 0xFF00FF00u);

    // Sub-indexes outside the tables build nothing and store nothing.
    for (const auto &[selector, sub] : {std::pair{15, 14}, {15, -1}, {17, 25}, {18, 12}}) {
        // Each pair is a colour selector with a slot just past its table or below zero. show()
        // builds nothing for it, and chooseColour() then reports no effects.
        model.show(selector, sub);
        EXPECT_EQ(model.list().kind, ListKind::None);
        EXPECT_EQ(model.chooseColour(0xFF123456).effects, 0u);
    }
    // A colour list takes no entry tag, a radio list no colour.
    model.show(Selector::GeneralColour, 1);
    // choose() on a colour list and chooseColour() on a radio list both return empty outcomes, so
    // the two entry points cannot be mixed.
    EXPECT_EQ(model.choose(0).effects, 0u);
    model.show(Selector::Language);
    EXPECT_EQ(model.chooseColour(0xFF000000).effects, 0u);
}

} // namespace
} // namespace qn
