// The small settings forms' models: the About box lines, the general data counts, the font and
// colour forms, and the form registry.

#include "app/AboutBox.h"
#include "app/FontColourForms.h"
#include "app/GeneralData.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "ui/FormRegistry.h"
#include "ui/Language.h"
#include "ui/Settings.h"
#include "ui/TextFit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

// A fixed text metric for the size test: each character is half the point size wide, height is
// 1.25 times the size, and nothing wraps. This lets every size be worked out by hand.
class CharWidths : public TextMeasure {
public:
    double width(const QString &text, int size) const override { return text.size() * size / 2.0; }
    double height(const QString &, int size) const override { return size * 1.25; }
    double wrappedHeight(const QString &t, int size, double) const override { return height(t, size); }
};

// Language reads from an empty temporary folder, so these tests expect the English texts.
struct FormsTest : ::testing::Test {
    FormsTest() { settings.sts.Run_App = true; }
    Settings settings;
    QTemporaryDir dir;
    Language language{settings.sts, dir.path(), "en"};
};

TEST_F(FormsTest, AboutBoxHasThirteenLinesAndSeventeenWhenConnected)
{
    Config_Record ecu;
    ecu.ECU_Name = "QN-Sim ECU";
    ecu.ECU_Version = "4.35";
    ecu.ECU_Date = "2026-11-01";
    // The third argument says whether a link is up; only then is the firmware block from the ECU
    // record added.
    const std::vector<AboutLine> off = aboutLines(language, "qndiag", false, ecu);
    const std::vector<AboutLine> on = aboutLines(language, "qndiag", true, ecu);
    // Disconnected, 4 program lines plus 9 contact lines give 13. Connected, the 4 firmware lines
    // come in between, giving 17.
    ASSERT_EQ(off.size(), 13u);
    ASSERT_EQ(on.size(), 17u);
    // The version and date come from the model itself; only the name is passed in.
    const std::vector<AboutLine> program{{"Software", LineAlign::Leading},
                                         {"Name : qndiag", LineAlign::Centre},
                                         {"Version : 2.11", LineAlign::Centre},
                                         {"Date : 2021.06.10", LineAlign::Centre}};
    const std::vector<AboutLine> firmware{{"Firmware", LineAlign::Leading},
                                          {"Name : QN-Sim ECU", LineAlign::Centre},
                                          {"Version : 4.35", LineAlign::Centre},
                                          {"Date : 2026-11-01", LineAlign::Centre}};
    EXPECT_TRUE(std::equal(program.begin(), program.end(), off.begin()));
    EXPECT_TRUE(std::equal(program.begin(), program.end(), on.begin()));
    // The firmware lines follow the program block at offset 4 and show the record's fields after
    // their labels.
    EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), on.begin() + 4));
    // Nine contact lines: the project, the credit, an empty line, the project again, two address
    // lines, telephone, e-mail and web; the first two trailing, the fourth centred.
    const std::vector<AboutLine> contact = contactLines(language);
    const std::vector<AboutLine> expected{{"The QN Diag project", LineAlign::Trailing},
                                          {"Free software, GNU GPL 3 or later", LineAlign::Trailing},
                                          {"", LineAlign::Leading},
                                          {"The QN Diag project", LineAlign::Centre},
                                          {"4 Injector Yard", LineAlign::Leading},
                                          {"Vaporton VT1 4QN", LineAlign::Leading},
                                          {"Tel. +44 20 7946 0412", LineAlign::Leading},
                                          {"E-mail: support@qndiag.org", LineAlign::Leading},
                                          {"https://qndiag.org", LineAlign::Leading}};
    EXPECT_EQ(contact, expected);
    // The contact block sits at offset 4 when disconnected and at offset 8 when connected, after
    // the firmware block.
    EXPECT_TRUE(std::equal(contact.begin(), contact.end(), off.begin() + 4));
    EXPECT_TRUE(std::equal(contact.begin(), contact.end(), on.begin() + 8));
}

