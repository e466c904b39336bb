#pragma once
// Files that come from outside the program (settings, layouts, language and tag files, whatever the
// user points a dialog at). They are read whole only up to a size that no real file of their kind
// reaches, and refused unopened when they are no regular file: opening a FIFO waits for a writer,
// and a device such as /dev/zero never ends. A file the program must not use is kept aside under a
// free backup name before anything new is written where it stood.

#include <QByteArray>
#include <QString>

class QFile;

namespace qn {

enum class ReadStatus {
    Read,       // the whole file was read
    Missing,    // no such file
    NotAFile,   // a folder, a FIFO, a device (also through a symbolic link): never opened
    TooLarge,   // larger than the bound of its kind
    Unreadable, // there, but it cannot be opened or read
};

// Why a file was not read, in a few words for a message ("" for Read).
QString readStatusText(ReadStatus status);

// Opens path for reading when it is a regular file; anything else is refused before it is opened.
// The open itself never waits, even when the file is swapped for a FIFO meanwhile.
ReadStatus openRegularFile(QFile &file, const QString &path, QString *error = nullptr);

// Reads the whole regular file at path when it holds at most maxBytes. Anything but Read leaves
// bytes empty; error gets the reason. A file that grows while it is read, or whose size the system
// does not know, still stops at the bound.
ReadStatus readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error = nullptr);

// Where a file about to be set aside goes: "<file>.bak", or "<file>.<n>.bak" with the first n from
// 1 that is free, so an older backup is never overwritten. Empty when none of them is free.
QString backupPath(const QString &file);

// Renames from to to, never replacing anything at to and never reading from (unlike QFile::rename,
// which falls back to copying the bytes). False, error saying why, when from stays where it is.
bool moveWithoutReplacing(const QString &from, const QString &to, QString *error = nullptr);

// Moves file to backupPath(file) without reading it: any kind of file (a FIFO, a link to a device,
// one too large to copy) goes aside in one step, and an existing file is never replaced. Returns the
// backup's path, or an empty string (error says why) when the file stays where it is.
QString keepAside(const QString &file, QString *error = nullptr);

} // namespace qn
