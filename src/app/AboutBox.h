#pragma once
// The About box: the program's name, version and date, when connected the ECU's, and where the
// program comes from. One line per label, without word wrap.

#include <QString>
#include <vector>

namespace qn {

class Language;
class TextMeasure;
struct Config_Record;

enum class LineAlign { Leading, Centre, Trailing };

struct AboutLine {
    QString text;
    LineAlign align = LineAlign::Leading;
    bool operator==(const AboutLine &) const = default;
};

// The project's contact lines, below the version blocks: the project, the credit (its licence),
// an empty line, the project again, the address in two lines, telephone, e-mail and web.
std::vector<AboutLine> contactLines(const Language &language);

// Every line of the box: the program block (4 lines), the firmware block when connected (4), the
// contact lines.
std::vector<AboutLine> aboutLines(const Language &language, const QString &programName, bool connected,
                                  const Config_Record &config);

struct AboutSize {
    double rowHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};
// Every line is a row high; the box is as wide as its widest line plus 6 (at least 180) plus 12,
// and as high as the header and the rows plus 8.
AboutSize aboutSize(const std::vector<AboutLine> &lines, const TextMeasure &measure, int pointSize);

} // namespace qn
