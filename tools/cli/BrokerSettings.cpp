/*
 * Turns the --mqtt broker URL and the files named beside it into checked settings for the
 * command-line tool, or into a single message. parseBrokerUrl splits the URL into scheme, host,
 * port and topic prefix. It refuses anything doubtful through refuse, which masks any user name or
 * password before echoing the URL. readCredentials and checkCaFile read their files through
 * readWholeFile with a size cap and report problems as text. An empty error means the file passed.
 */
#include "BrokerSettings.h"

#include "platform/OutsideFile.h"

#include <QFile>
#include <algorithm>
#include <mosquitto.h>
#include <sys/stat.h>

namespace qn::cli {

namespace {

// A credentials or CA file is a few lines or a few certificates; nothing real comes near this.
constexpr qint64 MaxCredentialsBytes = 64 * 1024;
constexpr qint64 MaxCaBytes = 4 * 1024 * 1024;

// Only the characters are checked, not their order or label lengths.
bool hostChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char('_');
}

// Hex digits and colons, plus dots for an IPv4 tail inside an IPv6 address.
bool ipv6Char(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(':') || c == QLatin1Char('.');
}

// The URL as an error names it: a user name and password put into it are never repeated (stderr of
// a service goes to the journal, which keeps them).
QString shownUrl(const QString &url)
{
    // A password may hold "/" itself: everything up to the last "@" is masked.
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'));
    if (at < start)
        return url;
    return url.left(start) + QStringLiteral("***") + url.mid(at);
}

BrokerUrl refuse(const QString &url, const QString &why)
{
    return {{}, QStringLiteral("--mqtt %1: %2").arg(shownUrl(url), why)};
}

} // namespace

QString BrokerAddress::display() const
{
    const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("%1://%2:%3").arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), h).arg(port);
}

