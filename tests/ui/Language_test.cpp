/*
 * Tests Language: the built-in table of keys and English texts, lookups that ignore the case of
 * keys, and the reading of .lng files from a Language folder. They also cover fallbacks to English
 * that rewrite sts.Language, first-run detection from a system language code, Session-scoped
 * tables, ReadyStrings and the language files shipped under QN_RESOURCES. The LanguageTest fixture
 * gives each test a temporary Language folder and helpers that write raw or [LNG]-headed files.
 * Tests build a Language from an STS_Record, a folder and a system code. They check text(),
 * ready(), tablesBuilt() and takeFallbackMessage(), and what is written back to sts.
 */
#include "ui/Language.h"

#include "platform/IniFile.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

class LanguageTest : public ::testing::Test {
protected:
    // Run_App true marks a later run, so the system code is not used to pick a language; the
    // first-run tests clear it.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Language")));
        folder = root.path() + QStringLiteral("/Language");
        sts.Run_App = true;
    }

    // A failing ASSERT here returns from this helper only, not from the test that called it.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Puts the [LNG] section header first and writes the file as UTF-8.
    void writeLng(const QString &language, const QString &body)
    {
        writeFile(language + QStringLiteral(".lng"), (QStringLiteral("[LNG]\n") + body).toUtf8());
    }

    QTemporaryDir root;
    QString folder;
    STS_Record sts;
};

TEST(LanguageBuiltIn, ListHasItsKeysInOrder)
{
    const QStringList &keys = Language::builtInKeys();
    const QStringList &texts = Language::builtInTexts();
    // The 223 long-standing keys in their places, then the program's own messages.
    ASSERT_EQ(Language::builtInCount(), 264);
    ASSERT_EQ(keys.size(), 264);
    ASSERT_EQ(texts.size(), 264);
    EXPECT_EQ(keys[0], "Settings");
    EXPECT_EQ(keys[14], "Gas");
    EXPECT_EQ(keys[70], "Drives");
    EXPECT_EQ(keys[71], "DIM_RPM");
    EXPECT_EQ(keys[111], "RPM");
    EXPECT_EQ(keys[222], "CFG_PHL_Show_Dim");
    EXPECT_EQ(keys[223], "MSG_CFG_Not_Confirmed");
    EXPECT_EQ(keys[224], "MSG_EDT_Not_Saved");
    EXPECT_EQ(keys[228], "MSG_OSC_Continued");

    // The first 71 keys are their own English text; the others have a text of their own.
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        EXPECT_FALSE(texts[i].isEmpty());
        // Keys 0 to 70 are their own text; from 71 on, the key and the text differ.
        if (i < 71)
            EXPECT_EQ(texts[i], keys[i]);
        else
            EXPECT_NE(texts[i], keys[i]);
    }

    // Keys match without regard to case, so no two may differ by case only.
    QSet<QString> folded;
    for (const QString &k : keys)
        folded.insert(k.toLower());
    // If two keys differed by case only, folding would merge them and the count would fall below
    // 264.
    EXPECT_EQ(folded.size(), keys.size());
}

TEST(LanguageBuiltIn, EnglishTextsAreExactlyAsShipped)
{
    const struct {
        const char *key;
        const char *text;
    } cases[] = {
        {"DIM_L_m3_100km", "L(m3)/100km"}, // Latin letters only, as in L(m3)/h
        {"DIM_L_m3_H", "L(m3)/h"},
        {"Pressure_Collector", "Manifold pressure"},
        {"Averaging_Short", "Averag"},
        {"RPM", "R.P.M."},
        {"MSG_Are_You_Sure", "Are you sure ?"},
        {"COL_RC_Petrol", "Remote Control - Diesel"},
        {"IND_Not_Save_Data", "Set idle run"},
        {"CFG_FCC_Cost", "Cost of 1 liter (m3)"},
        {"CFG_PHL_Show_Dim", "Gas level in"},
    };
    for (const auto &c : cases) {
        // builtInIndex finds a key whatever its case and gives -1 for an unknown key.
        const int i = Language::builtInIndex(QString::fromLatin1(c.key));
        ASSERT_GE(i, 0) << c.key;
        EXPECT_EQ(Language::builtInTexts()[i], QString::fromUtf8(c.text)) << c.key;
    }
    EXPECT_EQ(Language::builtInIndex("dim_l_m3_100KM"), Language::builtInIndex("DIM_L_m3_100km"));
    EXPECT_EQ(Language::builtInIndex("Setings"), -1);
}