TEST_F(FormsTest, AboutBoxSpeaksTheLanguageShown)
{
    // The language file is read from the shipped resources, so these lines check real translations
    // of the contact block.
    settings.sts.Language = "Russian";
    Language russian(settings.sts, QStringLiteral(QN_RESOURCES "/Language"), "en");
    Language::Session texts(russian);
    // An empty record with no link still yields 13 lines. Indexes 4, 5, 10 and 11 are the first,
    // second, seventh and eighth contact lines.
    const std::vector<AboutLine> lines = aboutLines(russian, "qndiag", false, Config_Record{});
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[4].text, QStringLiteral("Проект QN Diag"));
    EXPECT_EQ(lines[5].text, QStringLiteral("Свободное ПО, GNU GPL 3 или новее"));
    EXPECT_EQ(lines[10].text, QStringLiteral("Тел. +44 20 7946 0412"));
    EXPECT_EQ(lines[11].text, QStringLiteral("Эл. почта: support@qndiag.org"));
}

TEST_F(FormsTest, AboutBoxIsAsWideAsItsWidestLine)
{
    const CharWidths m;
    // One short leading line and one centred line of 40 characters; the long line sets the width.
    const std::vector<AboutLine> lines{{"Software", LineAlign::Leading}, {std::string(40, 'x').c_str(), LineAlign::Centre}};
    const AboutSize s = aboutSize(lines, m, 20);
    // Row height is the text height plus 4: 20 × 1.25 + 4 = 29.
    EXPECT_DOUBLE_EQ(s.rowHeight, 20 * 1.25 + 4);
    // Width is the widest line plus margins: 40 × 20 / 2 = 400, then 400 + 6 + 12 = 418.
    EXPECT_EQ(s.clientWidth, 40 * 10 + 6 + 12);
    // Height is 44, plus one row per line, plus 8: 44 + 2 × 29 + 8 = 110.
    EXPECT_EQ(s.clientHeight, int(44 + 2 * s.rowHeight + 8));
    // One character at size 12 measures only 6, so the content width is raised to its floor of 180
    // before the 12 is added, giving 192.
    EXPECT_EQ(aboutSize({{"x", LineAlign::Leading}}, m, 12).clientWidth, 180 + 12); // at least 180
}

TEST_F(FormsTest, GeneralDataCountsTheObjectsOfEachParameter)
{
    DashboardModel board;
    // The geometry values play no part in the counts.
    const std::array<Geometry, 2> g{};
    // addObject takes the parameter kind first and the page second; the rows are indexed by kind.
    board.addObject(1, 1, g);  // two engine-speed objects: a quantity, no page
    board.addObject(1, 2, g);
    board.addObject(3, 3, g);  // one on the third page
    board.addObject(5, 0, g);  // one on the bottom panel: no page word
    board.addObject(7, 9, g);  // a stored page the dashboard shows on page 2
    board.addObject(0, 1, g);  // pictures and oscilloscopes are not counted
    board.addObject(25, 1, g);
    bool editing = false;
    // The editing callback is read at fill time, so flipping it and filling again changes the
    // first row.
    GeneralData data{GeneralData::Deps{language, board, [&] { return editing; }}};
    data.fill();
    EXPECT_EQ(data.header(), "General data");
    const std::vector<FormRow> &rows = data.rows();
    // There is one row per index from 0 to 24. Row 0 is the editor or logo row, and rows 1 to 24
    // are parameter kinds.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].text, "Editor");
    EXPECT_EQ(rows[1].text, "R.P.M.");
    EXPECT_EQ(rows[1].detail, "Quantity: 2");
    // A single object on page 3 adds that page's word, Right. The two objects of kind 1 sit on
    // different pages, so row 1 shows only a quantity.
    EXPECT_EQ(rows[3].detail, "Quantity: 1; Page: Right");
    EXPECT_EQ(rows[5].detail, "Quantity: 1");
    EXPECT_EQ(rows[7].detail, "Quantity: 1; Page: Center");
    // A kind with no objects reads Turned off instead of a quantity.
    EXPECT_EQ(rows[2].detail, "Turned off");
    EXPECT_EQ(data.count(1), 2);
    // Kind 25 lies past the rows, so its object is never counted.
    EXPECT_EQ(data.count(25), 0);

    // Until the editor is wired the rows only count.
    EXPECT_FALSE(rows[0].enabled);
    // Without an editor the rows carry no arrow and a click gives no action.
    EXPECT_EQ(rows[1].accessory, Accessory::None);
    EXPECT_EQ(data.click(1).action, GeneralData::Click::None);

    data.setEditorAvailable(true);
    data.fill();
    // Filled again after the editor flag is set, the parameter rows gain an arrow and clicks map
    // to actions.
    EXPECT_EQ(data.rows()[1].accessory, Accessory::More);
    EXPECT_EQ(data.click(0).action, GeneralData::Click::OpenEditor);
    // Clicking a parameter row asks to create an object of that kind, the row index being the
    // kind. Row 25, outside the rows, does nothing.
    EXPECT_EQ(data.click(16).action, GeneralData::Click::CreateObject);
    EXPECT_EQ(data.click(16).kind, 16);
    EXPECT_EQ(data.click(25).action, GeneralData::Click::None);
    editing = true;
    // In editing mode row 0 becomes the logo row, and its click adds a picture.
    data.fill();
    EXPECT_EQ(data.rows()[0].text, "Logo");
    EXPECT_EQ(data.click(0).action, GeneralData::Click::AddPicture);
}

