/*
 * Exercises FileDialog against a temporary data folder that holds Location, Oscilloscope and
 * Language folders. The fixture's test language supplies the captions and notices the tests
 * compare against. The dialog's save, load, default-dashboard and post-event callbacks are wired
 * to record every call. Each test opens the dialog in a mode and drives it with clickItem, up,
 * setName, openItem, act, exit and close. It then checks the listed entries, the current folder,
 * the folders remembered in STS_Record, the Outcome, and what the callbacks and the RecordingSink
 * received. parentFolder and shortenMiddle are tested on their own.
 */
#include "ui/FileDialog.h"

#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/MessageSink.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace qn;

namespace {

// One message the sink received; equality compares all three fields, so whole message lists can be
// compared with EXPECT_EQ.
struct Shown {
    int kind;
    QString key;
    MsgColour colour;
    bool operator==(const Shown &o) const { return kind == o.kind && key == o.key && colour == o.colour; }
};

class RecordingSink final : public MessageSink {
public:
    // Appends every message, so tests can check both how many were shown and in what order.
    void showMessage(int kind, const QString &key, MsgColour colour) override { shown.push_back({kind, key, colour}); }
    // Reports the kind of the latest message, or 0 when nothing has been shown yet.
    int shownKind() const override { return shown.empty() ? 0 : shown.back().kind; }
    std::vector<Shown> shown;
};

// Returns true only when the file opened for writing and every byte was written. The save
// callbacks use it too, so a short write counts as a failed save.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, so a missing file and an empty file compare
// alike.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A data folder with its Location and Oscilloscope folders, a language of its own and a dialog
// whose writer and reader record what they are asked to do.
class FileDialogTest : public ::testing::Test {
protected:
    // Members are built in declaration order before this body runs, so lang and dlg already exist
    // when the folders, the language file and the settings are set up here.
    FileDialogTest()
    {
        QDir root(tmp.path());
        root.mkpath(QStringLiteral("Location"));
        root.mkpath(QStringLiteral("Oscilloscope"));
        root.mkpath(QStringLiteral("Language"));
        paths.locationFolder = root.filePath(QStringLiteral("Location"));
        paths.oscilloscopeFolder = root.filePath(QStringLiteral("Oscilloscope"));
        // The dialog's texts come from these values. Drives appears at the drive level,
        // File_Exists and File_Not_Exists appear as notices, and Enter_File_Name is the notice for
        // a refused name. Save and Load are the action captions, and File_Name is the name
        // caption.
        writeFile(root.filePath(QStringLiteral("Language/Test.lng")),
                  "[LNG]\nDrives=Laufwerke\nFile_Exists=Gibt es schon\nFile_Not_Exists=Gibt es nicht\n"
                  "Enter_File_Name=Dateiname?\nFile_Name=Dateiname\nSave=Sichern\nLoad=Laden\n");
        // Run_App true marks a later run, so the system code given to lang is not used to pick a
        // language; "Test" selects Test.lng.
        sts.Run_App = true;
        sts.Language = QStringLiteral("Test");
        // These are the remembered folders the dialog opens in; several tests check that
        // navigation writes them back.
        sts.GEN_Path = paths.locationFolder;
        sts.OSC_Path = paths.oscilloscopeFolder;

        // Records each path before writing, so a test can make the writer fail through saveWorks
        // and still see that it was asked.
        dlg.save = [this](const QString &path) {
            saved.push_back(path);
            return saveWorks && writeFile(path, "layout");
        };
        // Records the path and answers loadWorks without reading the file.
        dlg.load = [this](const QString &path) {
            loaded.push_back(path);
            return loadWorks;
        };
        // Recorded as -1 in the same list as posted codes, so its order relative to the events can
        // be checked.
        dlg.loadDefaultDashboard = [this] { events.push_back(-1); };
        // Every posted event must carry a delay of 100; only the code is kept.
        dlg.postEvent = [this](int code, int delay) {
            EXPECT_EQ(delay, 100);
            events.push_back(code);
        };
    }

    // loc("c.loc") gives locationFolder + "/c.loc"; with no argument it gives the folder itself,
    // matching what currentFolder() reports.
    QString loc(const QString &rel = QString()) const
    {
        return rel.isEmpty() ? paths.locationFolder : paths.locationFolder + QLatin1Char('/') + rel;
    }