TEST(LanguageBuiltIn, DetectionTakesTheLastMatchingRowCaseBlind)
{
    const struct {
        const char *code;
        const char *name;
    } cases[] = {
        {"de", "Deutsch"}, {"DE", "Deutsch"}, {"ru", "Russian"}, {"en", "English"},
        {"ua", "Ukrainian"}, {"vi", "Vietnamese"}, {"cz", "Czech"},
        // Tags as the table carries them, not as ISO writes them.
        {"uk", ""}, {"cs", ""}, {"xx", ""}, {"", ""}, {"C", ""},
    };
    // Matching ignores case. The table carries "ua" and "cz", so "uk" and "cs" are unknown. An
    // unknown, empty or "C" code gives an empty name.
    for (const auto &c : cases)
        EXPECT_EQ(Language::languageForCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.name))
            << c.code;
}

TEST_F(LanguageTest, RussianFileReplacesTextsAndKeysIgnoreCase)
{
    writeLng("Russian", QStringLiteral("Settings=Настройки\nDIM_Bar=бар\n"));
    sts.Language = "Russian";
    Language lang(sts, folder, "en");
    // LoadLanguageTables builds the tables, so every text() below uses them.
    lang.LoadLanguageTables();
    EXPECT_EQ(lang.text("Settings"), QStringLiteral("Настройки"));
    EXPECT_EQ(lang.text("settings"), QStringLiteral("Настройки"));
    EXPECT_EQ(lang.text("SETTINGS"), QStringLiteral("Настройки"));
    EXPECT_EQ(lang.text("DIM_Bar"), QStringLiteral("бар"));
    // Keys the file does not set keep their English text.
    EXPECT_EQ(lang.text("Connection"), "Connection");
    EXPECT_EQ(lang.text("MSG_Connect_Failed"), "Failed to connect to device");
    EXPECT_EQ(sts.Language, "Russian");
    // Freeing drops the tables; later lookups build them again.
    lang.FreeLanguageTables();
    EXPECT_FALSE(lang.tablesBuilt());
}

TEST_F(LanguageTest, FileKeysMatchWhateverTheirCase)
{
    // The file's keys are written in other cases than the built-in keys.
    writeLng("Russian", QStringLiteral("SETTINGS=Настройки\ndim_bar=бар\n"));
    sts.Language = "Russian";
    Language lang(sts, folder, "en");
    EXPECT_EQ(lang.text("Settings"), QStringLiteral("Настройки"));
    EXPECT_EQ(lang.text("DIM_Bar"), QStringLiteral("бар"));
}

TEST_F(LanguageTest, EmptyTextGivesTheKey)
{
    writeLng("Russian", QStringLiteral("MSG_Connect_Failed=\nSettings=Настройки\n"));
    sts.Language = "Russian";
    Language lang(sts, folder, "en");
    // An empty text in the file gives back the key exactly as asked, not the English text.
    EXPECT_EQ(lang.text("MSG_Connect_Failed"), "MSG_Connect_Failed");
    EXPECT_EQ(lang.text("msg_connect_failed"), "msg_connect_failed");
}

TEST_F(LanguageTest, KeyNotBuiltInIsReturnedUnchangedWhateverTheFileHolds)
{
    writeLng("Russian", QStringLiteral("Setings=Настройки\nMy_Key=Текст\n"));
    sts.Language = "Russian";
    Language lang(sts, folder, "en");
    // The session keeps the tables built for the lookups below.
    Language::Session session(lang);
    // "Setings" and "My_Key" are not built-in, so they come back as asked even though the file
    // sets them. Settings keeps its English text.
    EXPECT_EQ(lang.text("Setings"), "Setings");
    EXPECT_EQ(lang.text("My_Key"), "My_Key");
    EXPECT_EQ(lang.text(""), "");
    EXPECT_EQ(lang.text("Settings"), "Settings");
}

TEST_F(LanguageTest, MissingFileFallsBackToEnglishAndTheSettingFollows)
{
    sts.Language = "French";
    Language lang(sts, folder, "en");
    EXPECT_EQ(lang.text("Pressure_Collector"), "Manifold pressure");
    // The setting is rewritten to match the texts in use.
    EXPECT_EQ(sts.Language, "English");
}

