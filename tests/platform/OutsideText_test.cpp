// Text from a car or a file printed on a terminal: control characters become escapes, every
// printable character stays.

#include "platform/OutsideText.h"

#include <gtest/gtest.h>

using namespace qn;

TEST(OutsideText, ControlCharactersAreEscapedPrintableTextStays)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("QN 2026"), QStringLiteral("QN 2026")},
        {QStringLiteral("АБ 123 В"), QStringLiteral("АБ 123 В")}, // a Cyrillic car number
        {QStringLiteral("Ölwanne µ"), QStringLiteral("Ölwanne µ")},
        {QStringLiteral("\x1b[31mRED"), QStringLiteral("\\x1b[31mRED")},
        {QStringLiteral("a\nconnected name=x"), QStringLiteral("a\\x0aconnected name=x")},
        {QStringLiteral("\r\t\x7f"), QStringLiteral("\\x0d\\x09\\x7f")},
        {QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("\\x9b2J")}, // the one-byte CSI
        {QString(QChar(0)), QStringLiteral("\\x00")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escapeControls(c.text), c.shown) << c.text.toStdString();
}
