/*
 * Decodes initialisation text, parses it line by line into ordered sections and keys with
 * case-folded indexes, answers typed reads with fallbacks, and writes the file back through a save
 * file that is flushed and synced before it replaces the old one. Sections are found through
 * m_sectionIndex, and keys through each section's own index once it grows past IndexFrom entries.
 * Every edit must keep those stored positions in step with the vectors. load reads the whole file
 * first and, on any status but Read, returns an object that carries only that status.
 */
#include "platform/IniFile.h"

#include "platform/FileChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace qn {

QString decodeText(const QByteArray &bytes)
{
    // A UTF-16 byte-order mark picks the byte order, and the two mark bytes are dropped before
    // decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto dec = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                               : QStringConverter::Utf16BE,
                                  QStringConverter::Flag::Default);
        return dec(bytes.mid(2));
    }
    // A UTF-8 mark is removed. The rest must decode as UTF-8 without error; otherwise every byte
    // is taken as Latin-1, which never fails.
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

IniFile IniFile::load(const QString &path, qint64 maxBytes, const SectionFilter &keep)
{
    QByteArray bytes;
    const ReadStatus status = readWholeFile(path, maxBytes, bytes);
    // m_exists stays false, so a missing file is not damaged, while any other refusal is.
    if (status != ReadStatus::Read) {
        IniFile none;
        none.m_status = status;
        return none;
    }
    return parse(bytes, keep);
}

IniFile IniFile::parse(const QByteArray &bytes, const SectionFilter &keep)
{
    IniFile ini;
    ini.m_exists = true;
    ini.m_bytes = bytes.size();
    const QString decoded = decodeText(bytes);
    // Lines are looked at in place; only the names and values kept are copied.
    const QStringView text(decoded);
    Section *current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        // A line ends at \n or \r. For \r\n the empty piece between the two is skipped as a blank
        // line.
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.mid(pos, end - pos).trimmed();
        pos = end + 1;
        // Lines starting with ';' are comments.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without ']' the rest of the line is the name. "[Gauges]" has close 7 and gives
            // mid(1, 6) = "Gauges"; "[Gauges" gives the same.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            // The keys of a section nobody reads are passed over with it.
            if (keep && !keep(name)) {
                current = nullptr;
                continue;
            }
            // A repeated header continues the section already held, so its keys join the earlier
            // ones.
            current = ini.findSection(name);
            if (!current)
                current = &ini.addSection(name);
            continue;
        }
        // Keys before the first header, or under a refused section, are dropped.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // eq 0 means the line starts with '=' and has no key; -1 means it has no '=' at all.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (key.isEmpty())
            continue;
        // The first occurrence of a key wins, as with the original reader.
        if (!current->find(key))
            current->add(key, line.mid(eq + 1).trimmed().toString());
    }
    return ini;
}

int IniFile::Section::position(const QString &key) const
{
    // Without an index, a small section is scanned with a case-insensitive compare; a larger one
    // looks up the case-folded key.
    if (index.isEmpty()) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].key.compare(key, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    return index.value(key.toCaseFolded(), -1);
}

const IniFile::Entry *IniFile::Section::find(const QString &key) const
{
    const int i = position(key);
    return i < 0 ? nullptr : &entries[size_t(i)];
}

void IniFile::Section::add(const QString &key, const QString &value)
{
    entries.push_back(Entry{key, value});
    if (!index.isEmpty()) {
        index.insert(key.toCaseFolded(), int(entries.size()) - 1);
    } else if (entries.size() > IndexFrom) {
        for (size_t i = 0; i < entries.size(); ++i)
            index.insert(entries[i].key.toCaseFolded(), int(i));
    }
}

bool IniFile::damaged() const
{
    if (m_status != ReadStatus::Read && m_status != ReadStatus::Missing)
        return true;
    // Bytes were read but no kept section was found. An empty file is not counted as damaged.
    return m_exists && m_bytes > 0 && m_sections.empty();
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // Each look-up adds one.
    ++m_comparisons;
    const auto it = m_sectionIndex.constFind(name.toCaseFolded());
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // The const overload does the work; the result points into this non-const object's own vector.
    return const_cast<Section *>(static_cast<const IniFile *>(this)->findSection(name));
}

