// Style files come from users: any bytes must be read without crashing, and a sheet that passes
// the checks must have its braces, comments and quotes closed.
#include "platform/IniFile.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"
#include "ui/StyleSheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = qn::decodeText(bytes);
    // A text that passes the check is rescanned here by an independent scanner, which must agree
    // that it is closed.
    const qn::StyleProblem problem = qn::checkStyleSheetText(text);
    if (problem == qn::StyleProblem::None) {
        // Outside comments and quotes, every "{" is closed.
        int depth = 0;
        bool comment = false;
        QChar quote;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (comment) {
                if (c == u'*' && i + 1 < text.size() && text[i + 1] == u'/') {
                    comment = false;
                    ++i;
                }
            } else if (!quote.isNull()) {
                // The backslash skips the next character, so an escaped quote does not end the
                // string.
                if (c == u'\\')
                    ++i;
                else if (c == quote)
                    quote = QChar();
            } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
                comment = true;
                ++i;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}' && --depth < 0) {
                __builtin_trap();
            }
        }
        // An open brace, comment or quote at the end of the text means the check let it through.
        if (depth != 0 || comment || !quote.isNull())
            __builtin_trap();
    }

    // The same bytes as a style file.
    static QTemporaryDir dir;
    qn::Paths paths;
    paths.stylesFolder = dir.path();
    QFile f(dir.filePath(QStringLiteral("Fuzz.style")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
        f.close();
        const qn::StyleFile file = qn::readStyleFile(paths, QStringLiteral("Fuzz"));
        // The file must be usable exactly when the text had no problem and the byte count is
        // within kMaxStyleBytes; for example, clean text one byte over the limit must be refused.
        if (file.usable() != (problem == qn::StyleProblem::None && size <= size_t(qn::kMaxStyleBytes)))
            __builtin_trap();
        // Made once on the first run and kept for every later one, together with the English
        // language below.
        static qn::STS_Record sts = [] {
            qn::STS_Record s;
            s.Run_App = true;
            return s;
        }();
        // The folder path is empty and the language is "en".
        static const qn::Language english(sts, QString(), QStringLiteral("en"));
        (void)qn::styleFallbackMessage(file, english);
    }
    return 0;
}
