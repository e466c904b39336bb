/*
 * Checks style sheet handling in three steps: plain text checks on a sheet, reading a named file
 * from the styles folder, and the fallback message shown when a style can't be used. The
 * StyleFileTest fixture gives each test a fresh temporary styles folder, which readStyleFile and
 * styleNames are pointed at through Paths. Results are compared with StyleProblem values and with
 * message text in English, German and Russian. The last test runs the same checks on the style
 * files the program ships with.
 */
#include "ui/StyleSheet.h"

#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Braces and quotes inside comments or strings don't count. Text that is only whitespace or
// comments is Empty, while an unclosed block, comment or string, or a block without its selector,
// is Malformed.
TEST(StyleSheetText, PlainChecksBeforeTheToolkitSeesTheSheet)
{
    const struct {
        const char *name;
        QString text;
        StyleProblem want;
    } cases[] = {
        {"rules", "QWidget { color: #fff; }\nQLabel#Text:enabled { color: red; }", StyleProblem::None},
        {"comments", "/* a { */ QWidget { color: red; } /* } */", StyleProblem::None},
        {"quoted braces", "QFrame[objectName^=\"{x}\"] { border: none; }", StyleProblem::None},
        {"empty", "", StyleProblem::Empty},
        {"blank", " \n\t ", StyleProblem::Empty},
        {"comment only", "/* nothing */", StyleProblem::Empty},
        {"open comment", "QWidget { color: red; } /* ", StyleProblem::Malformed},
        {"open block", "QWidget { color: red; ", StyleProblem::Malformed},
        {"extra close", "QWidget { } }", StyleProblem::Malformed},
        {"block without selector", "{ color: red; }", StyleProblem::Malformed},
        {"selector without block", "QWidget { } QLabel", StyleProblem::Malformed},
        {"open string", "QLabel[text=\"x] { }", StyleProblem::Malformed},
        {"binary", QString::fromLatin1("QWidget {\x01 }", 11), StyleProblem::NotText},
        {"not decodable", QString(QChar(0xFFFD)) + "QWidget { }", StyleProblem::NotText},
    };
    for (const auto &c : cases) {
        // All cases run inside one test, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkStyleSheetText(c.text), c.want);
    }
}

// Members are set up in the order they are declared, so sts exists before english is built from
// it.
class StyleFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath("Styles"));
        // This is the only Paths field the tests set; readStyleFile and styleNames look for files
        // here.
        paths.stylesFolder = root.path() + "/Styles";
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(paths.stylesFolder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir root;
    Paths paths;
    STS_Record sts = [] {
        STS_Record s;
        s.Run_App = true;
        return s;
    }();
    // An empty language folder is given, and the assertions below expect English text from this
    // Language.
    Language english{sts, QString(), "en"};
};

TEST_F(StyleFileTest, UnusableFilesGiveThePlatformLookAndSayWhy)
{
    write("Good.style", "QWidget { color: red; }");
    write("Empty.style", "");
    write("Bad.style", "QWidget { color: red;");
    // The content is whitespace only, which would count as Empty, yet TooLarge is expected, so the
    // size limit is reported first.
    write("Huge.style", QByteArray(kMaxStyleBytes + 10, ' '));
    {
        // Outside.style lies one level above Styles, so "../Outside" names a real file; the
        // expected BadName shows the name is refused rather than resolved.
        QFile f(root.path() + "/Outside.style");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QWidget { color: red; }");
    }
    const struct {
        const char *style;
        StyleProblem want;
        const char *says;
    } cases[] = {
        {"Good", StyleProblem::None, ""},
        {"Classic", StyleProblem::Classic, ""},
        {"Empty", StyleProblem::Empty, "is empty"},
        {"Bad", StyleProblem::Malformed, "is not a valid style sheet"},
        {"Huge", StyleProblem::TooLarge, "too large"},
        {"Gone", StyleProblem::Missing, "does not exist"},
        {"../Outside", StyleProblem::BadName, "cannot be a file name"},
        {"", StyleProblem::BadName, "cannot be a file name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        const StyleFile f = readStyleFile(paths, QLatin1String(c.style));
        EXPECT_EQ(f.problem, c.want);
        EXPECT_EQ(f.usable(), c.want == StyleProblem::None);
        // A usable file always carries its sheet text, and an unusable one carries none.
        EXPECT_EQ(f.sheet.isEmpty(), !f.usable());
        const QString message = styleFallbackMessage(f, english);
        // An empty expectation means no message at all, as for Good and Classic.
        if (*c.says) {
            EXPECT_TRUE(message.contains(QLatin1String(c.says))) << message.toStdString();
            // The message quotes the style name exactly as it was requested.
            EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.style))));
            EXPECT_TRUE(message.contains(QLatin1String("platform look")));
        } else {
            EXPECT_TRUE(message.isEmpty());
        }
    }
    // A sheet the toolkit refuses after the plain checks is reported with its complaint.
    const QString refused = styleFallbackMessage(readStyleFile(paths, "Good"), english, "Could not parse");
    // A third argument passes on the toolkit's own complaint for a file that passed the plain
    // checks.
    EXPECT_TRUE(refused.contains("Could not parse"));
}

TEST_F(StyleFileTest, TheMessageSpeaksTheLanguageShown)
{
    write("Empty.style", "");
    // Language reads sts.Language when it is constructed, so this must be set first.
    sts.Language = "Deutsch";
    Language german(sts, QStringLiteral(QN_RESOURCES "/Language"), "en");
    // The German message embeds the full path of the file it rejected.
    const QString path = paths.stylesFolder + "/Empty.style";
    EXPECT_EQ(styleFallbackMessage(readStyleFile(paths, "Empty"), german),
              QStringLiteral("Der Stil „Empty“ kann nicht verwendet werden: %1 ist leer. Die Systemdarstellung wird "
                             "gezeigt.")
                  .arg(path));
    sts.Language = "Russian";
    Language russian(sts, QStringLiteral(QN_RESOURCES "/Language"), "en");
    // For a missing file, the message still names the path it looked for.
    EXPECT_EQ(styleFallbackMessage(readStyleFile(paths, "Gone"), russian),
              QStringLiteral("Стиль «Gone» нельзя использовать: %1 не существует. Показан стандартный вид системы.")
                  .arg(paths.stylesFolder + "/Gone.style"));
}

TEST_F(StyleFileTest, StyleListIsClassicThenTheFilesOnce)
{
    write("Dark.style", "x { }");
    write("air.STYLE", "x { }");
    write("Dark.style.bak", "x { }");
    write("Light.Blue.style", "x { }"); // named up to its first dot
    write("notes.txt", "");
    write("..style", "x { }");
    // Classic comes first. The suffix is matched without regard to case, and a name ends at its
    // first dot, so "..style" gives an empty name and is dropped. The order air, Dark, Light is
    // alphabetical without regard to case.
    EXPECT_EQ(styleNames(paths), (QStringList{"Classic", "air", "Dark", "Light"}));
}

TEST(ShippedStyles, EveryStyleFileOfTheProgramIsUsable)
{
    Paths paths;
    paths.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
    const QStringList names = styleNames(paths);
    for (const char *name : {"Transparent", "Dark", "Light", "Air"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.contains(QLatin1String(name)));
        const StyleFile f = readStyleFile(paths, QLatin1String(name));
        EXPECT_TRUE(f.usable()) << f.path.toStdString();
    }
    // The platform look's own sheet must pass the same plain checks as a file.
    EXPECT_EQ(checkStyleSheetText(platformLookSheet()), StyleProblem::None);
}

} // namespace
} // namespace qn
