#pragma once
// The editor's selection frame: an outline with eight grips around a rectangle. Dragging a grip
// resizes the rectangle; dragging the body moves it (in the object editor), or, laid over a
// dashboard object, the body lets the mouse through to the object, which drags itself. The frame
// only reports what the pointer does; its owner decides where the rectangle goes and sets it.
// Also the guide lines: dashed 1-pixel lines that mark a frame's edges across its page.

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

namespace qn {

class GripFrameWidget final : public QWidget {
    Q_OBJECT
public:
    enum class Body {
        PassThrough, // presses on the body reach the widgets beneath (the dashboard object)
        Drag,        // the body is dragged (the object editor's frames)
    };

    GripFrameWidget(QWidget *parent, Body body, int gripSize = 5);

    // The framed rectangle in the parent's coordinates; the widget itself reaches a little further
    // so that the grips on the corners are whole.
    void setFrameRect(const QRectF &rect);
    QRectF frameRect() const { return m_frame; }
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    void setMinimumFrameSize(double size) { m_minimum = size; }
    int margin() const { return m_margin; }
    // The grip under a point of the widget (0..7 clockwise from the top-left), -1 for none.
    int gripAt(QPointF pos) const;
    // Where the grips are, in the widget's coordinates.
    QRectF gripRect(int grip) const;

    // Body press, move and release, with the pointer in the frame's coordinates.
    std::function<void(QPointF pos)> pressed;
    std::function<void(QPointF pos)> dragged;
    std::function<void()> released;
    // A grip was pressed, dragged (the rectangle it asks for, parent coordinates) and let go.
    std::function<void()> gripPressed;
    std::function<void(const QRectF &rect)> resizing;
    std::function<void()> resizeEnded;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();
    QRectF innerRect() const;

    Body m_body;
    int m_grip;
    int m_margin;
    QRectF m_frame;
    QColor m_colour = Qt::white;
    double m_minimum = 1;
    int m_activeGrip = -1;
    bool m_bodyDown = false;
    QPointF m_pressGlobal;
    QRectF m_pressFrame;
};

// A dashed 1-pixel guide line; the mouse goes through it.
class GuideLineWidget final : public QWidget {
    Q_OBJECT
public:
    explicit GuideLineWidget(QWidget *parent);
    void setColour(const QColor &colour);
    // A line along rect's longer side.
    void place(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::white;
};

} // namespace qn
