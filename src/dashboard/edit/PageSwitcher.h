#pragma once
// The five dashboard pages: changing them by a horizontal swipe (a mouse drag or a finger across
// the pages), remembering the page shown, holding swipes and page panning while the user drags an
// object or works an oscilloscope, and the long tap on an object that opens the editor. The
// window feeds the pointer in; the gestures are recognised here, in the timers' time, so that a
// test drives them on the virtual clock.

#include "platform/TTimer.h"

#include <QPointF>
#include <functional>

namespace qn {

struct STS_Record;

class PageSwitcher {
public:
    static constexpr int TabCount = 5;
    static constexpr int TabControlMs = 5000; // Timer_TabControl: the splitter's time after a swipe
    static constexpr int GestureMs = 1000;    // Timer_Gesture: the hold goes this long after a drop
    static constexpr int LongTapMs = 700;     // a press held this long without moving is a long tap
    // A swipe: at least this far across (the gesture sensitivity), and more across than down.
    static constexpr double SwipeDistance = 80;
    // A press that wanders further than this is no long tap.
    static constexpr double TapSlop = 10;

    enum class Swipe { None, Left, Right };

    PageSwitcher(TimerHost &timers, STS_Record &sts);

    // ---- what the window provides (each may be left empty) ----
    std::function<int()> currentTab;            // 0..4
    std::function<void(int index)> showTab;     // slide to tab index 0..4
    std::function<void(bool on)> panEnabled;    // the page scroll boxes take the pan gesture
    std::function<void()> removeSplitter;       // the remote-control panel's splitter
    std::function<void()> longTapped;           // a long tap on an object: the editor opens

    // ---- the hold ----
    void hold(bool on);
    // Timer_Gesture runs: the hold goes a second from now (a drop, a release on an oscilloscope).
    void releaseLater();
    bool held() const { return m_held; }

    // ---- swipes and tabs ----
    // Left shows the next page, right the previous one; nothing while held. Returns whether the
    // gesture was handled.
    bool swipe(Swipe direction);
    // The tab changed (by a click on it or a swipe): Page_Index follows.
    void tabChanged(int index);

    // ---- recognising gestures from the pointer (global positions) ----
    // A press; onObject: on a dashboard object or element, where a long tap opens the editor.
    void pointerDown(QPointF pos, bool onObject);
    void pointerMove(QPointF pos);
    // The release: a long enough drag across is a swipe (carried out unless held). A press that
    // picked up an object or worked an oscilloscope (the hold came on while it was down) is never a
    // swipe, however late it is let go.
    Swipe pointerUp(QPointF pos);
    // Which way a drag from `from` to `to` swipes.
    static Swipe recognise(QPointF from, QPointF to);

    TTimer &tabControlTimer() { return m_tabControl; }
    TTimer &gestureTimer() { return m_gesture; }
    TTimer &longTapTimer() { return m_longTap; }

private:
    STS_Record &m_sts;
    TTimer m_tabControl;
    TTimer m_gesture;
    TTimer m_longTap;
    bool m_held = false;
    bool m_down = false;
    bool m_heldWhileDown = false;
    QPointF m_from;
};

} // namespace qn
