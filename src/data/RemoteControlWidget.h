#pragma once
// The remote-control panel on screen: a child of the main window's bottom panel that keeps itself
// at the panel's right end, shows the picture of RemoteControl's current state, turns a press into
// the fuel-mode key, and offers the splitter that resizes it.

#include "data/QtRemoteControlPainter.h"
#include "data/RemoteControl.h"

#include <QImage>
#include <QWidget>
#include <functional>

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
    // The picture as last painted (null while nothing was painted yet).
    const QImage &picture() const { return m_picture; }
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
    // changed while the animations run, so the panels under the picture repaint a few small
    // squares instead of the whole panel at every step.
    void updateChanged();

    RemoteControl &m_rc;
    const STS_Record &m_settings;
    const ColourTables &m_colours;
    QWidget *m_bottom;
    QWidget *m_splitter;
    QImage m_picture;
    RemotePicture m_painted; // the state m_picture shows
    bool m_dirty = true;
    bool m_editorActive = false;
    double m_lastWidth = -1;
};

} // namespace qn
