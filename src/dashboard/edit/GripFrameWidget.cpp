/*
 * Draws and handles the editor's selection frame and its guide lines. GripFrameWidget keeps the
 * frame in its parent's coordinates and sits as a widget a margin larger. innerRect maps the frame
 * back into the widget for painting, grip hit tests and the mouse mask. The mouse handlers turn
 * presses on a grip or on the body into the callback members, and the frame moves only when its
 * owner answers with setFrameRect. GuideLineWidget just paints a dashed line in the rectangle it
 * is placed in and lets the mouse through.
 */
#include "dashboard/edit/GripFrameWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace qn {

namespace {

QRect whole(const QRectF &r)
{
    // Rounds outwards: x and y are floored, and width and height are ceiled with a minimum of 1,
    // so (2.3, 4.7, 10.2, 0.4) becomes (2, 4, 11, 1).
    return QRect(int(std::floor(r.x())), int(std::floor(r.y())), std::max(1, int(std::ceil(r.width()))),
                 std::max(1, int(std::ceil(r.height()))));
}

} // namespace

GripFrameWidget::GripFrameWidget(QWidget *parent, Body body, int gripSize)
    : QWidget(parent), m_body(body), m_grip(std::max(3, gripSize)), m_margin(std::max(3, gripSize) / 2 + 1)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves arrive even with no button held, which lets mouseMoveEvent set the hover cursors.
    setMouseTracking(true);
    show();
}

void GripFrameWidget::setFrameRect(const QRectF &rect)
{
    m_frame = rect;
    const QRect g = whole(rect.adjusted(-m_margin, -m_margin, m_margin, m_margin));
    if (geometry() != g)
        setGeometry(g);
    // Only a change of size triggers resizeEvent, yet a move alone can shift the frame's offset
    // inside the widget, so the mask is rebuilt here as well.
    updateMask();
    update();
}

void GripFrameWidget::setColour(const QColor &colour)
{
    if (m_colour == colour)
        return;
    m_colour = colour;
    update();
}

QRectF GripFrameWidget::innerRect() const
{
    // The frame in the widget's coordinates.
    return QRectF(m_frame.topLeft() - QPointF(pos()), m_frame.size());
}

QRectF GripFrameWidget::gripRect(int grip) const
{
    const QRectF f = innerRect();
    // These are the left, centre and right (and top, middle and bottom) of the frame. The table
    // picks one of each per grip, so grip 3 is the middle of the right edge.
    const double xs[3] = {f.left(), f.center().x(), f.right()};
    const double ys[3] = {f.top(), f.center().y(), f.bottom()};
    // Clockwise from the top-left corner.
    static const int at[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    const double half = m_grip / 2.0;
    return QRectF(xs[at[grip][0]] - half, ys[at[grip][1]] - half, m_grip, m_grip);
}

int GripFrameWidget::gripAt(QPointF pos) const
{
    // Grips are tried in order with one pixel of slack, so on a frame small enough for grips to
    // overlap, the lower number wins.
    for (int g = 0; g < 8; ++g)
        if (gripRect(g).adjusted(-1, -1, 1, 1).contains(pos))
            return g;
    return -1;
}

void GripFrameWidget::updateMask()
{
    if (m_body == Body::Drag) {
        clearMask();
        return;
    }
    // Only the outline and the grips take the mouse: the object beneath gets the rest.
    const QRect f = whole(innerRect());
    QRegion region;
    // Two-pixel strips run along each edge, starting one pixel outside it, and each grip is added
    // grown by one pixel, as in the hit test of gripAt.
    region += QRect(f.left() - 1, f.top() - 1, f.width() + 2, 2);
    region += QRect(f.left() - 1, f.bottom(), f.width() + 2, 2);
    region += QRect(f.left() - 1, f.top() - 1, 2, f.height() + 2);
    region += QRect(f.right(), f.top() - 1, 2, f.height() + 2);
    for (int g = 0; g < 8; ++g)
        region += whole(gripRect(g).adjusted(-1, -1, 1, 1));
    setMask(region);
}

void GripFrameWidget::resizeEvent(QResizeEvent *)
{
    updateMask();
}

void GripFrameWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF f = innerRect();
    // A dark edge under the coloured outline: the frame reads on light and dark pages alike.
    p.setPen(QPen(QColor(0, 0, 0, 160), 3));
    p.drawRect(f.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(m_colour, 1));
    p.drawRect(f.adjusted(0.5, 0.5, -0.5, -0.5));
    for (int g = 0; g < 8; ++g) {
        const QRectF r = gripRect(g);
        p.fillRect(r, m_colour);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void GripFrameWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press position and the frame are kept so that a resize is measured from where it began.
    // Global coordinates are used because they do not shift when the owner moves the widget.
    m_pressGlobal = event->globalPosition();
    m_pressFrame = m_frame;
    m_activeGrip = gripAt(event->position());
    if (m_activeGrip >= 0) {
        if (gripPressed)
            gripPressed();
        event->accept();
        return;
    }
    // On a pass-through frame, a press on the outline but off the grips is also ignored and goes
    // on to the parent widget.
    if (m_body != Body::Drag) {
        event->ignore();
        return;
    }
    m_bodyDown = true;
    if (pressed)
        pressed(event->position() - innerRect().topLeft());
    event->accept();
}

void GripFrameWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_activeGrip >= 0) {
        const QPointF d = event->globalPosition() - m_pressGlobal;
        // Only the grip's own edges move, and each stops m_minimum short of the opposite edge.
        // With left 10, right 110 and minimum 1, dragging the left-middle grip 150 to the right
        // gives left 109.
        double l = m_pressFrame.left(), t = m_pressFrame.top(), r = m_pressFrame.right(), b = m_pressFrame.bottom();
        const int g = m_activeGrip;
        if (g == 0 || g == 6 || g == 7)
            l = std::min(l + d.x(), r - m_minimum);
        if (g == 2 || g == 3 || g == 4)
            r = std::max(r + d.x(), l + m_minimum);
        if (g == 0 || g == 1 || g == 2)
            t = std::min(t + d.y(), b - m_minimum);
        if (g == 4 || g == 5 || g == 6)
            b = std::max(b + d.y(), t + m_minimum);
        // The rectangle is only proposed here; m_frame changes when the owner calls setFrameRect.
        if (resizing)
            resizing(QRectF(QPointF(l, t), QPointF(r, b)));
        return;
    }
    if (m_bodyDown && (event->buttons() & Qt::LeftButton)) {
        if (dragged)
            dragged(event->position() - innerRect().topLeft());
        return;
    }
    // Hover: the grips show which way they resize.
    static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int g = gripAt(event->position());
    setCursor(g >= 0 ? shapes[g] : (m_body == Body::Drag ? Qt::SizeAllCursor : Qt::ArrowCursor));
}

void GripFrameWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_activeGrip >= 0) {
        m_activeGrip = -1;
        if (resizeEnded)
            resizeEnded();
        return;
    }
    if (m_bodyDown) {
        m_bodyDown = false;
        if (released)
            released();
    }
}

GuideLineWidget::GuideLineWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    show();
}

void GuideLineWidget::setColour(const QColor &colour)
{
    if (m_colour != colour) {
        m_colour = colour;
        update();
    }
}

void GuideLineWidget::place(const QRectF &rect)
{
    setGeometry(whole(rect));
}

void GuideLineWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPen pen(m_colour, 1, Qt::DashLine);
    p.setPen(pen);
    // The longer side decides the direction. The line is drawn half a pixel in, along the centre
    // of the first row or column, so a one-pixel line stays sharp.
    if (width() >= height())
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    else
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
}

} // namespace qn
