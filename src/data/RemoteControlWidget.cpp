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

void RemoteControlWidget::updateChanged()
{
    const RemotePicture next = pictureState();
    const bool sameLayout = !m_dirty && !m_picture.isNull() && next.geometry.width == m_painted.geometry.width &&
                            next.scheme.fill == m_painted.scheme.fill && next.scheme.line == m_painted.scheme.line &&
                            next.marker == m_painted.marker && next.plain == m_painted.plain;
    if (!sameLayout) {
        m_dirty = true;
        update();
        return;
    }
    QRegion changed;
    for (size_t i = 0; i < next.leds.size(); ++i)
        if (next.leds[i] != m_painted.leds[i])
            changed += next.geometry.leds[i].toAlignedRect().adjusted(-2, -2, 2, 2); // with the antialiased rim
    if (changed.isEmpty())
        return;
    m_dirty = true;
    update(changed);
}

void RemoteControlWidget::applyColourScheme()
{
    m_dirty = true;
    update();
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
    const int x = m_bottom->width() - w;
    setGeometry(x, 0, w, h);
    m_splitter->setGeometry(x - RemoteControl::SplitterWidth, 0, RemoteControl::SplitterWidth, h);
}

void RemoteControlWidget::paintEvent(QPaintEvent *)
{
    if (m_dirty) {
        m_painted = pictureState();
        m_picture = QtRemoteControlPainter::paint(m_painted);
        m_dirty = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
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
