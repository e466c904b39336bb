// Where the texts of the program come from, read off its sources: every text key the code looks up
// is built in (so every language file carries it, see LanguageShipped), and no sentence of English
// is written into the code as a literal except the few that are not shown in the window's language
// on purpose. The window tests check the other side: every word on screen is a word of the
// language shown (LanguageSwitch).

#include "ui/Language.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace qn {
namespace {

struct Source {
    QString path; // relative to src/
    QString text;
};

// The program's sources, with comments blanked out (line breaks kept, so that line numbers hold).
std::vector<Source> programSources()
{
    const QString root = QDir::cleanPath(QStringLiteral(QN_RESOURCES "/../src"));
    std::vector<Source> out;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(f.readAll());
        // Comments go; string literals stay whole (a "//" inside a literal is not a comment), and
        // character literals become plain ones.
        QString code;
        code.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == '"') {
                const qsizetype start = i++;
                while (i < text.size() && text[i] != '"' && text[i] != '\n')
                    i += text[i] == '\\' ? 2 : 1;
                code += text.mid(start, i - start + 1);
            } else if (c == '\'' && i + 2 < text.size()) {
                // A character literal stands in as a plain one: its quote is no string's.
                const qsizetype end = text.indexOf('\'', i + (text[i + 1] == '\\' ? 2 : 1) + 1);
                code += QStringLiteral("'x'");
                i = end < 0 ? i : end;
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                while (i < text.size() && text[i] != '\n')
                    ++i;
                code += '\n';
            } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
                const qsizetype stop = end < 0 ? text.size() : end + 2;
                code += QString(text.mid(i, stop - i).count('\n'), '\n');
                i = stop - 1;
            } else {
                code += c;
            }
        }
        out.push_back({QDir(root).relativeFilePath(f.fileName()), code});
    }
    return out;
}

int lineOf(const QString &text, qsizetype at) { return int(text.left(at).count('\n')) + 1; }