BrokerUrl parseBrokerUrl(const QString &url)
{
    BrokerAddress a;
    QString rest;
    if (url.startsWith(QLatin1String("mqtt://"), Qt::CaseInsensitive)) {
        rest = url.mid(7);
    } else if (url.startsWith(QLatin1String("mqtts://"), Qt::CaseInsensitive)) {
        a.tls = true;
        rest = url.mid(8);
    } else {
        return refuse(url, QStringLiteral("the URL begins with mqtt:// or mqtts://"));
    }
    // The authority ends at the first '/', and the rest of the text is the topic prefix.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    QString path = slash < 0 ? QString() : rest.mid(slash + 1);
    // Anywhere: a password with a "/" in it would otherwise pass as a host, a port and a prefix.
    if (rest.contains(QLatin1Char('@')))
        return refuse(url, QStringLiteral("a user name or password does not go in the URL, where every user's ps "
                                          "shows it; put them in a file for --mqtt-credentials"));

    QString portText;
    // For [::1]:8884, the host is ::1 and after is :8884. The host must contain a colon, and a
    // colon with nothing after it is refused.
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(url, QStringLiteral("an IPv6 address ends with ]"));
        a.host = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return refuse(url, QStringLiteral("only a port (:N) may follow the IPv6 address"));
        portText = after.mid(1);
        if (a.host.isEmpty() || !std::all_of(a.host.begin(), a.host.end(), ipv6Char) ||
            !a.host.contains(QLatin1Char(':')))
            return refuse(url, QStringLiteral("\"%1\" is no IPv6 address").arg(a.host));
        if (!after.isEmpty() && portText.isEmpty())
            return refuse(url, QStringLiteral("the port is missing after the colon"));
    } else {
        // Without brackets, a second colon cannot be told apart from the port separator.
        if (authority.count(QLatin1Char(':')) > 1)
            return refuse(url, QStringLiteral("\"%1\" is no host name (an IPv6 address goes in brackets)").arg(authority));
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        a.host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0) {
            portText = authority.mid(colon + 1);
            if (portText.isEmpty())
                return refuse(url, QStringLiteral("the port is missing after the colon"));
        }
        if (!std::all_of(a.host.begin(), a.host.end(), hostChar))
            return refuse(url, QStringLiteral("\"%1\" is no host name (an IPv6 address goes in brackets)").arg(a.host));
        if (a.host.isEmpty())
            a.host = QStringLiteral("localhost");
    }
    a.port = a.tls ? 8883 : 1883;
    if (!portText.isEmpty()) {
        // Only digits reach toInt, so signs and blanks are refused. ok catches values too large
        // for an int, and the range check refuses 0.
        bool ok = std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); });
        const int port = ok ? portText.toInt(&ok) : 0;
        if (!ok || port < 1 || port > 65535)
            return refuse(url, QStringLiteral("the port is a number from 1 to 65535"));
        a.port = port;
    }

    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (QChar c : path) {
        if (c == QLatin1Char('+') || c == QLatin1Char('#'))
            return refuse(url, QStringLiteral("+ and # are a subscriber's wildcards, never part of a topic"));
        if (c == QLatin1Char('?'))
            return refuse(url, QStringLiteral("the URL takes no query (?...)"));
        if (c.category() == QChar::Other_Control || c.isNull())
            return refuse(url, QStringLiteral("the topic prefix holds a control character"));
    }
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("//")))
        return refuse(url, QStringLiteral("the topic prefix has an empty level (//)"));
    if (path.startsWith(QLatin1Char('$')))
        return refuse(url, QStringLiteral("topics beginning with $ are the broker's own"));
    // The 1024-byte limit applies to the UTF-8 form, so multibyte characters reach it sooner.
    const QByteArray bytes = path.toUtf8();
    if (bytes.size() > 1024)
        return refuse(url, QStringLiteral("the topic prefix is longer than 1024 bytes"));
    if (mosquitto_validate_utf8(bytes.constData(), int(bytes.size())) != MOSQ_ERR_SUCCESS)
        return refuse(url, QStringLiteral("the topic prefix holds a character no topic may hold"));
    a.prefix = path;
    return {a, {}};
}

CredentialsFile readCredentials(const QString &path)
{
    CredentialsFile out;
    QByteArray bytes;
    QString error;
    if (readWholeFile(path, MaxCredentialsBytes, bytes, &error) != ReadStatus::Read) {
        out.error = QStringLiteral("cannot read the credentials file %1: %2").arg(path, error);
        return out;
    }
    // A trailing '\r' is removed so CRLF files read the same. A missing second line gives an empty
    // password through value().
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    out.credentials.user = QString::fromUtf8(lines.value(0));
    out.credentials.password = QString::fromUtf8(lines.value(1));
    if (out.credentials.user.isEmpty()) {
        out.error = QStringLiteral("the credentials file %1 holds no user name on its first line").arg(path);
        return out;
    }
    // This check comes after the user-name check, so a binary file whose first line is empty gets
    // the user-name message.
    if (bytes.contains('\0')) {
        out.error = QStringLiteral("the credentials file %1 is no text file").arg(path);
        return out;
    }
    struct stat st {};
    // An open group or other permission bit only adds a warning, and the credentials are still
    // returned. If stat fails, no warning is given.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        out.warning = QStringLiteral("other users can read the credentials file %1 (chmod 600 it)").arg(path);
    return out;
}

QString checkCaFile(const QString &path)
{
    QByteArray bytes;
    QString error;
    if (readWholeFile(path, MaxCaBytes, bytes, &error) != ReadStatus::Read)
        return QStringLiteral("cannot read the CA file %1: %2").arg(path, error);
    // Only the PEM marker is looked for. The certificates themselves are not parsed here.
    if (!bytes.contains("-----BEGIN CERTIFICATE-----"))
        return QStringLiteral("the CA file %1 holds no PEM certificate").arg(path);
    return {};
}

} // namespace qn::cli
