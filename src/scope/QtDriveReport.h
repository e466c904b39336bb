#pragma once
// The drive report on a page: the file's identity, a table of every channel's minimum, mean and
// maximum with their times, and the chosen channels drawn by the oscilloscope's own drawing with
// their scales, a time axis and their names in their colours. The same painting makes the PDF
// page (Qt's own PDF writer, A4) and the PNG picture.

#include "scope/DriveReport.h"

#include <QRectF>
#include <QString>

class QIODevice;
class QPainter;

namespace qn {

class Language;
struct ColourTables;

class QtDriveReport {
public:
    // Names and units in lang (the monitor's are English); colours of the traces and scales.
    static void paint(QPainter &painter, const QRectF &page, const DriveReport &report, const ColourTables &colours,
                      Language &lang);
    // One A4 page. False with error set when the device cannot be written.
    static bool writePdf(QIODevice &out, const DriveReport &report, const ColourTables &colours, Language &lang,
                         QString *error = nullptr);
    // The page as a PNG picture of 1240 x 1754 pixels (A4 at 150 dots per inch).
    static bool writePng(QIODevice &out, const DriveReport &report, const ColourTables &colours, Language &lang,
                         QString *error = nullptr);
};

} // namespace qn
