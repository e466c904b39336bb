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

    // The text shown: the full text, or its brief form while that is chosen.
    QString text() const { return m_brief && !m_briefText.isEmpty() ? m_briefText : m_text; }
    void setText(const QString &text);
    // A name's brief form (the short name with its unit), shown instead of the full text where
    // the box is too small for the full text at a readable size.
    QString fullText() const { return m_text; }
    QString briefText() const { return m_briefText; }
    void setBriefText(const QString &text);
    void showBrief(bool on);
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
    QString m_briefText;
    bool m_brief = false;
    QColor m_colour = Qt::white;
    bool m_wrap = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_sidePadding = 0;
};

} // namespace qn
