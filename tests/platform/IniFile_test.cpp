#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qn;

TEST(IniFile, ReadsValuesWithFallbacks)
{
    const IniFile ini = IniFile::parse("[SET]\r\nRun_App=1\r\n Style = Dark \r\nSize=abc\r\nNeg=-3\r\n"
                                       "junk line\r\n[con]\r\nPort=/dev/ttyUSB0\r\nEmpty=\r\n");
    EXPECT_TRUE(ini.readBool("SET", "Run_App", false));
    EXPECT_EQ(ini.readString("set", "style", "x"), "Dark"); // section and key ignore case
    EXPECT_EQ(ini.readInteger("SET", "Size", 7), 7);          // not a number: fallback
    EXPECT_EQ(ini.readInteger("SET", "Neg", 0), -3);
    EXPECT_EQ(ini.readInteger("SET", "Missing", 42), 42);
    EXPECT_EQ(ini.readString("CON", "Port", ""), "/dev/ttyUSB0");
    EXPECT_EQ(ini.readString("CON", "Empty", "fallback"), "");
    EXPECT_TRUE(ini.readBool("SET", "Missing", true));
    EXPECT_EQ(ini.keys("SET"), (QStringList{"Run_App", "Style", "Size", "Neg"}));
}

TEST(IniFile, WritingKeepsKeyOrderAndReplacesInPlace)
{
    IniFile ini;
    ini.writeString("SET", "B", "1");
    ini.writeString("SET", "A", "2");
    ini.writeString("CON", "Port", "x");
    ini.writeString("set", "b", "3");
    ini.writeString("CON", "Name", "line\nbreak");
    EXPECT_EQ(ini.serialize(), QByteArray("[SET]\nB=3\nA=2\n\n[CON]\nPort=x\nName=line break\n"));
    const IniFile back = IniFile::parse(ini.serialize());
    EXPECT_EQ(back.readString("SET", "B", ""), "3");
    EXPECT_EQ(back.readString("CON", "Name", ""), "line break");
}

TEST(IniFile, DecodesUtf16Utf8AndLatin1)
{
    const QString russian = QString::fromUtf8("Настройки");
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("[LNG]\r\nSettings=") + russian + QStringLiteral("\r\n");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(IniFile::parse(utf16).readString("LNG", "Settings", ""), russian);
    EXPECT_EQ(IniFile::parse("\xEF\xBB\xBF[LNG]\nSettings=" + russian.toUtf8()).readString("LNG", "Settings", ""),
              russian);
    EXPECT_EQ(IniFile::parse("[LNG]\nSize=Gr\xF6\xDF" "e\n").readString("LNG", "Size", ""),
              QString::fromUtf8("Größe"));
}

