/*
 * Reads the style file that a style name points to and checks it before Qt's own parser sees it.
 * It also builds the translated message shown when the platform look is used instead, lists the
 * styles, and supplies the platform-look sheet. readStyleFile checks the cheap things first
 * (Classic, the name, whether the file exists, its size) and only then opens and decodes the file.
 * After that it runs the text checks, and it fills the sheet only when they pass. loadStyleSheet
 * and styleFallbackMessage both work from the StyleFile that readStyleFile returns.
 */
#include "ui/StyleSheet.h"

#include "platform/IniFile.h"
#include "platform/SafeName.h"
#include "ui/Language.h"
#include "ui/SelectionLists.h"

#include <QFile>
#include <QFileInfo>

namespace qn {

namespace {

// Added to the style name to make the file's path, and used to pick out style files when the
// folder is listed.
const QString Suffix = QStringLiteral(".style");

// Counts as binary any replacement character or any control character other than tab, newline,
// carriage return and form feed; a single NUL is enough.
bool isBinary(const QString &text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == 0xFFFD || (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f'))
            return true;
    }
    return false;
}

} // namespace

// Trace "a{}": 'a' sets selector, '{' takes depth to 1, '}' brings it back to 0 and clears
// selector, so the result is None. "{}" fails at the brace, "a" alone ends with selector still
// set, and a text of only comments gives Empty.
StyleProblem checkStyleSheetText(const QString &text)
{
    if (isBinary(text))
        return StyleProblem::NotText;
    // One pass over the text: comments, quoted strings and brace blocks must close, and every
    // block must follow a selector.
    int depth = 0;
    bool content = false;   // something outside comments
    bool selector = false;  // non-blank text since the last block boundary at depth 0
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return StyleProblem::Malformed;
            i = end + 1;
            continue;
        }
        if (c.isSpace())
            continue;
        content = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n'))
                j += text[j] == QLatin1Char('\\') ? 2 : 1;
            if (j >= n || text[j] != c)
                return StyleProblem::Malformed;
            i = j;
            // Quoted text at the top level counts as selector text, just like any other non-blank
            // character there.
            selector = selector || depth == 0;
            continue;
        }
        if (c == QLatin1Char('{')) {
            if (depth == 0 && !selector)
                return StyleProblem::Malformed;
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth < 0)
                return StyleProblem::Malformed;
            // Once a top-level block closes, the next block needs a selector of its own.
            if (depth == 0)
                selector = false;
        } else if (depth == 0) {
            selector = true;
        }
    }
    if (!content)
        return StyleProblem::Empty;
    if (depth != 0 || selector)
        return StyleProblem::Malformed; // an open block, or a selector without its block
    return StyleProblem::None;
}

StyleFile readStyleFile(const Paths &paths, const QString &style)
{
    StyleFile f;
    f.name = style;
    if (style == QLatin1String(kClassicStyle)) {
        f.problem = StyleProblem::Classic;
        return f;
    }
    if (!isSafeFileName(style)) {
        f.problem = StyleProblem::BadName;
        return f;
    }
    f.path = paths.join(paths.stylesFolder, style + Suffix);
    const QFileInfo info(f.path);
    if (!info.isFile()) {
        f.problem = StyleProblem::Missing;
        return f;
    }
    // The size is checked before opening, and the read below still takes at most one byte more
    // than the limit.
    if (info.size() > kMaxStyleBytes) {
        f.problem = StyleProblem::TooLarge;
        return f;
    }
    QFile file(f.path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.problem = StyleProblem::Unreadable;
        return f;
    }
    const QString text = decodeText(file.read(kMaxStyleBytes + 1));
    f.problem = checkStyleSheetText(text);
    // Any problem leaves the sheet empty, which loadStyleSheet returns as the platform look.
    if (f.usable())
        f.sheet = text;
    return f;
}

// Returns an empty text when there is nothing to explain: Classic, or a usable sheet with no
// parser complaint. BadName's reason has no path because the path is only set after the name
// passes.
QString styleFallbackMessage(const StyleFile &file, const Language &language, const QString &parserError)
{
    const auto t = [&language](const char *key) { return language.text(QLatin1String(key)); };
    QString why;
    switch (file.problem) {
    case StyleProblem::None:
        if (parserError.isEmpty())
            return QString();
        why = t("MSG_Style_Not_Sheet").arg(parserError);
        break;
    case StyleProblem::Classic:
        return QString();
    case StyleProblem::BadName:
        why = t("MSG_Name_Not_File");
        break;
    case StyleProblem::Missing:
        why = t("MSG_File_Missing").arg(file.path);
        break;
    case StyleProblem::Unreadable:
        why = t("MSG_File_Unreadable").arg(file.path);
        break;
    case StyleProblem::Empty:
        why = t("MSG_File_Empty").arg(file.path);
        break;
    case StyleProblem::NotText:
        why = t("MSG_File_Not_Text").arg(file.path);
        break;
    case StyleProblem::Malformed:
        why = t("MSG_Style_Malformed").arg(file.path);
        break;
    case StyleProblem::TooLarge:
        why = t("MSG_Style_Too_Large").arg(file.path);
        break;
    }
    return t("MSG_Style_Fallback").arg(file.name, why);
}

QStringList styleNames(const Paths &paths)
{
    return fileNameList(QLatin1String(kClassicStyle), paths.stylesFolder, Suffix);
}

QString loadStyleSheet(const Paths &paths, const QString &style) { return readStyleFile(paths, style).sheet; }

QString platformLookSheet()
{
    // palette(highlight) and palette(text) follow the platform's palette, so only the dark grounds
    // are fixed colours; the ^= selectors match every object whose name starts with BoxP_ or
    // TForm_.
    return QStringLiteral(
        "QFrame[objectName^=\"BoxP_\"] { background-color: #1f2b37; border-radius: 6px; }\n"
        "QFrame[objectName^=\"BoxP_\"] QLabel, QFrame[objectName^=\"BoxP_\"] QWidget { background: transparent; }\n"
        "#IND_Box, #IND_Txt { background-color: #1f2b37; }\n"
        "#Panel_MSG { background-color: #1f2b37; border: 1px solid palette(highlight); border-radius: 6px; }\n"
        "#Panel_MSG QWidget { background-color: #1f2b37; }\n"
        "#Panel_MSG QToolButton { background-color: #2c3b4a; border: 1px solid palette(highlight); border-radius: 4px; }\n"
        "QFrame[objectName^=\"TForm_\"] #Panel_Header { border-bottom: 2px solid palette(highlight); }\n"
        // A list's check boxes in the text's colour: the platform's own are faint on its list ground.
        "QListWidget::indicator { width: 12px; height: 12px; border-radius: 2px; border: 2px solid palette(text); "
        "background-color: palette(base); }\n"
        "QListWidget::indicator:checked { background-color: palette(highlight); }\n");
}

} // namespace qn