// Text keys as the code passes them to the language tables.
QSet<QString> keysLookedUp(const std::vector<Source> &sources)
{
    static const QRegularExpression lookups[] = {
        // lang.text(QStringLiteral("Key")), text(QLatin1String("Key")), ...
        QRegularExpression(
            QStringLiteral(R"re(\btext\(\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1)\("([^"]+)"\))re")),
        // the forms' short-hand lambdas t("Key") and k("Key")
        QRegularExpression(QStringLiteral(R"re(\b[tk]\("([^"]+)"\))re")),
        // a message shown by its key: show(true, ...), message(true, ...), showMessage(kind, ...)
        QRegularExpression(QStringLiteral(R"re(\b(?:show|message)\(true,[^;]*?"([^"]+)"\))re")),
        QRegularExpression(QStringLiteral(R"re(\bshowMessage\([^;]*?"([^"]+)"\))re")),
        // key constants and key tables
        QRegularExpression(QStringLiteral(R"re(\b\w+Key\s*=\s*"([^"]+)")re")),
        // the oscilloscope's start caption
        QRegularExpression(
            QStringLiteral(R"re(\bstartKey\s*=[^;]*?"([^"]+)"[^;]*?"([^"]+)"[^;]*?"([^"]+)")re")),
    };
    QSet<QString> keys;
    for (const Source &s : sources) {
        for (const QRegularExpression &re : lookups) {
            for (auto m = re.globalMatch(s.text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                for (int g = 1; g <= match.lastCapturedIndex(); ++g)
                    if (!match.captured(g).isEmpty())
                        keys.insert(match.captured(g));
            }
        }
        // Tables of keys: const char *...Keys[] = {"A", "B"} and {bit, "IND_..."} rows.
        static const QRegularExpression table(QStringLiteral(R"re(\w*(?:Keys|keys|Entries)\b[^=;{]*=?\s*\{([^;]*)\};)re"));
        static const QRegularExpression literal(QStringLiteral(R"re("([^"]+)")re"));
        for (auto m = table.globalMatch(s.text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            // Keys of the layout and settings files, not text keys.
            if (match.captured(0).contains(QLatin1String("GeometryKeys")) ||
                match.captured(0).contains(QLatin1String("kGeneralColourKeys")))
                continue;
            for (auto l = literal.globalMatch(match.captured(1)); l.hasNext();)
                keys.insert(l.next().captured(1));
        }
    }
    return keys;
}

TEST(TextSources, EveryKeyTheCodeLooksUpIsBuiltIn)
{
    const std::vector<Source> sources = programSources();
    ASSERT_GT(sources.size(), 100u);
    const QSet<QString> keys = keysLookedUp(sources);
    // The reading of the sources finds the lookups (a pattern that stopped matching would make this
    // test pass on nothing).
    EXPECT_GT(keys.size(), 120);
    for (const char *k : {"MSG_Connect_Failed", "IND_Engine_off", "Connect_Type", "EDT_Osc_Show", "Stop", "FNT_Bold",
                          "Minimal", "MSG_Cannot_Save_File", "BT_No_Adapter"})
        EXPECT_TRUE(keys.contains(QLatin1String(k))) << k;
    QStringList unknown;
    for (const QString &k : keys)
        if (Language::builtInIndex(k) < 0 && !k.startsWith(QLatin1String("COL_")))
            unknown << k;
    unknown.sort();
    EXPECT_TRUE(unknown.isEmpty()) << "looked up but not built in: " << unknown.join(", ").toStdString();
}

// A literal that reads as English: two words of letters with a blank between them (after a
// comma, colon or the like). Style sheets (braces, declarations, selectors) are code.
bool readsAsEnglish(const QString &literal)
{
    static const QRegularExpression words(QStringLiteral(R"re([A-Za-z]{2,}[,.:;!?()]*\s+[(]?[A-Za-z]{2,})re"));
    static const QRegularExpression styleSheet(QStringLiteral(R"re([{};]|\w#\w)re"));
    return words.match(literal).hasMatch() && !styleSheet.match(literal).hasMatch();
}

TEST(TextSources, NoSentenceIsWrittenIntoTheCode)
{
    // The literals that read as English and are not texts of the window's language: what goes to
    // standard error or a file, what is shown before the settings (and so the language) are read,
    // the style sheets, and the messages about a language file that fell back to English, which
    // are then shown in English.
    const QSet<QString> notTexts = {
        // The start-up messages before the settings exist (the folders, the demo ECU).
        QStringLiteral("app/main.cpp"), QStringLiteral("app/DemoEcu.cpp"), QStringLiteral("ui/Folders.cpp"),
        // The fallback of a language file: the program then speaks English.
        QStringLiteral("ui/Language.cpp"),
        // The platform's reasons (a full disk, a folder in use, a file that is no regular file),
        // shown after a translated message and printed by qndiag-cli, like the system's own.
        QStringLiteral("platform/OutsideFile.cpp"), QStringLiteral("platform/FolderLock.cpp"),
        QStringLiteral("platform/FileChecks.cpp"),
        // The drive report and the vehicle export of qndiag-cli: English, like the monitor's CSV.
        QStringLiteral("scope/DriveReport.cpp"), QStringLiteral("scope/QtDriveReport.cpp"),
        QStringLiteral("scope/VehicleLog.cpp"),
    };
    const QSet<QString> allowed = {
        // The settings menu's detail of the optimal-mode ranges, the names of the range's ends.
        QStringLiteral("Min, Max"),
        // The toolkit's own complaint about a style sheet, recognised by its words.
        QStringLiteral("Could not parse"),
        // Date and time formats of file names and log records.
        QStringLiteral("yyyy.MM.dd HH_mm_ss"),
        // The default font family of a first start.
        QStringLiteral("Time New Roman"),
        // The interpreter's one-time report of a wrong script word, fixed text the fitters know.
        QStringLiteral("Error Script\\n\\rScript number : %1\\n\\rScript : %2"),
        // Compile-time checks.
        QStringLiteral("the message names the number"),
        // Why a recording cannot be read, also printed by qndiag-cli, after the translated
        // "Cannot show" (like the system's own reasons for a file that cannot be opened).
        QStringLiteral("shorter than the 48-byte header of a recording"),
        QStringLiteral("the header holds no sample period"),
        // Why the layout cannot be read or kept, after the translated "Cannot save file !".
        QStringLiteral("cannot read "),
        QStringLiteral("no object "),
        QStringLiteral("no free backup name beside %1"),
        QStringLiteral("cannot copy %1 to %2"),
        QStringLiteral("cannot save %1"),
        // Why a file cannot be read, kept or written, after a translated message (and printed by
        // qndiag-cli): worded like the system's own reasons, which come in English as well.
        QStringLiteral("the tag file %1: %2"),
        QStringLiteral("%1 is another file now"),
        QStringLiteral("the folder %1 is not there"),
        QStringLiteral("cannot read %1: %2"),
        QStringLiteral("%1 cannot be read and is left as it is"),
        QStringLiteral("the file became shorter"),
    };
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QStringList found;
    for (const Source &s : programSources()) {
        if (notTexts.contains(s.path))
            continue;
        for (auto m = literal.globalMatch(s.text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const QString text = match.captured(1);
            if (readsAsEnglish(text) && !allowed.contains(text))
                found << QStringLiteral("%1:%2: \"%3\"").arg(s.path).arg(lineOf(s.text, match.capturedStart())).arg(text);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "English written into the code instead of a text key:\n"
                                 << found.join('\n').toStdString();
}

} // namespace
} // namespace qn
