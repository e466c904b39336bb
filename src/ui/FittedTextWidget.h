#pragma once
// A text whose font the fitting rules size to its box (dashboard names, values and fuel texts, the
// status strip): painted by the same layout that the rules measure, so that a fitted size is never
// drawn cut. No background of its own: the dashboard's elements may overlap, as the layout files
// place them, and the one created later must not paint over the other's text.

#include <QColor>
#include <QString>
#include <QWidget>

namespace qn {

class FittedTextWidget final : public QWidget {
    Q_OBJECT
public:
    explicit FittedTextWidget(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool wordWrap() const { return m_wrap; }
    void setWordWrap(bool on);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // Room kept free at the left and right edges, so that texts of neighbouring boxes that touch
    // do not run into each other.
    void setSidePadding(int pixels);
    // The text's box inside the widget: the fitting rules measure against its size.
    QRectF textBox() const;
    // Paints the text as the widget shows it, into any painter (the widget's own, or a test's
    // image that shows whether anything spills out of the box).
    void paintText(QPainter &painter, const QRectF &box) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour = Qt::white;
    bool m_wrap = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_sidePadding = 0;
};

} // namespace qn
