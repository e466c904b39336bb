/*
 * Builds the About box's lines from translated labels and fixed program and contact constants,
 * then sizes the box from them. aboutLines puts the program block first, then the firmware block
 * when connected, then the contact lines from contactLines. aboutSize takes any such list and
 * measures it with the given font size, so its result changes with the number of lines and the
 * longest text.
 */
#include "app/AboutBox.h"

#include "app/Version.h"
#include "records/Config_Record.h"
#include "ui/Language.h"
#include "ui/SubFormShell.h"
#include "ui/TextFit.h"

#include <algorithm>
#include <cmath>

namespace qn {

std::vector<AboutLine> contactLines(const Language &language)
{
    // Every label goes through the language lookup, so the box follows the language currently
    // loaded.
    const auto t = [&](const char *key) { return language.text(QLatin1String(key)); };
    // Looked up once and used on two lines, so both show the same text.
    const QString company = t("ABT_Company");
    // Short lines, so that the box fits the smallest window even in the largest font.
    return {
        AboutLine{company, LineAlign::Trailing},
        AboutLine{t("ABT_Credit"), LineAlign::Trailing},
        AboutLine{QString(), LineAlign::Leading},
        AboutLine{company, LineAlign::Centre},
        AboutLine{QLatin1String(ContactAddress1), LineAlign::Leading},
        AboutLine{QLatin1String(ContactAddress2), LineAlign::Leading},
        AboutLine{t("ABT_Phone") + QLatin1Char(' ') + QLatin1String(ContactPhone), LineAlign::Leading},
        AboutLine{t("ABT_Mail") + QStringLiteral(": ") + QLatin1String(ContactMail), LineAlign::Leading},
        AboutLine{QLatin1String(ContactWeb), LineAlign::Leading},
    };
}

std::vector<AboutLine> aboutLines(const Language &language, const QString &programName, bool connected,
                                  const Config_Record &config)
{
    const auto t = [&](const char *key) { return language.text(QLatin1String(key)); };
    // Joins each label to its value, for example "Version : " followed by the program's version.
    const QString sep = QStringLiteral(" : ");
    std::vector<AboutLine> lines{
        {t("Software"), LineAlign::Leading},
        {t("Name") + sep + programName, LineAlign::Centre},
        {t("Version") + sep + QLatin1String(ProgramVersion), LineAlign::Centre},
        {t("Date") + sep + QLatin1String(BuildDate), LineAlign::Centre},
    };
    // The firmware block is only added when connected; its name, version and date are taken from
    // the configuration as they stand, even if empty.
    if (connected) {
        lines.push_back({t("Firmware"), LineAlign::Leading});
        lines.push_back({t("Name") + sep + config.ECU_Name, LineAlign::Centre});
        lines.push_back({t("Version") + sep + config.ECU_Version, LineAlign::Centre});
        lines.push_back({t("Date") + sep + config.ECU_Date, LineAlign::Centre});
    }
    // The contact lines are moved to the end, so they come after both version blocks.
    for (AboutLine &l : contactLines(language))
        lines.push_back(std::move(l));
    return lines;
}

AboutSize aboutSize(const std::vector<AboutLine> &lines, const TextMeasure &measure, int pointSize)
{
    AboutSize s;
    s.rowHeight = subform::rowHeight(measure, pointSize);
    // Starts from the box kind's minimum width, so a list of short lines never makes the box
    // narrower than that.
    double w = subform::minimumWidth(subform::KindABT);
    for (const AboutLine &l : lines)
        w = std::max(w, measure.width(l.text, pointSize) + 6);
    // Truncated, then 12 more: 206.4 becomes 218.
    s.clientWidth = int(std::trunc(w)) + 12;
    // With 13 lines (not connected) and a row height of 20, this is the header plus 260 plus 8,
    // truncated.
    s.clientHeight = int(std::trunc(subform::HeaderHeight + s.rowHeight * double(lines.size()) + 8));
    return s;
}

} // namespace qn