TEST_F(LanguageTest, UnusableFileOfAChosenLanguageFallsBackWithOneMessage)
{
    writeFile("Empty.lng", "");
    // 12 bytes, embedded NULs included, that form no [LNG] section.
    writeFile("Binary.lng", QByteArray("\x00\x01\xff\xfe\x00garbage", 12));
    // The file parses, but none of its keys is built-in.
    writeLng("Foreign", QStringLiteral("Setings=Typo\nNot_A_Key=x\n"));
    // Its texts would do, but no language file is a megabyte: it is not read at all.
    writeLng("Huge", QStringLiteral("Settings=Huge\n") + QString(1024 * 1024, QLatin1Char(';')));
    const struct {
        const char *language;
        const char *says;
    } cases[] = {{"Empty", "is not a language file"},
                 {"Binary", "is not a language file"},
                 {"Foreign", "is not a language file"},
                 {"Huge", "too large"},
                 {"Gone", "does not exist"},
                 {"../Evil", "cannot be a file name"}};
    // A fresh Language per case; RefreshReadyStrings is where the fallback is checked and the
    // message left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        sts.Language = QString::fromLatin1(c.language);
        Language lang(sts, folder, "en");
        lang.RefreshReadyStrings();
        EXPECT_EQ(sts.Language, "English");
        EXPECT_EQ(lang.text("Settings"), "Settings");
        const QString message = lang.takeFallbackMessage();
        // The message names the language asked for and says why it was refused.
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.language))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << message.toStdString();
        // Taking the message clears it.
        EXPECT_TRUE(lang.takeFallbackMessage().isEmpty()); // said once
    }

    // A usable file keeps its language and says nothing.
    writeLng("Deutsch", QStringLiteral("Settings=Einstellungen\n"));
    sts.Language = "Deutsch";
    Language lang(sts, folder, "en");
    lang.RefreshReadyStrings();
    EXPECT_EQ(sts.Language, "Deutsch");
    // A usable file leaves no message to take.
    EXPECT_TRUE(lang.takeFallbackMessage().isEmpty());
}

TEST_F(LanguageTest, SystemLanguageWithoutAFileFallsBackSilentlyOnAFirstRun)
{
    sts.Run_App = false;
    Language lang(sts, folder, "fr");
    // On a first run, a detected language without a file falls back to English and leaves no
    // message.
    lang.RefreshReadyStrings();
    EXPECT_EQ(sts.Language, "English");
    EXPECT_TRUE(lang.takeFallbackMessage().isEmpty());
}

TEST_F(LanguageTest, EnglishReadsNoFile)
{
    // Even a file named English.lng is not the English texts.
    writeLng("English", QStringLiteral("Settings=Changed\n"));
    sts.Language = "English";
    Language lang(sts, folder, "en");
    EXPECT_EQ(lang.text("Settings"), "Settings");
    EXPECT_EQ(sts.Language, "English");
}

TEST_F(LanguageTest, NameThatWouldLeaveTheFolderCountsAsMissing)
{
    // A language file outside the Language folder that a crafted setting could reach.
    {
        QFile f(root.path() + QStringLiteral("/Evil.lng"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[LNG]\nSettings=Evil\n");
    }
    ASSERT_TRUE(QDir(folder).mkpath("sub"));
    writeFile("sub/Nested.lng", "[LNG]\nSettings=Nested\n");
    // These are parent references, nested paths with either separator, a control character, an
    // empty name and a single space. Each counts as missing, so none of the planted files is read.
    const QString names[] = {"../Evil", "..\\Evil", "sub/Nested", "sub\\Nested", "..",
                             QStringLiteral("Rus\x01sian"), "", " "};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        sts.Language = name;
        Language lang(sts, folder, "en");
        EXPECT_EQ(lang.text("Settings"), "Settings");
        EXPECT_EQ(sts.Language, "English");
    }
}

TEST_F(LanguageTest, FirstRunTakesTheSystemLanguage)
{
    writeLng("Deutsch", QStringLiteral("Settings=Einstellungen\n"));
    const struct {
        const char *code;
        const char *language;
        const char *settingsText;
    } cases[] = {
        {"de", "Deutsch", "Einstellungen"},
        {"xx", "English", "Settings"},
        {"", "English", "Settings"},
        // Detected, but without a file the language falls back to English.
        {"fr", "English", "Settings"},
    };
    // Each case starts as a first run with Russian set, which the detection replaces.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        sts.Run_App = false;
        sts.Language = "Russian";
        Language lang(sts, folder, QString::fromLatin1(c.code));
        lang.LoadLanguageTables();
        // Loading the tables ends the first run.
        EXPECT_TRUE(sts.Run_App);
        EXPECT_EQ(sts.Language, QString::fromLatin1(c.language));
        // "fr" maps to a language but has no file here, so English is used.
        EXPECT_EQ(lang.text("Settings"), QString::fromLatin1(c.settingsText));
    }
}

TEST_F(LanguageTest, LaterRunsKeepTheChosenLanguage)
{
    writeLng("Russian", QStringLiteral("Settings=Настройки\n"));
    sts.Run_App = true;
    sts.Language = "Russian";
    // On a later run the system code "de" is ignored.
    Language lang(sts, folder, "de");
    EXPECT_EQ(lang.text("Settings"), QStringLiteral("Настройки"));
    EXPECT_EQ(sts.Language, "Russian");
}

