#pragma once
// The font sizes of the dashboard's texts and captions in their boxes, in the settings' font: a
// value keeps one size while it changes, a status text in a value's place has its own rule, a name
// fills its box and gives way to its short form where it would be too small to read.

#include "ui/QtTextMeasure.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <memory>

namespace qn {

class LiveTable;
struct DashElement;
struct STS_Record;

class QtElementFonts final {
public:
    QtElementFonts(const LiveTable &live, const STS_Record &sts);
    ~QtElementFonts();

    // Measures anew in the settings' family and style (after a font change).
    void reset();
    bool ready() const { return bool(m_measure); }
    const TextMeasure &measure() const { return *m_measure; }
    QFont font(int pointSize) const { return m_measure->font(pointSize); }

    // A value-like text: the largest size at which every text it may show fits (the widest value
    // of its parameter, the text shown now).
    int valueSize(const DashElement &e, const QString &shown, double W, double H, bool wrap) const;
    // A status text shown in a value's place (the gas level's own rule).
    int statusSize(const QString &text, double W, double H, bool wrap) const;
    // A name in its box, starting from start; brief is its short form ("" when it has none).
    struct NameFit {
        int size = 0;
        bool brief = false; // the short form is shown
    };
    NameFit nameSize(const QString &full, const QString &brief, QSizeF box, int start, bool wrap) const;
    // A button's caption.
    int captionSize(const QString &caption, double W, double H) const;

private:
    const LiveTable &m_live;
    const STS_Record &m_sts;
    std::unique_ptr<QtTextMeasure> m_measure;
};

} // namespace qn
