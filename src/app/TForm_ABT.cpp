/*
 * Shows the About box, one plain-text label per line, from lines fetched anew at each showing.
 * setTexts fetches the lines, fits the label count to them, aligns and fills the labels, and keeps
 * the lines in m_shown. sizeForm measures m_shown, so it has something to size only after
 * setTexts. closeForm drops labels and lines so the next showing starts empty.
 */
#include "app/TForm_ABT.h"

#include <QLabel>

#include <cmath>

namespace qn {

TForm_ABT::TForm_ABT(QWidget *mainWindow, const STS_Record &settings,
                     std::function<std::vector<AboutLine>()> lines, std::function<QString()> header)
    : TForm_Shell(subform::KindABT, mainWindow, settings), m_lines(std::move(lines)), m_header(std::move(header))
{
    setObjectName(QStringLiteral("TForm_ABT"));
}

void TForm_ABT::setTexts()
{
    setHeader(m_header ? m_header() : QString());
    std::vector<AboutLine> lines = m_lines ? m_lines() : std::vector<AboutLine>{};
    // Labels are rebuilt only when the number of lines changes. With the same count the existing
    // labels are reused and only get new text and alignment.
    if (lines.size() != m_labels.size()) {
        clearList();
        m_labels.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            auto *l = new QLabel;
            l->setObjectName(QStringLiteral("Line"));
            l->setTextFormat(Qt::PlainText); // the ECU's name and version come from the device
            l->setWordWrap(false);
            appendToList(l);
            m_labels.push_back(l);
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // Centre maps to horizontal centre and Trailing to right; any other alignment falls back
        // to left.
        const Qt::Alignment h = lines[i].align == LineAlign::Centre     ? Qt::AlignHCenter
                                : lines[i].align == LineAlign::Trailing ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        m_labels[i]->setAlignment(h | Qt::AlignVCenter);
        m_labels[i]->setText(lines[i].text);
    }
    m_shown = std::move(lines);
    applyFont();
}

void TForm_ABT::applyFont()
{
    TForm_Shell::applyFont();
    for (QLabel *l : m_labels)
        applyFontTo(l);
}

void TForm_ABT::sizeForm()
{
    const QtTextMeasure m = measure();
    const AboutSize size = aboutSize(m_shown, m, fontSize());
    // The measured row height is rounded to the nearest pixel, halves away from zero: 22.5 gives
    // 23, 22.4 gives 22.
    const int rowHeight = int(std::lround(size.rowHeight));
    for (QLabel *l : m_labels)
        l->setFixedHeight(rowHeight);
    resize(size.clientWidth, size.clientHeight);
    place();
    queueFinalFit();
}

void TForm_ABT::closeForm()
{
    TForm_Shell::closeForm();
    // The lines are made anew at the next showing (connected or not).
    clearList();
    m_labels.clear();
    m_shown.clear();
}

} // namespace qn
