#pragma once
// What the user does to an oscilloscope's controls, turned into the oscilloscopes' operations: a
// click on its buttons, the track bar, a press, drag, hover or wheel on its diagram and scale images.
// It keeps the one piece of state a gesture needs: whether a press is held, and where.

#include <QPointF>

namespace qn {

class Oscilloscopes;

class ScopeInput final {
public:
    explicit ScopeInput(Oscilloscopes &scopes) : m_s(scopes) {}

    // By the element's index in its list.
    void buttonClick(int button, bool down);
    void trackChange(int track, int value);
    void pointerPress(int image, QPointF pos);
    // Pointer moves with or without the button held (hover).
    void pointerMove(int image, QPointF pos);
    void pointerRelease(int image);
    void pointerLeave(int image);
    void wheel(int image, int delta);

    // A press on an oscilloscope's image is held.
    bool held() const { return m_held; }
    // The dashboard was built anew: no press is held.
    void reset() { m_held = false; }

private:
    void releaseHold();

    Oscilloscopes &m_s;
    QPointF m_press;
    bool m_held = false;
};

} // namespace qn
