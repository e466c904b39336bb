#pragma once
// Style files: a style is a Qt style sheet written for this program, Styles/<name>.style;
// "Classic" has no file and means the platform's own look. A style file is outside input: one that
// is missing, empty or not a style sheet gives the platform look and says why, never a blank or
// unreadable window.

#include "ui/Folders.h"

#include <QString>
#include <QStringList>

namespace qn {

class Language;

inline constexpr char kClassicStyle[] = "Classic";

enum class StyleProblem {
    None,       // the sheet is usable
    Classic,    // the platform look, asked for
    BadName,    // the name cannot name a file in the Styles folder
    Missing,    // no such file
    Unreadable, // the file cannot be read
    Empty,      // nothing but blanks and comments
    NotText,    // binary bytes
    Malformed,  // braces, comments or quotes do not close, or a block has no selector
    TooLarge,   // more than a style sheet ever needs
};

struct StyleFile {
    QString name;
    QString path;
    QString sheet; // empty unless usable
    StyleProblem problem = StyleProblem::Classic;
    bool usable() const { return problem == StyleProblem::None; }
};

// Style files beyond this size are refused.
inline constexpr qint64 kMaxStyleBytes = 1 << 20;

// Reads and checks the style file of a style name.
StyleFile readStyleFile(const Paths &paths, const QString &style);
// The checks on a sheet's text that need no toolkit: StyleProblem::None when it may be given to
// the toolkit's own parser.
StyleProblem checkStyleSheetText(const QString &text);
// The message shown, in the language shown, when a style other than "Classic" gives the platform
// look; parserError is the toolkit's complaint about a sheet that passed the checks above, if any.
QString styleFallbackMessage(const StyleFile &file, const Language &language,
                             const QString &parserError = QString());

// "Classic", then the styles of the Styles folder.
QStringList styleNames(const Paths &paths);

// The style sheet of the style, or an empty text for the platform look.
QString loadStyleSheet(const Paths &paths, const QString &style);

// The platform look as the program shows it: the toolkit's own widgets, except that the
// instrument areas (dashboard objects, the status strip, the message bar) keep a dark ground,
// because their texts and bars take the user's colours, which are chosen for a dark ground.
QString platformLookSheet();

} // namespace qn
