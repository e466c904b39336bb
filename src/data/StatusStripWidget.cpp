/*
 * Draws a StatusStrip's View as one centred line in a frame, refitting the font whenever the text,
 * the box size or the font settings change. It chains itself into the strip's onChanged, so each
 * View change calls refresh and then the earlier listener, and the destructor restores that
 * listener. When the parent has no layout, it follows the parent's resizes to stay on the bottom
 * edge.
 */
#include "data/StatusStripWidget.h"

#include "ui/FittedTextWidget.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <utility>

namespace qn {

StatusStripWidget::StatusStripWidget(StatusStrip &strip, const STS_Record &settings,
                                     QWidget *parent)
    : QFrame(parent), m_strip(strip), m_settings(settings), m_label(new FittedTextWidget(this))
{
    setObjectName(QStringLiteral("IND_Box"));
    m_label->setObjectName(QStringLiteral("IND_Txt"));
    // Device texts (ECU name, car number) are drawn as plain text, on one line.
    m_label->setWordWrap(false);
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    // The filter lets anchor follow the parent's resizes.
    if (parent)
        parent->installEventFilter(this);
    // Whoever listened before keeps being told, after the strip is redrawn.
    m_previousListener = std::move(m_strip.onChanged);
    m_strip.onChanged = [this](const StatusStrip::View &v) {
        refresh();
        if (m_previousListener)
            m_previousListener(v);
    };
    refresh();
}

StatusStripWidget::~StatusStripWidget() { m_strip.onChanged = std::move(m_previousListener); }

void StatusStripWidget::refresh()
{
    const StatusStrip::View &v = m_strip.view();
    setFixedHeight(v.height);
    m_label->setColour(QColor::fromRgba(v.colour));
    m_label->setText(v.text);
    // Geometry is set before visibility and fitting, so fitFont measures against the current
    // width.
    anchor();
    setVisible(v.visible);
    fitFont();
}

void StatusStripWidget::fitFont()
{
    const QString text = m_label->text();
    const QSize box(width(), m_strip.view().height);
    // A new font family, style or size refits a lasting entry as well.
    const QString font = m_settings.FNT_Family + QLatin1Char('/') + QString::number(m_settings.FNT_Style) +
                         QLatin1Char('/') + QString::number(m_settings.FNT_Size);
    // Refitting is skipped when nothing it depends on changed; m_fittedSize 0 forces the first
    // fit.
    if (text == m_fittedText && box == m_fittedFor && font == m_fittedFont && m_fittedSize != 0)
        return;
    const QtTextMeasure measure(m_settings.FNT_Family, m_settings.FNT_Style);
    m_fittedSize = boxFit(text, box.width(), box.height(), m_settings.FNT_Size, measure);
    m_fittedText = text;
    m_fittedFor = box;
    m_fittedFont = font;
    m_label->setFont(measure.font(m_fittedSize));
}

void StatusStripWidget::anchor()
{
    QWidget *p = parentWidget();
    // With a layout, the owner places the strip, and anchor leaves it alone.
    if (!p || p->layout())
        return;
    const int h = m_strip.view().height;
    // The strip spans the parent's full width, with its height taken from the View.
    setGeometry(0, p->height() - h, p->width(), h);
}

bool StatusStripWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        anchor();
    return QFrame::eventFilter(watched, event);
}

void StatusStripWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitFont();
}

} // namespace qn
