#include "dashboard/edit/PageSwitcher.h"

#include "ui/STS_Record.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace qn {

PageSwitcher::PageSwitcher(TimerHost &timers, STS_Record &sts)
    : m_sts(sts), m_tabControl(timers, TabControlMs), m_gesture(timers, GestureMs), m_longTap(timers, LongTapMs)
{
    m_tabControl.onTimer = [this] {
        m_tabControl.setEnabled(false);
        if (removeSplitter)
            removeSplitter();
    };
    m_gesture.onTimer = [this] {
        m_gesture.setEnabled(false);
        hold(false);
    };
    m_longTap.onTimer = [this] {
        m_longTap.setEnabled(false);
        if (m_down && longTapped)
            longTapped();
    };
}

void PageSwitcher::hold(bool on)
{
    m_held = on;
    if (on)
        m_gesture.setEnabled(false);
    if (on && m_down)
        m_heldWhileDown = true;
    if (panEnabled)
        panEnabled(!on);
}

void PageSwitcher::releaseLater()
{
    // A release while the countdown runs does not put it off.
    if (!m_gesture.enabled())
        m_gesture.setEnabled(true);
}

bool PageSwitcher::swipe(Swipe direction)
{
    if (direction == Swipe::None)
        return false;
    if (m_held)
        return true; // consumed without effect
    const int from = currentTab ? currentTab() : std::clamp(m_sts.Page_Index, 0, TabCount - 1);
    const int to = std::clamp(from + (direction == Swipe::Left ? 1 : -1), 0, TabCount - 1);
    m_tabControl.setEnabled(false);
    if (to != from && showTab)
        showTab(to);
    m_tabControl.setEnabled(true);
    m_sts.Page_Index = to;
    return true;
}

void PageSwitcher::tabChanged(int index)
{
    m_sts.Page_Index = index;
}

PageSwitcher::Swipe PageSwitcher::recognise(QPointF from, QPointF to)
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (std::abs(dx) < SwipeDistance || std::abs(dx) <= 2 * std::abs(dy))
        return Swipe::None;
    return dx < 0 ? Swipe::Left : Swipe::Right;
}

void PageSwitcher::pointerDown(QPointF pos, bool onObject)
{
    m_down = true;
    m_heldWhileDown = false;
    m_from = pos;
    m_longTap.setEnabled(false);
    if (onObject)
        m_longTap.setEnabled(true);
}

void PageSwitcher::pointerMove(QPointF pos)
{
    if (m_down && m_longTap.enabled() && QLineF(m_from, pos).length() > TapSlop)
        m_longTap.setEnabled(false);
}

PageSwitcher::Swipe PageSwitcher::pointerUp(QPointF pos)
{
    m_longTap.setEnabled(false);
    if (!m_down)
        return Swipe::None;
    m_down = false;
    // The drag of an object carried to the next page ends with the hold released a second after
    // its drop there, while the button may still be down: its way across is no swipe.
    const Swipe s = m_heldWhileDown ? Swipe::None : recognise(m_from, pos);
    swipe(s);
    return s;
}

} // namespace qn