    // Folders "b", "A" and "Old.loc"; layouts "m.loc" and "c.loc"; files that are not layouts.
    void fillLocation()
    {
        // The contents are chosen as traps: a folder named like a layout, an upper-case extension,
        // a backup whose name contains ".loc", another extension and a text file.
        QDir d(paths.locationFolder);
        for (const char *f : {"b", "A", "Old.loc"})
            d.mkdir(QLatin1String(f));
        for (const char *f : {"m.loc", "c.loc", "x.osc", "note.txt", "UP.LOC", "m.loc.bak"})
            writeFile(d.filePath(QLatin1String(f)), "old");
    }

    // Entry names in the order the dialog lists them.
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const auto &e : dlg.entries())
            out.push_back(e.name);
        return out;
    }

    // Gives -1 for a name that is not listed; clickItem ignores such an index.
    int indexOf(const QString &name) const
    {
        for (size_t i = 0; i < dlg.entries().size(); ++i)
            if (dlg.entries()[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // Declared before lang so its path exists when lang's initializer reads it.
    QTemporaryDir tmp;
    Paths paths;
    STS_Record sts;
    Language lang{sts, QDir(tmp.path()).filePath(QStringLiteral("Language")), QStringLiteral("en")};
    RecordingSink sink;
    // Built last, from the settings, paths, language and sink declared above it.
    FileDialog dlg{sts, paths, lang, &sink};
    std::vector<QString> saved, loaded;
    std::vector<int> events;
    // Tests clear these to make the recording writer or reader report failure.
    bool saveWorks = true;
    bool loadWorks = true;
};

TEST_F(FileDialogTest, ListsFoldersFirstThenFilesOfTheExtension)
{
    fillLocation();
    // SaveLayout opens in the Location folder, as set through GEN_Path.
    ASSERT_TRUE(dlg.open(FileDialog::SaveLayout));
    // Folders come first, ordered without regard to case (A before b), then layouts. UP.LOC,
    // m.loc.bak, x.osc and note.txt are not listed in this mode.
    EXPECT_EQ(names(), (std::vector<QString>{"A", "b", "Old.loc", "c.loc", "m.loc"}));
    // entries[2] is Old.loc, a folder despite its extension; entries[3] is c.loc, whose path is
    // the full file path.
    EXPECT_TRUE(dlg.entries()[2].folder);
    EXPECT_FALSE(dlg.entries()[3].folder);
    EXPECT_EQ(dlg.entries()[3].path, loc("c.loc"));
    // dirLabel shows the last component of the folder, pathLabel the whole path.
    EXPECT_EQ(dlg.dirLabel(), QStringLiteral("Location"));
    EXPECT_EQ(dlg.pathLabel(), loc());
    EXPECT_EQ(dlg.extension(), QStringLiteral(".loc"));
    EXPECT_EQ(dlg.action(), FileDialog::Action::Save);
    EXPECT_EQ(dlg.actionCaption(), QStringLiteral("Sichern"));
    // Both captions are the test language's texts, not the English ones.
    EXPECT_EQ(dlg.nameCaption(), QStringLiteral("Dateiname"));

    // The name holds spaces and extra dots and is still listed whole as one recording.
    writeFile(paths.oscilloscopeFolder + QStringLiteral("/AB 1 2024.01.02 10_00_00.osc"), "rec");
    ASSERT_TRUE(dlg.open(FileDialog::LoadRecording));
    EXPECT_EQ(names(), (std::vector<QString>{"AB 1 2024.01.02 10_00_00.osc"}));
    EXPECT_EQ(dlg.action(), FileDialog::Action::Load);
    EXPECT_EQ(dlg.actionCaption(), QStringLiteral("Laden"));
}

TEST_F(FileDialogTest, ModesOutsideTheTableAreRefused)
{
    // Each value is outside the dialog's mode table.
    for (int mode : {0, 1, 8, 255})
        EXPECT_FALSE(dlg.open(mode)) << mode;
    EXPECT_FALSE(dlg.isOpen());
    // A refused open leaves nothing to act on.
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Nothing);
}

TEST_F(FileDialogTest, APictureGoesBesideTheRecordingsThroughItsOwnWriter)
{
    QDir().mkpath(paths.oscilloscopeFolder);
    writeFile(paths.oscilloscopeFolder + QStringLiteral("/drive.osc"), "rec");
    writeFile(paths.oscilloscopeFolder + QStringLiteral("/old.png"), "png");
    std::vector<QString> pictures;
    bool pictureWorks = false;
    dlg.savePicture = [&](const QString &path) {
        pictures.push_back(path);
        return pictureWorks && writeFile(path, "picture");
    };
    ASSERT_TRUE(dlg.open(FileDialog::SavePicture));
    EXPECT_EQ(dlg.action(), FileDialog::Action::Save);
    EXPECT_EQ(dlg.currentFolder(), paths.oscilloscopeFolder);
    // drive.osc sits in the same folder, but picture mode lists only .png files.
    EXPECT_EQ(names(), (std::vector<QString>{"old.png"}));
    // A picture that is there already is never written over.
    dlg.clickItem(0);
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Exists);
    // A writer that fails is said so, and nothing is reported saved.
    dlg.setName(QStringLiteral("drive"));
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::SaveFailed);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown.back().key, QStringLiteral("MSG_Cannot_Save_File"));
    // The name survives the failure, so act can be called again at once; ".png" is appended to
    // "drive".
    pictureWorks = true;
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Saved);
    EXPECT_EQ(pictures.back(), paths.oscilloscopeFolder + QStringLiteral("/drive.png"));
    EXPECT_EQ(readFile(pictures.back()), QByteArray("picture"));
    EXPECT_EQ(sink.shown.back().key, QStringLiteral("MSG_OSC_Picture_Saved"));
    EXPECT_TRUE(saved.empty()); // the layout writer is not asked

    // A folder chosen for pictures is theirs: the recordings' folder stays where it was.
    const QString cards = paths.oscilloscopeFolder + QStringLiteral("/jobcards");
    // The subfolder is created after the last open, so reopening lists it.
    QDir().mkpath(cards);
    ASSERT_TRUE(dlg.open(FileDialog::SavePicture));
    dlg.clickItem(indexOf("jobcards"));
    // Entering a folder in picture mode moves the dialog there.
    ASSERT_EQ(dlg.currentFolder(), cards);
    dlg.setName(QStringLiteral("card"));
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Saved);
    EXPECT_EQ(pictures.back(), cards + QStringLiteral("/card.png"));
    // The recordings' remembered folder is unchanged by picture navigation.
    EXPECT_EQ(sts.OSC_Path, paths.oscilloscopeFolder);
    ASSERT_TRUE(dlg.open(FileDialog::LoadRecording));
    // LoadRecording reopens where the recordings are, while SavePicture below returns to jobcards.
    EXPECT_EQ(dlg.currentFolder(), paths.oscilloscopeFolder);
    ASSERT_TRUE(dlg.open(FileDialog::SavePicture));
    EXPECT_EQ(dlg.currentFolder(), cards);
}

