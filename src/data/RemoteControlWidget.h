#pragma once
// The remote-control panel on screen: a child of the main window's bottom panel that keeps itself
// at the panel's right end, shows the picture of RemoteControl's current state, turns a press into
// the fuel-mode key, and offers the splitter that resizes it.

#include "data/QtRemoteControlPainter.h"
#include "data/RemoteControl.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>

namespace qn {

struct ColourTables;
struct STS_Record;

class RemoteControlWidget final : public QWidget {
    Q_OBJECT
public:
    // bottomPanel: the window's Panel_Bottom.
    RemoteControlWidget(RemoteControl &rc, const STS_Record &settings, const ColourTables &colours,
                        QWidget *bottomPanel);
    ~RemoteControlWidget() override;

    // What a press on the bottom panel needs to know to offer the splitter.
    struct Offer {
        int activeSet = 1;
        bool editorActive = false;
        ResizeRoom room; // bottomWidth is filled in here
    };
    std::function<Offer()> offerContext;
    // The panel's width changed (a build or a resize step): the bottom panel's height follows.
    std::function<void(double width)> onWidthChanged;

    QWidget *splitter() const { return m_splitter; }
    // The dashboard editor's selector button takes the panel's place while the editor is active.
    void setEditorActive(bool on);
    // The picture of the current state, painted now.
    QImage render() const;
    // What the picture of the current state shows.
    RemotePicture pictureState() const;
    // Paints the picture again in the current style's scheme and colours (after the style or a
    // colour of the settings has changed).
    void applyColourScheme();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void place();
    // Asks for a repaint of what changed since the picture was painted: only the LEDs whose colour
    // changed while the animations run, so a step paints a few small squares, and the panels under
    // the picture repaint no more than those, instead of the whole panel ten times a second.
    void updateChanged();
    // Whether `next` differs from the painted picture in more than its LEDs.
    bool needsWholePicture(const RemotePicture &next) const;
    void updateWhole();
    // The square of an LED in the picture of `state`, from m_squares or painted now.
    const QImage &ledSquare(const RemotePicture &state, int led);
    QRegion changedLeds(const RemotePicture &next) const;

    RemoteControl &m_rc;
    const STS_Record &m_settings;
    const ColourTables &m_colours;
    QWidget *m_bottom;
    QWidget *m_splitter;
    QImage m_body;     // the painted picture without its LEDs
    QRegion m_ledArea; // the squares of all LEDs
    // The LED squares painted so far for this body, by LED and the colours of the LEDs reaching
    // into the square (the running light and the level steps use only a few).
    using SquareKey = std::pair<int, std::array<uint32_t, LedCount>>;
    std::map<SquareKey, QImage> m_squares;
    RemotePicture m_painted;   // the state last painted
    bool m_dirty = true;       // the whole picture is to be painted again
    bool m_ledsOpaque = false; // every LED's square in the picture is opaque
    QRegion m_stepArea;        // what the animation steps since the last paint asked for
    bool m_editorActive = false;
    double m_lastWidth = -1;
};

} // namespace qn
