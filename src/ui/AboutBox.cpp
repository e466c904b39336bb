/*
 * Builds the lines of the about box: the software section, then the firmware section only while
 * connected, then fixed version and contact lines. It sizes the box from the widest line and the
 * number of rows.
 */
#include "ui/AboutBox.h"

#include "app/Version.h"
#include "config/Config_Record.h"
#include "ui/Language.h"
#include "ui/SubFormShell.h"
#include "ui/TextFit.h"

#include <algorithm>
#include <cmath>

namespace qn {

std::vector<AboutLine> contactLines()
{
    // The empty first line leaves a blank row before the version line.
    return {
        AboutLine{QString(), LineAlign::Leading},
        AboutLine{QStringLiteral("QN Diag %1 (%2)").arg(QLatin1String(ProgramVersion), QLatin1String(BuildDate)),
                  LineAlign::Centre},
        // Two lines each, so that the box fits the window even in the largest font.
        AboutLine{QStringLiteral("Licence: GNU General Public License"), LineAlign::Leading},
        AboutLine{QStringLiteral("version 3 or later"), LineAlign::Leading},
        AboutLine{QStringLiteral("Report problems to:"), LineAlign::Leading},
        AboutLine{QStringLiteral("qndiag@example.org"), LineAlign::Leading},
    };
}

std::vector<AboutLine> aboutLines(const Language &language, const QString &programName, bool connected,
                                  const Config_Record &config)
{
    const auto t = [&](const char *key) { return language.text(QLatin1String(key)); };
    const QString sep = QStringLiteral(" : ");
    std::vector<AboutLine> lines{
        {t("Software"), LineAlign::Leading},
        {t("Name") + sep + programName, LineAlign::Centre},
        {t("Version") + sep + QLatin1String(ProgramVersion), LineAlign::Centre},
        {t("Date") + sep + QLatin1String(BuildDate), LineAlign::Centre},
    };
    // The firmware name, version and date from the configuration record appear only while
    // connected.
    if (connected) {
        lines.push_back({t("Firmware"), LineAlign::Leading});
        lines.push_back({t("Name") + sep + config.ECU_Name, LineAlign::Centre});
        lines.push_back({t("Version") + sep + config.ECU_Version, LineAlign::Centre});
        lines.push_back({t("Date") + sep + config.ECU_Date, LineAlign::Centre});
    }
    for (AboutLine &l : contactLines())
        lines.push_back(std::move(l));
    return lines;
}

AboutSize aboutSize(const std::vector<AboutLine> &lines, const TextMeasure &measure, int pointSize)
{
    AboutSize s;
    s.rowHeight = subform::rowHeight(measure, pointSize);
    double w = subform::minimumWidth(subform::KindABT);
    // Each line needs 6 pixels beyond its text, and the box is never narrower than the minimum for
    // its form kind.
    for (const AboutLine &l : lines)
        w = std::max(w, measure.width(l.text, pointSize) + 6);
    // 12 more on top: a widest text of 200 gives 206, then 218, when that exceeds the minimum.
    s.clientWidth = int(std::trunc(w)) + 12;
    // The height is the header, one row per line and 8 more; 10 lines of 20 give the header plus
    // 208.
    s.clientHeight = int(std::trunc(subform::HeaderHeight + s.rowHeight * double(lines.size()) + 8));
    return s;
}

} // namespace qn