TEST_F(FileDialogTest, FolderItemsNavigateFileItemsFillTheName)
{
    fillLocation();
    writeFile(loc("A/inner.loc"), "x");
    // LoadLayout opens in the Location folder, which lists five entries.
    dlg.open(FileDialog::LoadLayout);

    // A file click fills the name without its extension and leaves the folder and the listing as
    // they were.
    dlg.clickItem(indexOf("m.loc"));
    EXPECT_EQ(dlg.name(), QStringLiteral("m"));
    EXPECT_EQ(dlg.currentFolder(), loc());
    EXPECT_EQ(dlg.entries().size(), 5u);

    // A folder click enters it, stores it as GEN_Path and lists only its contents.
    dlg.clickItem(indexOf("A"));
    EXPECT_EQ(dlg.currentFolder(), loc("A"));
    EXPECT_EQ(sts.GEN_Path, loc("A"));
    EXPECT_EQ(names(), (std::vector<QString>{"inner.loc"}));
    EXPECT_EQ(dlg.name(), QStringLiteral("m")); // only Up clears the name

    // Up returns to the parent, stores it and clears the name.
    dlg.up();
    EXPECT_EQ(dlg.currentFolder(), loc());
    EXPECT_EQ(sts.GEN_Path, loc());
    EXPECT_TRUE(dlg.name().isEmpty());

    // A folder whose name ends in the extension is a folder.
    dlg.clickItem(indexOf("Old.loc"));
    EXPECT_EQ(dlg.currentFolder(), loc("Old.loc"));
    EXPECT_TRUE(dlg.name().isEmpty());

    // Clicks outside the list do nothing.
    dlg.clickItem(-1);
    dlg.clickItem(99);
    EXPECT_EQ(dlg.currentFolder(), loc("Old.loc"));
}