TEST_F(FormsTest, PageWords)
{
    // Page numbers 1 to 5 have words; 0 and 6 give an empty string.
    const char *words[] = {"", "Left", "Center", "Right", "Right 2", "Right 3", ""};
    for (int p = 0; p <= 6; ++p)
        EXPECT_EQ(GeneralData::pageWord(p, language), QLatin1String(words[p])) << p;
}

TEST_F(FormsTest, FontFormRows)
{
    settings.sts.FNT_Family = "DejaVu Serif";
    settings.sts.FNT_Size = 16;
    settings.sts.FNT_Style = FontItalic | FontUnderline;
    settings.sts.FNT_Color = 0xFF6BD2EE;
    FontForm form(language, settings);
    EXPECT_EQ(form.header(), "Settings");
    const std::vector<FormRow> rows = form.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (FormRow{"Font", "DejaVu Serif"}));
    // Size 16 is summarised by its name, Small, not by the number.
    EXPECT_EQ(rows[1], (FormRow{"Size", "Small"}));
    // Each style name is preceded by a space, hence the leading space, and underline is spelled
    // UnderLine in this summary.
    EXPECT_EQ(rows[2], (FormRow{"Style", " Italic UnderLine"}));
    // The colour is shown as # followed by eight hex digits, alpha first.
    EXPECT_EQ(rows[3], (FormRow{"Color", "#FF6BD2EE"}));
    // Maps form rows to the selectors they open: rows 0 and 2 give 12 and 14, row 3 gives 0, and
    // any row past the fourth gives -1.
    EXPECT_EQ(FontForm::selectorOf(0), 12);
    EXPECT_EQ(FontForm::selectorOf(2), 14);
    EXPECT_EQ(FontForm::selectorOf(3), 0);
    EXPECT_EQ(FontForm::selectorOf(4), -1);
}

TEST_F(FormsTest, SetToAllGivesEveryColourAndDashboardTextTheFontColour)
{
    // Every general slot starts at one value that differs from the font colour, so a slot that
    // setAll missed would show up.
    settings.colours.general.fill(0xFF00FF00);
    settings.sts.FNT_Color = 0xFFFFFF00; // Yellow
    DashboardModel board;
    const int a = board.addObject(1, 1, {});
    // ElementInit holds a kind, a geometry and a colour. Kinds 1 and 3 land in the board's texts
    // table and kind 9 in its images table, indexed by the returned id.
    const int name = board.addElement(a, ElementInit{1, {}, 0xFFFFFFFF});
    const int value = board.addElement(a, ElementInit{3, {}, 0xFFFF0000});
    const int bar = board.addElement(a, ElementInit{9, {}, 0xFF0000FF});
    ColourForm form(language, settings);
    EXPECT_EQ(form.header(), "Color");
    EXPECT_EQ(form.setAllText(), "Set to all");
    // setAll copies the font colour into every general slot and into each text element on the
    // board passed; image elements keep their own colour.
    form.setAll(&board);
    for (uint32_t c : settings.colours.general)
        EXPECT_EQ(c, 0xFFFFFF00u);
    EXPECT_EQ(board.texts[size_t(name)]->colour(), 0xFFFFFF00u);
    EXPECT_EQ(board.texts[size_t(value)]->colour(), 0xFFFFFF00u);
    EXPECT_EQ(board.images[size_t(bar)]->colour(), 0xFF0000FFu); // not a text
    const std::vector<FormRow> rows = form.rows();
    // The colour form lists the 14 general slots, with slot 0 as General and slot 4 as Message -
    // error.
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0], (FormRow{"General", "Yellow"}));
    EXPECT_EQ(rows[4], (FormRow{"Message - error", "Yellow"}));
    EXPECT_EQ(rows[6].text, "Remote Control - Diesel");
}

