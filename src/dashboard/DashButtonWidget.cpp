/*
 * Supplies the fixed captions and the hold and repeat rules of dashboard button elements, and the
 * tool button that shows them. The dashboard asks buttonCaption and the two predicates when it
 * creates a button. When the button paints, the style draws the button with its text removed, and
 * paintCaption then draws the caption centred in textBox() in the caption colour. setCaptionColour
 * repaints at once, so a colour change shows without waiting for another event.
 */
#include "dashboard/DashButtonWidget.h"

#include "records/DashboardModel.h"
#include "records/OSC_Record.h"
#include "ui/Language.h"
#include "ui/QtTextMeasure.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace qn {

QString buttonCaption(const DashElement &e, const DashboardModel &model, const Language &language)
{
    using namespace ElementKind;
    switch (e.kind) {
    case Averaging:
    case FuelAveraging:
        return language.text(QStringLiteral("Averaging"));
    case OscButton: {
        const int scope = readAttributeInt(e.attributes, 6);
        const int position = readAttributeInt(e.attributes, 7);
        // A scale caption needs a scope index inside the model's scopes and a non-negative
        // position. Otherwise the generic "Scale" text is shown: with two scopes, a scope index of
        // 2 falls back.
        if (scope >= 0 && size_t(scope) < model.scopes.size() && position >= 0)
            return scaleButtonCaption(model.scopes[size_t(scope)], size_t(position), language);
        return language.text(QStringLiteral("Scale"));
    }
    case OscExpand:
        // The zoom arrows are symbols and are never passed through the language.
        return QStringLiteral("< >");
    case OscSqueeze:
        return QStringLiteral("> <");
    case OscStart:
        return language.text(QStringLiteral("Start"));
    case OscLoad:
        return language.text(QStringLiteral("Load"));
    case OscShow:
        return language.text(QStringLiteral("Show"));
    // Kinds not listed here get an empty caption, and a later refresh or setText can fill it.
    default:
        return QString();
    }
}

bool scopeButtonWithoutHold(int kind)
{
    using namespace ElementKind;
    return kind == OscButton || kind == OscExpand || kind == OscSqueeze || kind == OscLoad || kind == OscShow;
}

bool scopeButtonRepeats(int kind)
{
    using namespace ElementKind;
    return kind == OscButton || kind == OscExpand || kind == OscSqueeze;
}

DashButtonWidget::DashButtonWidget(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void DashButtonWidget::setCaptionColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

QRectF DashButtonWidget::textBox() const { return QRectF(rect()); }

void DashButtonWidget::paintCaption(QPainter &painter, const QRectF &box) const
{
    QColor c = m_colour;
    // A disabled button draws its caption at 40% of the colour's alpha. Opaque white becomes alpha
    // 0.4.
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * 0.4f);
    painter.setPen(c);
    QtTextMeasure::draw(painter, box, font(), text(), false, Qt::AlignCenter);
}

void DashButtonWidget::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear(); // the style draws the button, the caption follows the fitted layout
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    // The caption is drawn after the control, so it lies on top of the frame the style drew.
    paintCaption(p, textBox());
}

} // namespace qn