TEST_F(FileDialogTest, UpFromTheRootShowsTheDrives)
{
    dlg.open(FileDialog::SaveLayout);
    // The guard caps the loop at 64 steps, so a dialog that never reaches the drives fails the
    // assertion instead of hanging.
    int guard = 0;
    while (!dlg.atDrives() && guard++ < 64)
        dlg.up();
    ASSERT_TRUE(dlg.atDrives());
    // At the drive level both labels show the translated Drives text.
    EXPECT_EQ(dlg.dirLabel(), QStringLiteral("Laufwerke"));
    EXPECT_EQ(dlg.pathLabel(), QStringLiteral("Laufwerke"));
    // The drive level is not a folder to remember.
    EXPECT_EQ(sts.GEN_Path, QStringLiteral("/"));
    // The drive list holds the root only, as a folder entry.
    ASSERT_EQ(names(), (std::vector<QString>{"/"}));
    EXPECT_TRUE(dlg.entries()[0].folder);

    // Nothing to save in above the folders.
    dlg.setName(QStringLiteral("x"));
    // With a name given but no folder to write in, act refuses before the writer is called.
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::NoFolder);
    EXPECT_TRUE(saved.empty());

    // Up at the drive level changes nothing.
    dlg.up(); // stays at the drives
    EXPECT_TRUE(dlg.atDrives());
    // Clicking the drive enters it like any folder.
    dlg.clickItem(0);
    EXPECT_EQ(dlg.currentFolder(), QStringLiteral("/"));
}

TEST(FileDialogParent, GoesUpOneFolderAndAboveTheRootToTheDrives)
{
    // A trailing slash is ignored; "/home" goes to "/"; "/" goes to "", the drive level; "" stays
    // "".
    const std::pair<const char *, const char *> cases[] = {
        {"/home/user/Location", "/home/user"}, {"/home/user/Location/", "/home/user"},
        {"/home", "/"}, {"/", ""}, {"", ""}};
    for (const auto &[folder, parent] : cases)
        EXPECT_EQ(FileDialog::parentFolder(QLatin1String(folder)), QLatin1String(parent)) << folder;
}

// A save mode and the events expected after it saves.
struct SaveModeCase {
    int mode;
    std::vector<int> events; // -1: the default dashboard is loaded
};

class FileDialogSaveModes : public FileDialogTest, public ::testing::WithParamInterface<SaveModeCase> {};

TEST_P(FileDialogSaveModes, SavesReportsClosesAndFollowsUp)
{
    const SaveModeCase &c = GetParam();
    // Each case opens in the layout folder, so the file lands as loc("Dash 1.loc").
    ASSERT_TRUE(dlg.open(c.mode));
    // With no name, act reports NoName and the writer is never asked.
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::NoName);
    EXPECT_TRUE(saved.empty());

    dlg.setName(QStringLiteral("Dash 1"));
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Saved);
    EXPECT_EQ(saved, (std::vector<QString>{loc("Dash 1.loc")}));
    EXPECT_EQ(readFile(loc("Dash 1.loc")), QByteArray("layout"));
    // Exactly one message: kind 3, coloured Complete.
    EXPECT_EQ(sink.shown, (std::vector<Shown>{{3, "MSG_GEN_Saved_Location", MsgColour::Complete}}));
    EXPECT_EQ(events, c.events);
}

// Mode 2 posts 16 and then loads the default dashboard; mode 3 posts 16 only; mode 5 posts 16 and
// then 17. Code 16 is also what exit() posts.
INSTANTIATE_TEST_SUITE_P(Modes, FileDialogSaveModes,
                         ::testing::Values(SaveModeCase{2, {16, -1}}, SaveModeCase{3, {16}},
                                           SaveModeCase{5, {16, 17}}));

