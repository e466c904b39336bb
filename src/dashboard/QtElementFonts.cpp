#include "dashboard/QtElementFonts.h"

#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QStringList>

#include <algorithm>

namespace qn {

namespace {
// Sample text of a value-like text without a parameter of its own.
const QString ValueSample = QStringLiteral("00000");
} // namespace

QtElementFonts::QtElementFonts(const LiveTable &live, const STS_Record &sts) : m_live(live), m_sts(sts) {}

QtElementFonts::~QtElementFonts() = default;

void QtElementFonts::reset() { m_measure = std::make_unique<QtTextMeasure>(m_sts.FNT_Family, m_sts.FNT_Style); }

QtElementFonts::NameFit QtElementFonts::nameSize(const QString &full, const QString &brief, QSizeF box, int start,
                                             bool wrap) const
{
    // Capitals of about six pixels on a desktop screen: below that a name cannot be read at a
    // glance, and its short form at a larger size says more.
    constexpr int ReadableNameSize = 7;
    int size = textFit(full, box.width(), box.height(), start, *m_measure, wrap);
    // The text fit stops growing where two sizes wrap to the same height, which can leave a
    // wrapped name far smaller than its box allows: a small one is grown as far as it fits.
    if (size < ReadableNameSize)
        size = std::max(size, labelFit(full, box.width(), box.height(), start, *m_measure, wrap));
    if (size < ReadableNameSize && !brief.isEmpty()) {
        const int briefSize = textFit(brief, box.width(), box.height(), start, *m_measure, wrap);
        if (briefSize > size)
            return {briefSize, true};
    }
    return {size, false};
}

int QtElementFonts::statusSize(const QString &text, double W, double H, bool wrap) const
{
    // The gas level's own rule: four points above the box fit, as long as that still fits.
    const int fitted = boxFit(text, W, H, m_sts.FNT_Size, *m_measure);
    int size = fitted + 4;
    while (size > fitted && !fitsTightly(text, W, H, size, *m_measure, wrap))
        --size;
    return size;
}

int QtElementFonts::valueSize(const DashElement &e, const QString &shown, double W, double H, bool wrap) const
{
    // A status text in the value's place (the software level sensor's states) wraps: it keeps the
    // size its own rule gives it through every refit.
    if (wrap && !shown.isEmpty())
        return statusSize(shown, W, H, true);
    QStringList samples;
    if (LiveTable::inRange(e.objectKind)) {
        const LiveEntry &p = m_live[e.objectKind];
        samples << formatValue(p.maximum, 1, p.decimals);
        if (canBeNegative(e.objectKind))
            samples << formatValue(-p.maximum, 1, p.decimals);
    } else {
        samples << ValueSample;
    }
    if (!shown.isEmpty())
        samples << shown;
    int size = m_sts.FNT_Size;
    bool first = true;
    for (const QString &sample : samples) {
        const int s = boxFit(sample, W, H, m_sts.FNT_Size, *m_measure);
        size = first ? s : std::min(size, s);
        first = false;
    }
    return size;
}

int QtElementFonts::captionSize(const QString &caption, double W, double H) const
{
    return captionFit(caption, W, H, m_sts.FNT_Size, *m_measure);
}

} // namespace qn