TEST_F(LanguageTest, LookupWithoutTablesBuildsForOneLookupAndSeesFileChanges)
{
    writeLng("Russian", QStringLiteral("Settings=Настройки\n"));
    sts.Language = "Russian";
    Language lang(sts, folder, "en");
    EXPECT_EQ(lang.text("Settings"), QStringLiteral("Настройки"));
    // Without a session, a lookup builds the tables for itself and drops them afterwards.
    EXPECT_FALSE(lang.tablesBuilt());

    writeLng("Russian", QStringLiteral("Settings=Параметры\n"));
    // Because each lookup reads again, the rewritten file shows at once.
    EXPECT_EQ(lang.text("Settings"), QStringLiteral("Параметры"));
}

TEST_F(LanguageTest, SessionKeepsTablesBuiltAndNestsWithoutDroppingThem)
{
    writeLng("Russian", QStringLiteral("Settings=Настройки\n"));
    sts.Language = "Russian";
    Language lang(sts, folder, "en");
    {
        // The outer session builds the tables and holds them until it ends.
        Language::Session outer(lang);
        EXPECT_TRUE(lang.tablesBuilt());
        // While built, lookups use the tables as they were built.
        writeLng("Russian", QStringLiteral("Settings=Параметры\n"));
        {
            Language::Session inner(lang);
            EXPECT_EQ(lang.text("Settings"), QStringLiteral("Настройки"));
        }
        EXPECT_TRUE(lang.tablesBuilt());
        EXPECT_EQ(lang.text("Settings"), QStringLiteral("Настройки"));
    }
    EXPECT_FALSE(lang.tablesBuilt());
    // Only after the outer session ends does the rewritten text appear.
    EXPECT_EQ(lang.text("Settings"), QStringLiteral("Параметры"));
}

TEST_F(LanguageTest, RefreshCopiesReadyStringsAndAsksFormsWhileBuilt)
{
    writeLng("Russian", QStringLiteral("DIM_Bar=бар\nYes=Да\nFile_Name=\n"));
    sts.Language = "Russian";
    Language lang(sts, folder, "en");
    // Before any refresh, ready() holds the English texts even though a Russian file exists.
    EXPECT_EQ(lang.ready().DIM_Bar, "Bar");
    EXPECT_EQ(lang.ready().DIM_L_m3_100km, QStringLiteral("L(m3)/100km"));

    int calls = 0;
    bool builtDuringCall = false;
    lang.onTextsChanged = [&] {
        ++calls;
        builtDuringCall = lang.tablesBuilt();
    };
    // The refresh builds the tables, calls onTextsChanged once while they are built, copies the
    // texts, then drops the tables.
    lang.RefreshReadyStrings();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(builtDuringCall);
    EXPECT_FALSE(lang.tablesBuilt());
    EXPECT_EQ(lang.ready().DIM_Bar, QStringLiteral("бар"));
    EXPECT_EQ(lang.ready().Yes, QStringLiteral("Да"));
    // "No" is absent from the file, so it keeps English; File_Name is empty there, so it becomes
    // its key.
    EXPECT_EQ(lang.ready().No, "No");
    EXPECT_EQ(lang.ready().File_Name, "File_Name");

    // A language change takes effect at the next refresh.
    sts.Language = "English";
    lang.RefreshReadyStrings();
    EXPECT_EQ(lang.ready().DIM_Bar, "Bar");
    EXPECT_EQ(lang.ready().File_Name, "File name");
}

TEST_F(LanguageTest, ReadyStringsCoverTheirKeys)
{
    const QStringList &keys = ReadyStrings::keys();
    // 62 names with no duplicates, each of them a built-in key.
    ASSERT_EQ(keys.size(), 62);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 62);
    Language lang(sts, folder, "en");
    for (const QString &k : keys) {
        SCOPED_TRACE(k.toStdString());
        ASSERT_GE(Language::builtInIndex(k), 0);
        // field() gives the member for a ready key, holding the English text after construction,
        // and nullptr for any other key.
        const QString *f = lang.ready().field(k);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(*f, Language::builtInTexts()[Language::builtInIndex(k)]);
    }
    EXPECT_EQ(lang.ready().field("Settings"), nullptr);
}