TEST_F(FileDialogTest, SavingOverAnExistingFileWritesNothing)
{
    fillLocation();
    dlg.open(FileDialog::SaveLayout);
    // Clicking m.loc names an existing layout.
    dlg.clickItem(indexOf("m.loc"));
    // The writer is not asked, the file keeps "old", and the notice replaces the name. No message
    // is shown and no event is posted.
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Exists);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(readFile(loc("m.loc")), QByteArray("old"));
    EXPECT_EQ(dlg.notice(), QStringLiteral("Gibt es schon"));
    EXPECT_TRUE(dlg.name().isEmpty());
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_TRUE(events.empty());

    // The notice is not a name: another click on Save saves nothing under it.
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::NoName);
    EXPECT_FALSE(QFileInfo::exists(loc("Gibt es schon.loc")));
    // Typing replaces the notice.
    dlg.setName(QStringLiteral("n"));
    EXPECT_TRUE(dlg.notice().isEmpty());
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Saved);

    // A folder of that name is there too.
    dlg.open(FileDialog::SaveLayout);
    // "Old" becomes Old.loc, which is a folder, so act reports Exists.
    dlg.setName(QStringLiteral("Old"));
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Exists);
    EXPECT_TRUE(QFileInfo(loc("Old.loc")).isDir());
}

TEST_F(FileDialogTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    QDir(paths.locationFolder).mkdir(QStringLiteral("sub"));
    // These are a parent reference, both kinds of separator, a bare "..", ".." inside a name, a
    // newline, a control character, only spaces and an absolute path.
    const QString names[] = {QStringLiteral("../evil"), QStringLiteral("sub/x"), QStringLiteral("sub\\x"),
                             QStringLiteral(".."), QStringLiteral("a..b"), QStringLiteral("x\ny"),
                             QStringLiteral("x") + QChar(0x01), QStringLiteral("   "),
                             QStringLiteral("/tmp/abs")};
    // The same names are tried in two save and load modes; the dialog is reopened for each name.
    for (int mode : {3, 4}) {
        for (const QString &name : names) {
            dlg.open(mode);
            dlg.setName(name);
            // Each name is refused with the Enter_File_Name notice, and the dialog stays open for
            // another try.
            EXPECT_EQ(dlg.act(), FileDialog::Outcome::BadName) << name.toStdString();
            EXPECT_EQ(dlg.notice(), QStringLiteral("Dateiname?"));
            EXPECT_TRUE(dlg.isOpen());
        }
    }
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(events.empty());
    // Nothing was written one level above Location, and the subfolder stays empty.
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("evil.loc"))));
    EXPECT_TRUE(QDir(loc("sub")).isEmpty());
}

TEST_F(FileDialogTest, AFailedSaveIsReportedAndTheDialogStays)
{
    // The first pass has a writer that returns false; the second has no writer at all. Both must
    // be reported the same way.
    for (bool wired : {true, false}) {
        sink.shown.clear();
        saveWorks = false;
        if (!wired)
            dlg.save = nullptr;
        dlg.open(FileDialog::SaveBeforeDefault);
        dlg.setName(QStringLiteral("Dash"));
        EXPECT_EQ(dlg.act(), FileDialog::Outcome::SaveFailed);
        // One message: kind 5, coloured Error.
        EXPECT_EQ(sink.shown, (std::vector<Shown>{{5, "MSG_Cannot_Save_File", MsgColour::Error}}));
        EXPECT_TRUE(events.empty()); // no close, no default dashboard
        EXPECT_TRUE(dlg.isOpen());
        EXPECT_EQ(dlg.name(), QStringLiteral("Dash")); // ready for another try
    }
}

