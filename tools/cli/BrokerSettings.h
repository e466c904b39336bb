#pragma once
// Where qndiag-cli publishes its telemetry: the broker's URL, the file that holds the user name and
// password, and the CA that vouches for a TLS broker. Everything here is checked before the port
// is opened, so that a typo ends the run at once with one line instead of an endless retry.

#include <QString>

namespace qn::cli {

// mqtt://[host][:port]/PREFIX or mqtts://... (TLS). The host defaults to localhost, the port to
// 1883 (mqtt) or 8883 (mqtts); an IPv6 address goes in brackets. PREFIX is the topic in front of
// the car's topics: empty, or topic levels without wildcards ("+", "#").
struct BrokerAddress {
    bool tls = false;
    QString host;
    int port = 0;
    QString prefix; // without a leading or trailing "/"
    // The URL as the stderr lines name the broker: scheme, host and port, without the prefix.
    QString display() const;
};

struct BrokerUrl {
    BrokerAddress address;
    QString error; // why the URL is refused; empty when it is good
    bool ok() const { return error.isEmpty(); }
};
BrokerUrl parseBrokerUrl(const QString &url);

// The credentials file: the user name on its first line, the password on its second (the rest of
// the line, blanks included; no second line for none). It stays off the command line, where any
// user's ps would show it.
struct Credentials {
    QString user;
    QString password;
};
struct CredentialsFile {
    Credentials credentials;
    QString error;   // why the file cannot be used; empty when it can
    QString warning; // a usable file that other users can read
    bool ok() const { return error.isEmpty(); }
};
CredentialsFile readCredentials(const QString &path);

// The CA file of a TLS broker: a readable regular file holding a PEM certificate. Empty when it
// is one, else why not.
QString checkCaFile(const QString &path);

} // namespace qn::cli