TEST(IniFile, SaveIsAtomicAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("qndiag.ini");
    IniFile ini;
    ini.writeInteger("SET", "Page_Index", 3);
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(IniFile::load(path).readInteger("SET", "Page_Index", 0), 3);
    EXPECT_TRUE(IniFile::load(path).exists());
    EXPECT_FALSE(IniFile::load(dir.filePath("none.ini")).exists());
    // Only the file itself remains: the temporary file was renamed over it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"qndiag.ini"});

    QString error;
    EXPECT_FALSE(ini.save(dir.filePath("missing/folder/qndiag.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// n sections "S1".."Sn" of one key each.
QByteArray manySections(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += "[S" + QByteArray::number(i) + "]\nKey=" + QByteArray::number(i) + "\n";
    return out;
}

} // namespace

TEST(IniFile, LoadRefusesWhatIsNoRegularFileUnopenedAndStopsAtItsBound)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.ini")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    ASSERT_TRUE(writeBytes(dir.filePath("bound.ini"), "[SET]\nA=1\n" + QByteArray(90, ';')));
    ASSERT_TRUE(writeBytes(dir.filePath("over.ini"), "[SET]\nA=1\n" + QByteArray(91, ';')));
    const struct {
        const char *name;
        qint64 maxBytes;
        ReadStatus status;
    } cases[] = {
        {"missing.ini", 100, ReadStatus::Missing},
        {"fifo.ini", 100, ReadStatus::NotAFile}, // an open would wait for a writer for ever
        {"zero.ini", 100, ReadStatus::NotAFile}, // a device that never ends, through a link
        {"folder.ini", 100, ReadStatus::NotAFile},
        {"bound.ini", 100, ReadStatus::Read},
        {"over.ini", 100, ReadStatus::TooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile ini = IniFile::load(dir.filePath(c.name), c.maxBytes);
        EXPECT_EQ(ini.status(), c.status);
        EXPECT_EQ(ini.exists(), c.status == ReadStatus::Read);
        EXPECT_EQ(ini.readInteger("SET", "A", 0), c.status == ReadStatus::Read ? 1 : 0);
        // Refused is damaged; a missing file is simply not there.
        EXPECT_EQ(ini.damaged(), c.status != ReadStatus::Read && c.status != ReadStatus::Missing);
    }
    // A file whose size the system does not know is still cut at the bound.
    EXPECT_EQ(IniFile::load(QStringLiteral("/proc/self/maps"), 16).status(), ReadStatus::TooLarge);
}

TEST(IniFile, AReaderKeepsOnlyItsSectionsAndKnowsWhenNoneWasThere)
{
    const IniFile::SectionFilter onlyTag = [](const QString &name) {
        return name.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0;
    };
    const IniFile ini = IniFile::parse("[Other]\n1=9\n[Tag]\n1=4\n[More]\n2=5\n", onlyTag);
    EXPECT_EQ(ini.sections(), QStringList{"Tag"});
    EXPECT_EQ(ini.readInteger("Tag", "1", 0), 4);
    EXPECT_FALSE(ini.hasKey("Tag", "2")); // the keys of a passed-over section go with it
    EXPECT_FALSE(ini.damaged());

    const struct {
        const char *what;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"no bytes at all: an empty file", QByteArray(), false},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 17), true},
        {"only sections of another reader", "[Other]\n1=2\n", true},
        {"its section, even without keys", "[TAG]\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IniFile::parse(c.bytes, onlyTag).damaged(), c.damaged) << c.what;
}

TEST(IniFile, ASectionIsFoundWithoutLookingAtTheOthers)
{
    // The work counted, not the time: every look-up costs the same however many sections the
    // file has, so reading grows with the file and not with its square.
    for (const int n : {1000, 40000}) {
        SCOPED_TRACE(n);
        const IniFile ini = IniFile::parse(manySections(n));
        ASSERT_EQ(ini.sections().size(), n);
        EXPECT_EQ(ini.readInteger(QStringLiteral("s%1").arg(n), "key", 0), n);
        for (int i = 1; i <= n; ++i)
            (void)ini.hasSection(QStringLiteral("S%1").arg(i));
        // One while parsing and one while looking up, for each section.
        EXPECT_LE(ini.sectionComparisons(), quint64(2 * n + 1));
    }
    // Removing a section keeps every other one where it can be found.
    IniFile ini = IniFile::parse(manySections(3));
    ini.eraseSection("s2");
    EXPECT_EQ(ini.sections(), (QStringList{"S1", "S3"}));
    EXPECT_EQ(ini.readInteger("S3", "Key", 0), 3);
    ini.writeInteger("S2", "Key", 7);
    EXPECT_EQ(ini.readInteger("S2", "Key", 0), 7);
}

TEST(IniFile, KeysAreFoundAndRemovedWhateverTheSizeOfTheirSection)
{
    // A few keys are scanned, many go through an index: both ways give the same answers.
    for (const int keys : {3, 40}) {
        SCOPED_TRACE(keys);
        IniFile ini;
        for (int k = 1; k <= keys; ++k)
            ini.writeInteger("GEN_1", QStringLiteral("Obj%1_Type").arg(k), k);
        ini.writeInteger("gen_1", "OBJ2_TYPE", 99); // replaced where it stands
        EXPECT_EQ(ini.readInteger("GEN_1", "obj2_type", 0), 99);
        ini.deleteKey("GEN_1", "obj1_TYPE");
        EXPECT_FALSE(ini.hasKey("GEN_1", "Obj1_Type"));
        EXPECT_EQ(ini.keys("GEN_1").size(), keys - 1);
        EXPECT_EQ(ini.keys("GEN_1").front(), "Obj2_Type");
        for (int k = 2; k <= keys; ++k)
            EXPECT_EQ(ini.readInteger("GEN_1", QStringLiteral("OBJ%1_type").arg(k), 0), k == 2 ? 99 : k) << k;
        const IniFile back = IniFile::parse(ini.serialize());
        EXPECT_EQ(back.keys("GEN_1"), ini.keys("GEN_1"));
        EXPECT_EQ(back.readInteger("GEN_1", QStringLiteral("obj%1_TYPE").arg(keys), 0), keys);
    }
}