TEST_F(FileDialogTest, LoadsExistingFilesOnly)
{
    fillLocation();
    dlg.open(FileDialog::LoadLayout);
    // Clicking c.loc in load mode fills the name, and act hands the full path to the reader.
    dlg.clickItem(indexOf("c.loc"));
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::Loaded);
    EXPECT_EQ(loaded, (std::vector<QString>{loc("c.loc")}));
    EXPECT_EQ(events, (std::vector<int>{16}));

    // These are a name with no file, a name whose .loc path is a folder, and an empty name.
    const QString missing[] = {QStringLiteral("nothing"), QStringLiteral("Old"), QString()};
    for (const QString &name : missing) {
        dlg.setName(name);
        EXPECT_EQ(dlg.act(), FileDialog::Outcome::NotExists) << name.toStdString();
        // Every case gets the File_Not_Exists notice, and the reader is never called.
        EXPECT_EQ(dlg.notice(), QStringLiteral("Gibt es nicht"));
    }
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(events.size(), 1u);

    // A reader that fails keeps the dialog open.
    loadWorks = false;
    // m.loc exists, so the reader is asked and fails.
    dlg.setName(QStringLiteral("m"));
    EXPECT_EQ(dlg.act(), FileDialog::Outcome::LoadFailed);
    EXPECT_EQ(events.size(), 1u);
    // A failed load shows no message, unlike a failed save.
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(FileDialogTest, RecordingsCopiedFromSystemsThatIgnoreLetterCaseAreListedAndLoaded)
{
    const QString osc = paths.oscilloscopeFolder;
    ASSERT_TRUE(QDir().mkpath(osc));
    // Three case spellings of the extension plus a text file.
    for (const char *name : {"RUN.OSC", "drive.Osc", "mine.osc", "notes.txt"})
        writeFile(osc + QLatin1Char('/') + QLatin1String(name), "rec");
    sts.OSC_Path = osc;
    ASSERT_TRUE(dlg.open(FileDialog::LoadRecording));
    for (const char *name : {"RUN.OSC", "drive.Osc", "mine.osc"}) {
        const int i = indexOf(QLatin1String(name));
        ASSERT_GE(i, 0) << name;
        loaded.clear();
        dlg.clickItem(i);
        EXPECT_EQ(dlg.act(), FileDialog::Outcome::Loaded) << name;
        // Each is listed and passed to the reader with its name exactly as on disk.
        EXPECT_EQ(loaded, (std::vector<QString>{osc + QLatin1Char('/') + QLatin1String(name)}));
        // Reopen so each click starts from a freshly opened dialog.
        ASSERT_TRUE(dlg.open(FileDialog::LoadRecording));
    }
    // notes.txt is not listed.
    EXPECT_LT(indexOf(QStringLiteral("notes.txt")), 0);
}

TEST_F(FileDialogTest, ADoubleClickLoadsTheFileItIsOnAndNeverSaves)
{
    fillLocation();
    QDir(paths.oscilloscopeFolder).mkdir(QStringLiteral("2021"));
    writeFile(paths.oscilloscopeFolder + QStringLiteral("/run.osc"), "rec");
    struct Case {
        int mode;
        QString item;
        FileDialog::Outcome outcome;
        std::vector<QString> loaded;
        // Besides the folder, each case gives the mode, the path double-clicked, the expected
        // Outcome and the paths the reader should get.
        QString folder; // where the dialog is afterwards
    };
    const QString osc = paths.oscilloscopeFolder;
    const Case cases[] = {
        {FileDialog::LoadRecording, osc + QStringLiteral("/run.osc"), FileDialog::Outcome::Loaded, {osc + QStringLiteral("/run.osc")}, osc},
        {FileDialog::LoadLayout, loc("c.loc"), FileDialog::Outcome::Loaded, {loc("c.loc")}, loc()},
        // Saving never writes over a file: the double click only names it.
        {FileDialog::SaveLayout, loc("c.loc"), FileDialog::Outcome::Nothing, {}, loc()},
        {FileDialog::LoadRecording, osc + QStringLiteral("/2021"), FileDialog::Outcome::Nothing, {}, osc + QStringLiteral("/2021")},
        // A path that is not listed (the list changed under the pointer) does nothing.
        {FileDialog::LoadLayout, loc("A/inner.loc"), FileDialog::Outcome::Nothing, {}, loc()},
    };
    for (const Case &c : cases) {
        loaded.clear();
        saved.clear();
        // Reset both remembered folders, since the folder case moves OSC_Path.
        sts.GEN_Path = loc();
        sts.OSC_Path = osc;
        ASSERT_TRUE(dlg.open(c.mode));
        // openItem takes a path rather than an index and acts only on a path that is listed.
        EXPECT_EQ(dlg.openItem(c.item), c.outcome) << c.item.toStdString();
        EXPECT_EQ(loaded, c.loaded) << c.item.toStdString();
        EXPECT_TRUE(saved.empty());
        EXPECT_EQ(dlg.currentFolder(), c.folder) << c.item.toStdString();
        if (c.mode == FileDialog::SaveLayout) {
            // In save mode the double click fills the name with "c" and nothing more.
            EXPECT_EQ(dlg.name(), QStringLiteral("c"));
        }
    }
}

