#pragma once
// The oscilloscopes on screen: brings the start, load and scale buttons, the track bars, the
// pictures (diagram, scales, ruled background) and the three labels (time, hover readout,
// yardstick) in line with the records that Oscilloscopes changes, and forwards the mouse on the
// oscilloscope images to it; a right click on the diagram of a shown file, or a tap on it with two
// fingers, opens its menu (the statistics, a picture to save). The controls themselves belong to
// the dashboard.
// In dashboard/, above scope/: it drives the dashboard's own controls from the scope's records.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QWidget;

namespace qn {

class DashboardModel;
class DashboardWidget;
class DashImageWidget;
class Language;
class Oscilloscopes;
class QtTextMeasure;
struct ColourTables;
struct OSC_Record;
struct STS_Record;

class ScopeWidget final : public QObject {
    Q_OBJECT
public:
    // A two-finger tap: both fingers up again within this time, neither moving further than this
    // (a finger's tap wobbles more than a click); well within the long press that opens the editor.
    static constexpr int TwoFingerTapMs = 500;
    static constexpr int TwoFingerSlop = 20;

    ScopeWidget(Oscilloscopes &scopes, const DashboardModel &board, DashboardWidget &dashboard,
                const STS_Record &sts, const ColourTables &colours, QObject *parent = nullptr);
    ~ScopeWidget() override;

    // Shows the records' state now (Oscilloscopes calls it after every change).
    void sync();

    // The labels, for tests: nullptr while not shown.
    QLabel *timeLabel() const;
    QLabel *popupLabel() const;
    QLabel *yardstickLabel(int scope) const;

    // The text sizes the hover readout is laid out with.
    const QtTextMeasure &measure() const { return *m_measure; }

    // The diagram's menu: its texts, and what its entries do (the window wires them).
    void setLanguage(Language *language) { m_language = language; }
    std::function<void(int scope)> openStatistics;
    std::function<void(int scope, int factor)> savePicture;
    // The menu while it is open, for tests: nullptr otherwise.
    QMenu *contextMenu() const;
    // The oscilloscope as it is shown (its object: traces, scales, captions, labels, and the time
    // label with the end of the window of a shown file) with a line of its shown traces' names in
    // their colours below, factor times its size on screen, the traces and scales drawn at that
    // size. Null when the oscilloscope has no object on screen.
    QImage picture(int scope, int factor) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void afterBuild();
    // After the dashboard's texts were set anew (language, font, style, colours, start-up): the
    // measuring font of the scales and labels rebuilt, the captions and every picture drawn again.
    void retext();
    void removeLabels();
    // A right click or a two-finger tap on the diagram of oscilloscope scope at the global position.
    void showMenu(int scope, const QPoint &globalPos);
    void drawObject(int object);
    void drawRuled(int image);
    void drawScale(int scope, size_t position);
    void drawDiagram(int scope);
    // The pictures of those elements at their size on screen, pixelRatio times the pixels; null
    // when the element is not there.
    QImage ruledImage(int image, int pixelRatio) const;
    QImage scaleImage(int scope, size_t position, int pixelRatio) const;
    QImage diagramImage(int scope, int pixelRatio) const;
    // The picture of image element image of the oscilloscope, whichever of those it is.
    QImage drawnImage(int scope, int image, int pixelRatio) const;
    // Where the time label of the size label sits on the diagram: at its top right, below a track
    // bar that lies over the top.
    QPoint timeLabelPos(const OSC_Record &rec, const QWidget *diagram, QSize label) const;
    // A label over the diagram in the program's font and colour.
    void styleLabel(QLabel &label) const;
    void syncScope(int scope);
    // Shows text on a label of the parent (made when missing, moved when it sits elsewhere), or
    // removes the label when text is empty. Returns the label.
    QLabel *showLabel(QPointer<QLabel> &label, QWidget *parent, const QString &text);

    Oscilloscopes &m_scopes;
    const DashboardModel &m_board;
    DashboardWidget &m_dashboard;
    const STS_Record &m_sts;
    const ColourTables &m_colours;
    std::unique_ptr<QtTextMeasure> m_measure;
    QPointer<QLabel> m_time;
    QPointer<QLabel> m_popup;
    std::vector<QPointer<QLabel>> m_yardsticks; // by oscilloscope
    Language *m_language = nullptr;
    QPointer<QMenu> m_menu;
    Qt::GestureType m_twoFingerTap; // grabbed by the diagrams
    int64_t m_touchBeganMs = 0;     // when the latest touch on a diagram began
};

} // namespace qn
