/*
 * Draws a drive report onto one page with a QPainter and writes it as a PDF or a PNG. paint lays
 * the page out from top to bottom with one running y position: title and file path, an identity
 * block in two columns, a table of every channel's statistics, then the traces with their scales,
 * time axis and legend. Every size derives from the page's width and height, so the same layout
 * fits the PDF page and the PNG. writePdf and writePng only set up the target and hand its page
 * rectangle to paint.
 */
#include "scope/QtDriveReport.h"

#include "records/LiveValues.h"
#include "records/ScaleGroups.h"
#include "scope/QtTraceDrawing.h"
#include "ui/Language.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// The diagram's ground, as the dashboard shows it.
const QColor DiagramGround(0x20, 0x20, 0x20);
const QColor Ink(0x10, 0x10, 0x10);
const QColor Rule(0xB0, 0xB0, 0xB0);
constexpr int PngWidth = 1240, PngHeight = 1754; // A4 at 150 dpi

// Pixel size is truncated to whole pixels and never below 1, so very small pages still get a
// usable font.
QFont fontOf(double pixels, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, int(pixels)));
    f.setBold(bold);
    return f;
}

QString periodText(const TraceFormat &f)
{
    return QStringLiteral("%1 ms").arg(f.period);
}

// Milliseconds as seconds with three decimals, e.g. 12345 gives "12.345 s".
QString secondsText(int64_t ms) { return QString::number(double(ms) / 1000.0, 'f', 3) + QStringLiteral(" s"); }

} // namespace

