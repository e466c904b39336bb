#pragma once
// The program's initialisation files (settings, layouts, language, tag and log side files): plain
// "[Section]" headers and "key=value" lines, no escaping, keys kept in the order they were written.
// Section and key names match without regard to letter case, as the original platform's reader
// did. Files are read whole and written whole through a temporary file renamed over the old one,
// so a crash or a full disk never leaves half a file. Reading costs time in proportion to the file:
// sections are found through an index, never by a scan.

#include "platform/OutsideFile.h"

#include <QByteArray>
#include <QString>
#include <QHash>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace qn {

class IniFile {
public:
    IniFile() = default;

    // The bound load applies unless told otherwise: more than any real initialisation file holds
    // (a layout, the largest of them, stays far below it).
    static constexpr qint64 DefaultMaxBytes = 16 * 1024 * 1024;
    // Which sections a reader keeps (the name as written in the file). Without one, all are kept.
    using SectionFilter = std::function<bool(const QString &name)>;

    // Reads the file at path when it is a regular file of at most maxBytes (readWholeFile). Any
    // other file gives an empty object: exists() false, status() says why. With keep, only the
    // sections it accepts are held, so a reader of a few sections holds no more than those however
    // many the file has.
    static IniFile load(const QString &path, qint64 maxBytes = DefaultMaxBytes, const SectionFilter &keep = {});
    // Parses bytes: UTF-16 (with byte-order mark), UTF-8 (with or without one) or Latin-1 when the
    // bytes are not valid UTF-8. Never fails; lines that are neither a header nor key=value are kept
    // out of the model, and so are the sections keep refuses.
    static IniFile parse(const QByteArray &bytes, const SectionFilter &keep = {});

    bool exists() const { return m_exists; }
    // How load went (Read for an object that was parsed or built).
    ReadStatus status() const { return m_status; }
    // The file is there but of no use to its reader: refused (no regular file, too large,
    // unreadable), or bytes in which not one section the reader keeps was found. A file without any
    // bytes is an empty file, not a damaged one.
    bool damaged() const;
    // Section look-ups so far, each counted with every section it compared: a measure of the
    // reader's work that does not depend on the machine's speed.
    quint64 sectionComparisons() const { return m_comparisons; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // The key=value pairs of a section in file order (empty when the section is missing).
    std::vector<std::pair<QString, QString>> entries(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // Decimal integer with optional sign and surrounding blanks; anything else gives the fallback.
    int readInteger(const QString &section, const QString &key, int fallback) const;
    // Read as an integer: non-zero is true; not a number gives the fallback.
    bool readBool(const QString &section, const QString &key, bool fallback) const;
    // Decimal number with "." (or ",") as separator; not a number gives the fallback.
    double readFloat(const QString &section, const QString &key, double fallback) const;

    // Replaces the value where the key stands, or appends the key to its section (the section is
    // appended to the file when it is new).
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);
    void clear()
    {
        m_sections.clear();
        m_sectionIndex.clear();
    }

    // UTF-8 text, "\r\n"-free: one "[Section]" line, its "key=value" lines, a blank line between
    // sections.
    QByteArray serialize() const;
    // Atomic write (temporary file in the same folder, renamed over the old one). On failure returns
    // false and leaves the old file untouched; error gets the reason.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        // Case-folded key -> position in entries, once the section holds more keys than a scan
        // finds quickly: most sections hold a few, and a hash for each would cost more than they.
        QHash<QString, int> index;
        static constexpr size_t IndexFrom = 8;
        int position(const QString &key) const; // -1 when the key is not there
        const Entry *find(const QString &key) const;
        void add(const QString &key, const QString &value);
    };
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &addSection(const QString &name);
    const Entry *findEntry(const QString &section, const QString &key) const;

    std::vector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // case-folded name -> position in m_sections
    bool m_exists = false;
    ReadStatus m_status = ReadStatus::Read;
    qsizetype m_bytes = 0; // bytes parsed
    mutable quint64 m_comparisons = 0;
};

// Decodes outside text bytes as the initialisation reader does (byte-order marks, UTF-8, Latin-1).
QString decodeText(const QByteArray &bytes);

} // namespace qn
