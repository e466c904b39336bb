#pragma once
// A button element of the dashboard (averaging, the oscilloscope's scale, zoom, start, load and
// show): the style draws the button, its caption is drawn by the same layout that the fitting rules
// measure, centred, so that a fitted caption is never cut. Beside it, the rules of such a button:
// its fixed caption and whether it stays down or repeats.

#include <QColor>
#include <QString>
#include <QToolButton>

namespace qn {

class DashboardModel;
class Language;
struct DashElement;

// The caption a button element shows until a refresh gives it another: "Averaging", the unit of an
// oscilloscope's scale, the zoom arrows, "Start", "Load", "Show"; in the current language.
QString buttonCaption(const DashElement &e, const DashboardModel &model, const Language &language);
// The oscilloscope's scale, zoom, load and show buttons spring back when clicked; the averaging and
// start buttons stay down until clicked again.
bool scopeButtonWithoutHold(int kind);
// Held down, the scale and zoom buttons step again and again.
bool scopeButtonRepeats(int kind);

class DashButtonWidget final : public QToolButton {
    Q_OBJECT
public:
    explicit DashButtonWidget(QWidget *parent = nullptr);

    QColor captionColour() const { return m_colour; }
    void setCaptionColour(const QColor &colour);
    // The caption's box inside the button.
    QRectF textBox() const;
    void paintCaption(QPainter &painter, const QRectF &box) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::white;
};

} // namespace qn