void QtDriveReport::paint(QPainter &p, const QRectF &page, const DriveReport &r, const ColourTables &colours,
                          Language &lang)
{
    Language::Session session(lang);
    const double W = page.width(), H = page.height();
    // Margin is 6% of the width and the body text 1.25% of the height; on the 1240 by 1754 PNG
    // that is about 74 and 22 pixels.
    const double margin = W * 0.06;
    const double line = H * 0.0125; // text size of the body
    QRectF area = page.adjusted(margin, margin, -margin, -margin);
    double y = area.top();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Ink);

    // Title and file.
    p.setFont(fontOf(line * 1.9, true));
    p.drawText(QRectF(area.left(), y, area.width(), line * 2.6), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Drive report"));
    y += line * 2.8;
    p.setFont(fontOf(line));
    const QFontMetricsF fm(p.font());
    // Long paths lose their middle, so that both the drive and the file name stay readable.
    p.drawText(QRectF(area.left(), y, area.width(), line * 1.5), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(QFileInfo(r.path).absoluteFilePath(), Qt::ElideMiddle, area.width()));
    y += line * 2;

    // Identity, two columns of label and value.
    const TraceStatistics &s = r.statistics;
    const QString none = QStringLiteral("-");
    const auto orNone = [&](const QString &t) { return t.isEmpty() ? none : t; };
    // Empty identity texts show as "-" so that no value cell is left blank.
    std::vector<std::pair<QString, QString>> identity = {
        {QStringLiteral("ECU"), orNone(r.ecuName)},
        {QStringLiteral("Version"), orNone(r.ecuVersion)},
        {QStringLiteral("ECU date"), orNone(r.ecuDate)},
        {QStringLiteral("Car"), orNone(r.car)},
        {QStringLiteral("Started"), r.started.isValid() ? r.started.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : none},
        {QStringLiteral("Period"), periodText(r.format) + (r.format.legacy ? QStringLiteral(" (legacy file)") : QString())},
        {QStringLiteral("Range"), elapsedText(s.startMs) + QStringLiteral(" - ") + elapsedText(s.startMs + s.durationMs)},
        {QStringLiteral("Duration"), secondsText(s.durationMs) + QStringLiteral(", %1 records").arg(s.records)},
    };
    // The Drives row appears only when more than one file is involved, making the list 9 entries
    // instead of 8.
    if (r.files > 1) // a vehicle's log: the drives in the range of those its index lists
        identity.push_back({QStringLiteral("Drives"), QStringLiteral("%1 of %2").arg(r.pieces.size()).arg(r.files)});
    const double colW = area.width() / 2, labelW = colW * 0.3;
    for (size_t i = 0; i < identity.size(); ++i) {
        // Entry i goes to column i % 2 and row i / 2, so entries fill left then right, row by row.
        const double x = area.left() + (i % 2) * colW;
        const double yy = y + double(i / 2) * line * 1.6;
        p.setFont(fontOf(line, true));
        p.drawText(QRectF(x, yy, labelW, line * 1.5), Qt::AlignLeft | Qt::AlignVCenter, identity[i].first);
        p.setFont(fontOf(line));
        p.drawText(QRectF(x + labelW, yy, colW - labelW, line * 1.5), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(identity[i].second, Qt::ElideRight, colW - labelW - line));
    }
    // Rows are rounded up: 9 entries take (9 + 1) / 2 = 5 rows, plus one line of space.
    y += double((identity.size() + 1) / 2) * line * 1.6 + line;

    // The table of every channel.
    const QStringList heads = {QStringLiteral("#"),       QStringLiteral("Value"),   QStringLiteral("Unit"),
                               QStringLiteral("Minimum"), QStringLiteral("Mean"),    QStringLiteral("Maximum"),
                               QStringLiteral("At minimum"), QStringLiteral("At maximum")};
    // Column widths as shares of the text area, in the order of heads; they add up to exactly 1.
    const double share[] = {0.04, 0.18, 0.1, 0.12, 0.12, 0.12, 0.16, 0.16};
    const double rowH = line * 1.45;
    const auto row = [&](double yy, const QStringList &cells, bool bold) {
        double x = area.left();
        p.setFont(fontOf(line * 0.95, bold));
        for (int i = 0; i < cells.size(); ++i) {
            const double w = area.width() * share[i];
            // Name and unit are left aligned; the number, values and times are right aligned so
            // their digits line up.
            const Qt::Alignment a = (i == 1 || i == 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            p.drawText(QRectF(x + line * 0.3, yy, w - line * 0.6, rowH), a,
                       QFontMetricsF(p.font()).elidedText(cells[i], Qt::ElideRight, w - line * 0.6));
            x += w;
        }
    };
    row(y, heads, true);
    y += rowH;
    p.setPen(QPen(Rule, std::max(1.0, line * 0.08)));
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.setPen(Ink);
    for (const ChannelStatistics &c : s.channels) {
        // Every channel of the statistics gets a row, but only channels that are also drawn get
        // the colour mark.
        const bool drawn = std::find(r.channels.begin(), r.channels.end(), c.channel) != r.channels.end();
        if (drawn) {
            // The channel's trace colour marks it in the table as in the legend.
            p.fillRect(QRectF(area.left(), y + rowH * 0.2, line * 0.35, rowH * 0.6),
                       QColor::fromRgba(colours.trace[size_t(std::clamp(c.channel, 0, 24))] | 0xFF000000u));
        }
        row(y, {QString::number(c.channel), shortName(c.parameter, lang), unitText(c.parameter, lang, false),
                c.minimumText(), c.meanText(), c.maximumText(), elapsedText(c.minimumMs), elapsedText(c.maximumMs)},
            false);
        y += rowH;
    }
    y += line;

    // The traces: scales of the drawn groups at the left, the diagram, the time axis, the names.
    std::vector<int> groups;
    // Scale groups in the order their first channel appears, each once; channels without a valid
    // group add none.
    for (int c : r.channels) {
        const int g = scaleGroupOfParameter(r.format.parameterOf(c));
        if (validScaleGroup(g) && std::find(groups.begin(), groups.end(), g) == groups.end())
            groups.push_back(g);
    }
    // One legend row plus one more for each whole six channels, e.g. 7 channels give 1 + 7 / 6 = 2
    // rows.
    const double legendH = line * 1.6 * double(1 + r.channels.size() / 6);
    const double axisH = line * 1.8;
    const double diagramH = area.bottom() - y - axisH - legendH;
    // When the table leaves no more than four lines of height, the whole traces part is left out.
    if (diagramH > line * 4) {
        // At most four scales fit at the left; the diagram starts after those shown.
        const int shownScales = int(std::min<size_t>(groups.size(), 4));
        const double scaleW = area.width() * 0.07;
        const QRectF diagram(area.left() + shownScales * scaleW, y, area.width() - shownScales * scaleW, diagramH);
        p.fillRect(QRectF(area.left(), y, area.width(), diagramH), DiagramGround);
        const QtTextMeasure measure(QStringLiteral("DejaVu Sans"), 0);
        for (int i = 0; i < shownScales; ++i) {
            const QSize size{int(scaleW), int(diagramH)};
            const int g = groups[size_t(i)];
            p.drawImage(QRectF(area.left() + i * scaleW, y, scaleW, diagramH),
                        QtTraceDrawing::scale(size, g, r.pieces.empty() ? 0 : r.pieces.front().trace.range(g),
                                              colours.scale[size_t(g)], measure, 9));
        }
        // The grid once, then each file's piece at its place on the time axis: a pause between two
        // drives stays empty, no line joins them.
        QtTraceDrawing::DiagramLook look;
        look.meter = false;
        look.grid = true;
        OSC_Record grid = OSC_Record::defaults();
        grid.Seek = 0;
        p.drawImage(diagram, QtTraceDrawing::diagram(diagram.size().toSize(), grid, r.format, look, colours));
        look.grid = false;
        // Maps a time to x across the whole range; with start 1000 and duration 4000, 3000 lands
        // halfway. A zero duration puts everything at the left edge.
        const auto xOf = [&](int64_t ms) {
            return s.durationMs > 0 ? diagram.left() + diagram.width() * double(ms - s.startMs) / double(s.durationMs)
                                    : diagram.left();
        };
        for (const TracePiece &piece : r.pieces) {
            // Whole pixels, so that the picture is not scaled; a single file fills the diagram.
            const double left = std::round(xOf(piece.startMs));
            // With a zero duration the piece stretches to the diagram's right edge instead.
            const double right = s.durationMs > 0 ? std::round(xOf(piece.endMs)) : std::round(diagram.right());
            // Width is kept at least one pixel, so a very short piece still draws.
            const QRectF at(left, diagram.top(), std::max(1.0, right - left), diagram.height());
            p.drawImage(at.topLeft(), QtTraceDrawing::diagram(at.size().toSize(), piece.trace, piece.trace.file, look,
                                                              colours));
        }
        y += diagramH;
        // Time axis: five marks from the range's start to its end.
        p.setPen(Ink);
        p.setFont(fontOf(line * 0.9));
        // Marks at 0, 1/4, 1/2, 3/4 and the full range, five in all.
        for (int i = 0; i <= 4; ++i) {
            const double x = diagram.left() + diagram.width() * i / 4;
            p.drawLine(QPointF(x, y), QPointF(x, y + line * 0.4));
            const QString t = elapsedText(s.startMs + s.durationMs * i / 4);
            const double tw = QFontMetricsF(p.font()).horizontalAdvance(t);
            // Labels are shifted back inside the text area, so the first and last marks are not
            // cut at the page edge.
            const double left = std::clamp(x - tw / 2, area.left(), area.right() - tw);
            p.drawText(QRectF(left, y + line * 0.4, tw + 1, axisH - line * 0.4), Qt::AlignLeft | Qt::AlignVCenter, t);
        }
        y += axisH;
        // Names in their trace colours, on the diagram's ground so that light colours read.
        p.fillRect(QRectF(area.left(), y, area.width(), legendH), DiagramGround);
        p.setFont(fontOf(line, true));
        double x = area.left() + line * 0.5, yy = y + line * 0.2;
        for (int c : r.channels) {
            const QString name = shortName(r.format.parameterOf(c), lang);
            const double w = QFontMetricsF(p.font()).horizontalAdvance(name) + line * 1.5;
            // A name that would pass the right edge starts a new legend row.
            if (x + w > area.right()) {
                x = area.left() + line * 0.5;
                yy += line * 1.6;
            }
            p.setPen(QColor::fromRgba(colours.trace[size_t(c)] | 0xFF000000u));
            p.drawText(QRectF(x, yy, w, line * 1.4), Qt::AlignLeft | Qt::AlignVCenter, name);
            x += w;
        }
    }
    p.restore();
}

// Zero margins at 150 dpi make the painted page the whole A4 sheet, matching the PNG's size.
bool QtDriveReport::writePdf(QIODevice &out, const DriveReport &report, const ColourTables &colours, Language &lang,
                             QString *error)
{
    QPdfWriter pdf(&out);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(150);
    pdf.setTitle(QStringLiteral("Drive report: ") + QFileInfo(report.path).fileName());
    pdf.setCreator(QStringLiteral("qndiag-cli"));
    QPainter p;
    // When the painter cannot start on the writer, the device's error text is the reason given.
    if (!p.begin(&pdf)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    paint(p, QRectF(0, 0, pdf.width(), pdf.height()), report, colours, lang);
    // Success is whatever ending the painter reports, which finishes the PDF.
    return p.end();
}

bool QtDriveReport::writePng(QIODevice &out, const DriveReport &report, const ColourTables &colours, Language &lang,
                             QString *error)
{
    // The page starts white, as paint draws only ink, rules and the dark diagram grounds.
    QImage page(PngWidth, PngHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished with the image before the image
        // is saved.
        QPainter p(&page);
        paint(p, QRectF(0, 0, PngWidth, PngHeight), report, colours, lang);
    }
    if (!page.save(&out, "PNG")) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace qn
