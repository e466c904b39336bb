// The broker's URL, the credentials file and the CA file, as --mqtt and its companions take them.

#include "BrokerSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qn::cli;

TEST(BrokerSettings, TheUrlGivesTlsHostPortAndPrefixOrSaysWhatIsWrong)
{
    struct Case {
        const char *url;
        bool tls;
        const char *host;
        int port;
        const char *prefix;
        const char *error; // a part of the error text; nullptr for a good URL
    };
    const Case cases[] = {
        {"mqtt://broker.example/fleet", false, "broker.example", 1883, "fleet", nullptr},
        {"mqtts://broker.example/fleet", true, "broker.example", 8883, "fleet", nullptr},
        {"MQTT://10.0.0.5:1884/fleet/east/", false, "10.0.0.5", 1884, "fleet/east", nullptr},
        {"mqtt:///fleet", false, "localhost", 1883, "fleet", nullptr},
        {"mqtt://:2000", false, "localhost", 2000, "", nullptr},
        {"mqtt://broker", false, "broker", 1883, "", nullptr},
        {"mqtts://[::1]:8884/a b", true, "::1", 8884, "a b", nullptr},
        {"mqtts://[fe80::1]/x", true, "fe80::1", 8883, "x", nullptr},
        {"http://broker/fleet", false, "", 0, "", "begins with mqtt:// or mqtts://"},
        {"broker/fleet", false, "", 0, "", "begins with mqtt:// or mqtts://"},
        {"mqtt://user:secret@broker/fleet", false, "", 0, "", "--mqtt-credentials"},
        {"mqtt://user:sec/ret@broker/fleet", false, "", 0, "", "--mqtt-credentials"},
        {"mqtt://user:1234/secret@broker/fleet", false, "", 0, "", "--mqtt-credentials"},
        {"mqtt://car:12/a@b/secret@broker:1x/fleet", false, "", 0, "", "--mqtt-credentials"},
        {"mqtt://broker:0/fleet", false, "", 0, "", "1 to 65535"},
        {"mqtt://broker:65536/fleet", false, "", 0, "", "1 to 65535"},
        {"mqtt://broker:12ab/fleet", false, "", 0, "", "1 to 65535"},
        {"mqtt://broker:/fleet", false, "", 0, "", "port is missing"},
        {"mqtt://bro ker/fleet", false, "", 0, "", "no host name"},
        {"mqtt://::1/fleet", false, "", 0, "", "no host name"},
        {"mqtt://[::1/fleet", false, "", 0, "", "ends with ]"},
        {"mqtt://[broker]/fleet", false, "", 0, "", "no IPv6 address"},
        {"mqtt://broker/fleet/+/x", false, "", 0, "", "wildcards"},
        {"mqtt://broker/fleet#", false, "", 0, "", "wildcards"},
        {"mqtt://broker/fleet?x=1", false, "", 0, "", "no query"},
        {"mqtt://broker/a//b", false, "", 0, "", "empty level"},
        {"mqtt://broker//a", false, "", 0, "", "empty level"},
        {"mqtt://broker/$SYS/x", false, "", 0, "", "broker's own"},
        {"mqtt://broker/a\tb", false, "", 0, "", "control character"},
        {"mqtt://broker/a\xef\xbf\xbe", false, "", 0, "", "no topic may hold"},
    };
    for (const Case &c : cases) {
        const BrokerUrl u = parseBrokerUrl(QString::fromUtf8(c.url));
        if (c.error) {
            EXPECT_FALSE(u.ok()) << c.url;
            EXPECT_TRUE(u.error.contains(QLatin1String(c.error))) << c.url << ": " << u.error.toStdString();
            // The URL is named, but never a password put into it.
            if (!QString::fromUtf8(c.url).contains(QLatin1Char('@'))) {
                EXPECT_TRUE(u.error.startsWith(QStringLiteral("--mqtt ") + QString::fromUtf8(c.url))) << u.error.toStdString();
            }
            EXPECT_FALSE(u.error.contains(QLatin1String("secret")) || u.error.contains(QLatin1String("ret@")))
                << u.error.toStdString();
            continue;
        }
        ASSERT_TRUE(u.ok()) << c.url << ": " << u.error.toStdString();
        EXPECT_EQ(u.address.tls, c.tls) << c.url;
        EXPECT_EQ(u.address.host, QString::fromUtf8(c.host)) << c.url;
        EXPECT_EQ(u.address.port, c.port) << c.url;
        EXPECT_EQ(u.address.prefix, QString::fromUtf8(c.prefix)) << c.url;
    }
    EXPECT_EQ(parseBrokerUrl(QStringLiteral("mqtts://[::1]/x")).address.display(), QStringLiteral("mqtts://[::1]:8883"));
    EXPECT_EQ(parseBrokerUrl(QStringLiteral("mqtt://b/x")).address.display(), QStringLiteral("mqtt://b:1883"));
}

TEST(BrokerSettings, TheCredentialsFileHoldsTheUserAndThePasswordAndIsReadSafely)
{
    QTemporaryDir dir;
    const auto file = [&](const char *name, const QByteArray &bytes, QFile::Permissions mode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.setPermissions(mode);
        return path;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    struct Case {
        QByteArray bytes;
        const char *user;
        const char *password;
    };
    for (const Case &c : {Case{"car-pc\n s3cret pass \n", "car-pc", " s3cret pass "}, Case{"car-pc\r\npw\r\n", "car-pc", "pw"},
                          Case{"only-user", "only-user", ""}, Case{"u\npw\nignored\n", "u", "pw"}}) {
        const CredentialsFile read = readCredentials(file("c", c.bytes, owner));
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.credentials.user, QString::fromUtf8(c.user));
        EXPECT_EQ(read.credentials.password, QString::fromUtf8(c.password));
        EXPECT_TRUE(read.warning.isEmpty());
    }
    EXPECT_TRUE(readCredentials(file("open", "u\np\n", owner | QFile::ReadOther)).warning.contains("chmod 600"));
    EXPECT_TRUE(readCredentials(file("empty", "", owner)).error.contains("no user name"));
    EXPECT_TRUE(readCredentials(file("blank", "\npassword\n", owner)).error.contains("no user name"));
    EXPECT_TRUE(readCredentials(dir.filePath("missing")).error.contains("cannot read the credentials file"));
    // A folder or a device is never read (a device such as /dev/zero would never end).
    EXPECT_TRUE(readCredentials(dir.path()).error.contains("cannot read the credentials file"));
    EXPECT_TRUE(readCredentials(QStringLiteral("/dev/zero")).error.contains("cannot read the credentials file"));
    EXPECT_TRUE(readCredentials(file("huge", QByteArray(100000, 'x'), owner)).error.contains("cannot read"));
}

TEST(BrokerSettings, TheCaFileIsAReadablePemCertificate)
{
    QTemporaryDir dir;
    const QString pem = dir.filePath("ca.pem");
    {
        QFile f(pem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    }
    const QString der = dir.filePath("ca.der");
    {
        QFile f(der);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x30\x82\x01\x0a", 4));
    }
    EXPECT_EQ(checkCaFile(pem), QString());
    EXPECT_TRUE(checkCaFile(der).contains("no PEM certificate"));
    EXPECT_TRUE(checkCaFile(dir.filePath("missing")).contains("cannot read the CA file"));
    EXPECT_TRUE(checkCaFile(dir.path()).contains("cannot read the CA file"));
}