TEST_F(FileDialogTest, AMissingRememberedFolderFallsBackAndIsStored)
{
    // GEN_Path names a folder that was never created, and OSC_Path is empty.
    sts.GEN_Path = QDir(tmp.path()).filePath(QStringLiteral("deleted"));
    sts.OSC_Path = QString();
    dlg.open(FileDialog::LoadLayout);
    // One open in layout mode falls back to the defaults and writes back both remembered folders.
    EXPECT_EQ(dlg.currentFolder(), paths.locationFolder);
    EXPECT_EQ(sts.GEN_Path, paths.locationFolder);
    EXPECT_EQ(sts.OSC_Path, paths.oscilloscopeFolder);

    // A file is not a folder either.
    writeFile(loc("c.loc"), "x");
    // OSC_Path now names a file rather than a folder.
    sts.OSC_Path = loc("c.loc");
    dlg.open(FileDialog::LoadRecording);
    EXPECT_EQ(dlg.currentFolder(), paths.oscilloscopeFolder);
    EXPECT_EQ(sts.OSC_Path, paths.oscilloscopeFolder);
}

TEST_F(FileDialogTest, EachModeRemembersItsOwnFolder)
{
    QDir(paths.oscilloscopeFolder).mkdir(QStringLiteral("old"));
    dlg.open(FileDialog::LoadRecording);
    // The only entry is the "old" folder.
    dlg.clickItem(0);
    EXPECT_EQ(sts.OSC_Path, paths.oscilloscopeFolder + QStringLiteral("/old"));
    // Moving in recording mode writes OSC_Path only.
    EXPECT_EQ(sts.GEN_Path, paths.locationFolder);
}

TEST_F(FileDialogTest, AFolderGoneSinceListingKeepsTheDialogWhereItIs)
{
    fillLocation();
    dlg.open(FileDialog::SaveLayout);
    // The folder disappears after the dialog listed it.
    ASSERT_TRUE(QDir(loc("b")).removeRecursively());
    dlg.clickItem(indexOf("b"));
    // The click stays in the current folder, keeps GEN_Path and relists, so "b" is gone.
    EXPECT_EQ(dlg.currentFolder(), loc());
    EXPECT_EQ(sts.GEN_Path, loc());
    EXPECT_EQ(indexOf("b"), -1);
}

TEST_F(FileDialogTest, CloseButtonPostsTheCloseEvent)
{
    // With no dialog open, exit posts nothing.
    dlg.exit(); // nothing open
    EXPECT_TRUE(events.empty());
    dlg.open(FileDialog::SaveLayout);
    dlg.setName(QStringLiteral("keep"));
    // exit posts 16 but leaves the dialog open; only close() closes it.
    dlg.exit();
    EXPECT_EQ(events, (std::vector<int>{16}));
    EXPECT_TRUE(dlg.isOpen());
    dlg.close();
    EXPECT_FALSE(dlg.isOpen());
    // Opening again starts afresh.
    dlg.open(FileDialog::SaveLayout);
    // The name "keep" does not survive a close and reopen.
    EXPECT_TRUE(dlg.name().isEmpty());
}

TEST(ShortenMiddle, KeepsBothEndsAndFits)
{
    // Every character measures 10, so a width of w allows floor(w/10) characters.
    const auto measure = [](const QString &t) { return 10.0 * t.size(); };
    const QString path = QStringLiteral("/home/user/Documents/QN/qndiag/Location/Dashboard.loc");
    // Text that fits exactly is returned unchanged.
    EXPECT_EQ(shortenMiddle(path, 10.0 * path.size(), measure), path);

    // Width 100 allows 10 characters. The marker " .. " takes 4, so keep = (10 - 4) / 2 = 3
    // characters are checked at each end of the path.
    for (double width : {500.0, 200.0, 100.0, 50.0}) {
        const QString s = shortenMiddle(path, width, measure);
        EXPECT_LE(measure(s), width) << width;
        EXPECT_TRUE(s.contains(QStringLiteral(" .. "))) << s.toStdString();
        // With an odd length the ends may differ by one, so only the shorter count is checked at
        // each end.
        const int keep = (s.size() - 4) / 2;
        EXPECT_TRUE(path.startsWith(s.left(keep))) << s.toStdString();
        EXPECT_TRUE(path.endsWith(s.right(keep))) << s.toStdString();
        // The longest text that fits: one character more would not.
        EXPECT_GT(measure(s) + 10.0, width);
    }
    // At width 20 even the 4-character marker (40) is too wide, and the marker alone is still
    // returned.
    EXPECT_EQ(shortenMiddle(path, 20.0, measure), QStringLiteral(" .. "));
    // Empty text stays empty, whatever the width.
    EXPECT_EQ(shortenMiddle(QString(), 0.0, measure), QString());
}

} // namespace
