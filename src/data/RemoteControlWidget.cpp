#include "data/RemoteControlWidget.h"

#include "data/QtRemoteControlPainter.h"
#include "ui/STS_Record.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qn {

namespace {

// The splitter: a narrow grip at the panel's left edge.
class SplitterGrip final : public QWidget {
public:
    SplitterGrip(const STS_Record &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
    {
        setObjectName(QStringLiteral("RC_Splitter"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const RemoteScheme s = remoteScheme(m_settings.Style);
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(s.line));
        p.setPen(QPen(QColor::fromRgba(s.fill), 2));
        const int x = width() / 2;
        for (int y = height() / 2 - 12; y <= height() / 2 + 12; y += 6)
            p.drawPoint(x, y);
    }

private:
    const STS_Record &m_settings;
};

// Whether every pixel of `area` in the picture is opaque.
bool opaqueWithin(const QImage &picture, const QRect &area)
{
    const QRect r = area & picture.rect();
    if (r != area)
        return false;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 255)
                return false;
    return true;
}

} // namespace

RemoteControlWidget::RemoteControlWidget(RemoteControl &rc, const STS_Record &settings,
                                         const ColourTables &colours, QWidget *bottomPanel)
    : QWidget(bottomPanel), m_rc(rc), m_settings(settings), m_colours(colours), m_bottom(bottomPanel),
      m_splitter(new SplitterGrip(settings, bottomPanel))
{
    setObjectName(QStringLiteral("RC_Panel"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    m_splitter->hide();
    m_splitter->installEventFilter(this);
    if (m_bottom)
        m_bottom->installEventFilter(this);
    m_rc.onChanged = [this] { sync(); };
    sync();
}

RemoteControlWidget::~RemoteControlWidget()
{
    m_rc.onChanged = nullptr;
    if (m_bottom)
        m_bottom->removeEventFilter(this);
}

RemotePicture RemoteControlWidget::pictureState() const
{
    RemotePicture pic;
    pic.geometry = remoteGeometry(m_rc.resizing() ? int(m_rc.exactWidth()) : m_rc.width());
    pic.leds = m_rc.ledColours(m_colours);
    pic.scheme = remoteScheme(m_settings.Style);
    pic.marker = m_rc.recording();
    pic.plain = m_rc.resizing();
    return pic;
}

QImage RemoteControlWidget::render() const { return QtRemoteControlPainter::paint(pictureState()); }

bool RemoteControlWidget::needsWholePicture(const RemotePicture &next) const
{
    const RemotePicture &was = m_painted;
    return m_dirty || m_body.isNull() || next.geometry.width != was.geometry.width ||
           next.geometry.height != was.geometry.height || next.scheme.fill != was.scheme.fill ||
           next.scheme.line != was.scheme.line || next.marker != was.marker || next.plain != was.plain;
}

QRegion RemoteControlWidget::changedLeds(const RemotePicture &next) const
{
    QRegion changed;
    for (int i = 0; i < LedCount; ++i)
        if (next.leds[size_t(i)] != m_painted.leds[size_t(i)])
            changed += QtRemoteControlPainter::ledBounds(next.geometry, i);
    return changed;
}

void RemoteControlWidget::updateChanged()
{
    const RemotePicture next = pictureState();
    if (needsWholePicture(next)) {
        updateWhole();
        return;
    }
    const QRegion changed = changedLeds(next);
    if (changed.isEmpty())
        return;
    // An animation step: the LEDs cover their squares, so Qt paints them alone, without walking
    // the window's panels under them.
    if (m_ledsOpaque)
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_stepArea += changed;
    update(changed);
}

void RemoteControlWidget::updateWhole()
{
    // The picture's corners are transparent: the panels under them paint first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_dirty = true;
    update();
}

void RemoteControlWidget::applyColourScheme()
{
    updateWhole();
    m_splitter->update();
}

void RemoteControlWidget::setEditorActive(bool on)
{
    m_editorActive = on;
    if (on) {
        hide();
        m_splitter->hide();
    }
    sync();
}

void RemoteControlWidget::sync()
{
    if (m_editorActive) {
        place();
        return;
    }
    if (m_rc.shown() && isHidden()) {
        show();
        raise(); // above the dashboard objects of the bottom panel
    }
    place();
    m_splitter->setVisible(m_rc.shown() && m_rc.splitterShown());
    if (m_splitter->isVisible())
        m_splitter->raise();
    updateChanged();
    const double width = m_rc.resizing() ? m_rc.exactWidth() : m_rc.width();
    if (m_rc.shown() && width != m_lastWidth) {
        m_lastWidth = width;
        if (onWidthChanged)
            onWidthChanged(width);
    }
}

void RemoteControlWidget::place()
{
    if (!m_bottom)
        return;
    const double exact = m_rc.resizing() ? m_rc.exactWidth() : m_rc.width();
    const int w = std::max(1, int(exact));
    const int h = std::max(1, int(std::ceil(bottomPanelHeight(w))));
    const QRect where(m_bottom->width() - w, 0, w, h);
    const QRect grip(where.x() - RemoteControl::SplitterWidth, 0, RemoteControl::SplitterWidth, h);
    // Every animation step syncs; an unchanged place is left alone, since setting even the same
    // geometry makes Qt work out again what covers the panels under it.
    if (geometry() != where)
        setGeometry(where);
    if (m_splitter->geometry() != grip)
        m_splitter->setGeometry(grip);
}

const QImage &RemoteControlWidget::ledSquare(const RemotePicture &state, int led)
{
    SquareKey key{led, {}};
    const unsigned touching = QtRemoteControlPainter::ledsTouching(state.geometry, led);
    for (int i = 0; i < LedCount; ++i)
        if (touching & (1u << i))
            key.second[size_t(i)] = state.leds[size_t(i)];
    auto it = m_squares.find(key);
    if (it != m_squares.end())
        return it->second;
    if (m_squares.size() >= 256) // colours changed many times without a new body: start afresh
        m_squares.clear();
    it = m_squares.emplace(key, QtRemoteControlPainter::paintLed(m_body, state, led)).first;
    return it->second;
}

void RemoteControlWidget::paintEvent(QPaintEvent *event)
{
    const RemotePicture next = pictureState();
    if (needsWholePicture(next)) {
        m_body = QtRemoteControlPainter::paintBody(next);
        m_squares.clear();
        m_ledArea = QRegion();
        m_ledsOpaque = true;
        for (int i = 0; i < LedCount; ++i) {
            const QRect bounds = QtRemoteControlPainter::ledBounds(next.geometry, i);
            m_ledArea += bounds;
            m_ledsOpaque = m_ledsOpaque && opaqueWithin(m_body, bounds);
        }
        m_dirty = false;
    }
    m_painted = next;
    QPainter p(this);
    const QRegion area = event->region();
    if ((area - m_ledArea).isEmpty()) {
        // An animation step: the squares of the LEDs are the picture there.
        for (int i = 0; i < LedCount; ++i) {
            const QRect bounds = QtRemoteControlPainter::ledBounds(next.geometry, i);
            if (area.intersects(bounds))
                p.drawImage(bounds.topLeft(), ledSquare(next, i));
        }
    } else {
        // The squares are laid over the body off screen, so that the antialiased edge of a small
        // panel's body is not blended twice.
        QImage picture = m_body.copy();
        QPainter over(&picture);
        over.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < LedCount; ++i)
            over.drawImage(QtRemoteControlPainter::ledBounds(next.geometry, i).topLeft(), ledSquare(next, i));
        over.end();
        p.drawImage(0, 0, picture);
    }
    p.end();

    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        // Something else (a resize of the window, say) was repainted in the same pass as a step:
        // the panels under the picture's corners were left out, so paint it all once more.
        if (!(area - m_stepArea).isEmpty())
            update();
    }
    m_stepArea = QRegion();
}

void RemoteControlWidget::mousePressEvent(QMouseEvent *event)
{
    // Every part of the picture is the key of the switch unit.
    if (event->button() == Qt::LeftButton && !m_rc.resizing())
        m_rc.pressPicture();
    event->accept();
}

bool RemoteControlWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bottom) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded && m_rc.shown()) {
            // Dashboard objects built later are created on top: the panel stays in front.
            raise();
            if (m_splitter->isVisible())
                m_splitter->raise();
        }
        if (event->type() == QEvent::MouseButtonPress && offerContext &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            Offer offer = offerContext();
            offer.room.bottomWidth = m_bottom->width();
            m_rc.offerResize(offer.activeSet, offer.editorActive, offer.room);
        }
        return false;
    }
    if (watched == m_splitter) {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return QWidget::eventFilter(watched, event);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const double bottomWidth = m_bottom ? m_bottom->width() : 0;
        // Right of the grip's left edge: narrower; otherwise wider.
        const bool right = mouse->position().x() > 0;
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            m_rc.beginResize();
        else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
            m_rc.resizeMove(right, bottomWidth);
        else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            m_rc.endResize(right, bottomWidth);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qn