TEST_F(LanguageTest, Utf16AndLatin1FilesDecode)
{
    // UTF-16LE with a byte-order mark and CRLF line ends.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    writeFile("Russian.lng", QByteArray(utf16(QStringLiteral("[LNG]\r\nSettings=Настройки\r\n"))));
    // Single bytes that are not valid UTF-8; the expected texts show they decode as Latin-1.
    writeFile("Deutsch.lng", QByteArray("[LNG]\r\nSize=Gr\xF6\xDF" "e\r\nAbout=\xDC" "ber\r\n"));

    sts.Language = "Russian";
    Language ru(sts, folder, "en");
    EXPECT_EQ(ru.text("Settings"), QStringLiteral("Настройки"));

    sts.Language = "Deutsch";
    Language de(sts, folder, "en");
    Language::Session session(de);
    EXPECT_EQ(de.text("Size"), QStringLiteral("Größe"));
    EXPECT_EQ(de.text("About"), QStringLiteral("Über"));
}

TEST(LanguageShipped, EveryFileDefinesEveryKeyAndNothingElse)
{
    const QDir dir(QStringLiteral(QN_RESOURCES "/Language"));
    const QStringList files = dir.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    ASSERT_TRUE(files.contains("Deutsch.lng"));
    ASSERT_TRUE(files.contains("Russian.lng"));
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A stateless decoder checks the whole buffer at once, so hasError covers every byte.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        (void)utf8(bytes);
        EXPECT_FALSE(utf8.hasError()) << "not UTF-8";

        const IniFile ini = IniFile::parse(bytes);
        EXPECT_EQ(ini.sections(), QStringList{"LNG"});
        const QStringList keys = ini.keys("LNG");
        const QStringList &builtIn = Language::builtInKeys();
        const QSet<QString> have(keys.begin(), keys.end());
        const QSet<QString> want(builtIn.begin(), builtIn.end());
        // The counts must match as well as the sets.
        EXPECT_EQ(keys.size(), builtIn.size());
        for (const QString &k : want - have)
            ADD_FAILURE() << "missing key " << k.toStdString();
        for (const QString &k : have - want)
            ADD_FAILURE() << "unknown key " << k.toStdString();
        for (const QString &k : Language::builtInKeys())
            EXPECT_FALSE(ini.readString("LNG", k, QString()).isEmpty()) << k.toStdString();
    }
}

// A text copied from English into a language file reads as translated to the file check above; it
// is not. Russian texts are Cyrillic, German ones differ from the English, except the words the
// languages share.
TEST(LanguageShipped, EveryTextIsInItsLanguage)
{
    // German keys whose text may equal the English one.
    const QSet<QString> sameInGerman = {"Bluetooth", "Software", "Firmware", "Diesel",  "Gas",      "Name",
                                        "Version",   "Minimum",  "Maximum",  "Minimal", "Maximal",  "Editor",
                                        "Start",     "Logo",     "DIM_L",    "DIM_ms",  "DIM_km_H", "DIM_L_m3_H", "DIM_L_m3_100km",
                                        "ABT_Phone"};
    const QSet<QString> latinInRussian = {"Bluetooth"};
    // Russian texts must hold at least one character in U+0400 to U+04FF; Bluetooth is the only
    // exception.
    const QRegularExpression cyrillic(QStringLiteral(R"([\x{0400}-\x{04FF}])"));
    for (const char *language : {"Deutsch", "Russian"}) {
        SCOPED_TRACE(language);
        QFile f(QStringLiteral(QN_RESOURCES "/Language/%1.lng").arg(QLatin1String(language)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const IniFile ini = IniFile::parse(f.readAll());
        for (int i = 0; i < Language::builtInCount(); ++i) {
            const QString &key = Language::builtInKeys()[i];
            const QString text = ini.readString("LNG", key, QString());
            if (QLatin1String(language) == QLatin1String("Russian")) {
                if (!latinInRussian.contains(key)) {
                    EXPECT_TRUE(text.contains(cyrillic)) << key.toStdString() << "=" << text.toStdString();
                }
            } else if (!sameInGerman.contains(key)) {
                EXPECT_NE(text, Language::builtInTexts()[i]) << key.toStdString();
            }
        }
    }
}

TEST(LanguageShipped, GermanIsPickedOnAFirstRunInGermany)
{
    STS_Record sts;
    sts.Run_App = false;
    // The shipped Language folder itself, on a first run with system code "de".
    Language lang(sts, QStringLiteral(QN_RESOURCES "/Language"), "de");
    Language::Session session(lang);
    EXPECT_EQ(sts.Language, "Deutsch");
    EXPECT_EQ(lang.text("Settings"), "Einstellungen");
    EXPECT_EQ(lang.text("Temperature_Vaporize"), QStringLiteral("Verdampfer-Temperatur"));
}

} // namespace
} // namespace qn
