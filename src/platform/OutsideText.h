#pragma once
// Text that comes from outside (an ECU's name and car number, a path, a system's error text)
// printed on a terminal: control characters and escape codes in it would move the cursor, change
// colours or forge lines, so they are shown as escapes instead.

#include <QString>

namespace qn {

// text with every control character (C0, DEL and C1, the categories a terminal acts on) written
// as \xHH: ESC becomes "\x1b", a line feed "\x0a". Every printable character, of any script,
// stays as it is.
QString escapeControls(const QString &text);

} // namespace qn