// Records each call the registry makes into a shared log, so tests can check which forms were
// reached and in what order.
struct RecordingForm : RegisteredForm {
    RecordingForm(int k, bool o, std::vector<QString> &l) : kind(k), open(o), log(l) {}
    int formKind() const override { return kind; }
    bool isOpen() const override { return open; }
    void retext() override { log.push_back(QStringLiteral("retext %1").arg(kind)); }
    void restyle() override { log.push_back(QStringLiteral("restyle %1").arg(kind)); }
    void refont() override { log.push_back(QStringLiteral("refont %1").arg(kind)); }
    // Closing can run a hook, which lets a test close another form from inside the registry's
    // loop.
    void closeForm() override
    {
        open = false;
        log.push_back(QStringLiteral("close %1").arg(kind));
        if (onClose)
            onClose();
    }
    void followMainWindow() override { log.push_back(QStringLiteral("follow %1").arg(kind)); }
    int kind;
    bool open;
    std::vector<QString> &log;
    std::function<void()> onClose;
};

TEST(FormRegistryTest, ChangesReachTheOpenFormsAndTheFontReachesAll)
{
    std::vector<QString> log;
    // Kind 7 starts closed, which shows which calls skip closed forms.
    RecordingForm set(8, true, log), sel(7, false, log), col(2, true, log);
    FormRegistry r;
    for (RecordingForm *f : {&set, &sel, &col})
        r.add(f);
    // Adding a form already present leaves a single entry, as the single retext 8 line below
    // shows.
    r.add(&set); // once only
    r.retextDashboard = [&] { log.push_back("dashboard texts"); };
    r.refontMainWindow = [&] { log.push_back("main window font"); };

    r.RetextOpenForms();
    // Retexting calls the dashboard hook first, then only the open forms, in the order they were
    // added.
    EXPECT_EQ(log, (std::vector<QString>{"dashboard texts", "retext 8", "retext 2"}));
    log.clear();
    r.RefontAllForms();
    // Refont reaches the main window first and then every form, closed ones included.
    EXPECT_EQ(log, (std::vector<QString>{"main window font", "refont 8", "refont 7", "refont 2"}));
    log.clear();
    r.RestyleOpenForms();
    r.FollowMainWindow();
    // Restyle and follow skip the closed form, just as retext does.
    EXPECT_EQ(log, (std::vector<QString>{"restyle 8", "restyle 2", "follow 8", "follow 2"}));
    EXPECT_TRUE(r.isOpen(8));
    EXPECT_FALSE(r.isOpen(7));
    EXPECT_EQ(r.form(2), &col);
    // Lookup is by form kind; an unknown kind gives null.
    EXPECT_EQ(r.form(11), nullptr);

    // A form that closes another while the registry closes them all.
    log.clear();
    set.onClose = [&] { col.closeForm(); };
    r.CloseOpenForms();
    // Form 2 is closed by form 8's hook before the loop reaches it, and it is not closed a second
    // time.
    EXPECT_EQ(log, (std::vector<QString>{"close 8", "close 2"}));
    EXPECT_FALSE(r.isOpen(2));
    // After remove() the registry no longer finds that kind, though the form object itself lives
    // on.
    r.remove(&col);
    EXPECT_EQ(r.form(2), nullptr);
}

} // namespace
} // namespace qn