IniFile::Section &IniFile::addSection(const QString &name)
{
    // The size before push_back is the position the new section will take.
    m_sectionIndex.insert(name.toCaseFolded(), int(m_sections.size()));
    m_sections.push_back(Section{name, {}, {}});
    return m_sections.back();
}

const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s ? s->find(key) : nullptr;
}

bool IniFile::hasSection(const QString &section) const { return findSection(section) != nullptr; }

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            out << e.key;
    return out;
}

std::vector<std::pair<QString, QString>> IniFile::entries(const QString &section) const
{
    std::vector<std::pair<QString, QString>> out;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            out.emplace_back(e.key, e.value);
    return out;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const Entry *e = findEntry(section, key);
    return e ? e->value : fallback;
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return fallback;
    bool ok = false;
    // Base 10 on trimmed text: " 42 " gives 42, while "0x10" or "4.5" give the fallback.
    const int v = e->value.trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    // The fallback goes through as 1 or 0, so a missing or non-numeric value returns it unchanged;
    // "2" gives true.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double fallback) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return fallback;
    QString t = e->value.trimmed();
    // A comma separator becomes a dot, so "3,5" reads as 3.5.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : fallback;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s)
        s = &addSection(section);
    // A value never spans lines: a line break would split the key=value line in the file.
    QString clean = value;
    // Each break character becomes one space: "a\r\nb" is stored as "a  b".
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (const Entry *e = s->find(key)) {
        // The entry belongs to the mutable section s, so its value changes in place and the key
        // keeps its position and spelling.
        const_cast<Entry *>(e)->value = clean;
        return;
    }
    s->add(key, clean);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString &section)
{
    const auto it = m_sectionIndex.find(section.toCaseFolded());
    if (it == m_sectionIndex.end())
        return;
    const int pos = *it;
    m_sections.erase(m_sections.begin() + pos);
    m_sectionIndex.erase(it);
    // Stored positions after the erased section shift down by one to match the vector.
    for (auto &i : m_sectionIndex)
        if (i > pos)
            --i;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const int pos = s->position(key);
    if (pos < 0)
        return;
    s->entries.erase(s->entries.begin() + pos);
    // A section that never passed IndexFrom has no index to update.
    if (s->index.isEmpty())
        return;
    s->index.remove(key.toCaseFolded());
    for (auto &i : s->index)
        if (i > pos)
            --i;
}

QByteArray IniFile::serialize() const
{
    QString out;
    bool first = true;
    for (const Section &s : m_sections) {
        // A blank line separates sections, with none before the first or after the last.
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry &e : s.entries)
            out += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    }
    return out.toUtf8();
}

bool IniFile::save(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // errno is cleared before each step so that a value left by an earlier call is not reported; 0
    // lets writeFailure fall back to Qt's text.
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = writeFailure(errno, path, f.errorString());
        return false;
    }
    const QByteArray bytes = serialize();
    errno = 0;
    // On a short write the temporary file is cancelled, and the old file stays as it was.
    if (f.write(bytes) != bytes.size()) {
        if (error)
            *error = writeFailure(errno, path, f.errorString());
        f.cancelWriting();
        return false;
    }
    // The bytes sit in the device's buffer until here; commit() would rename a short file over
    // the old one even when this last write fails (a full disk), so the flush is checked first.
    // A car PC loses power with the ignition: the new bytes are on the disk before the new file
    // takes the old one's name, whatever the file system and the Qt version do on their own.
    errno = 0;
    if (!f.flush() || ::fsync(f.handle()) != 0) {
        // errno first: after a short write (the disk filled up during it) Qt has no reason.
        if (error)
            *error = writeFailure(errno, path, f.errorString());
        f.cancelWriting();
        return false;
    }
    // commit renames the temporary file over path; only Qt's text is reported here.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // And the new name itself survives a power cut.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace qn
