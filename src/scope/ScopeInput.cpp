/*
 * Turns the user's gestures on an oscilloscope's dashboard elements into calls on the shared
 * Oscilloscopes object. Each handler first maps the element's index to its scope with
 * scopeOfElement and returns when the result is negative. Clicks and track changes are ignored
 * while m_s.busy is set, and presses and moves while editorActive reports true. A press stores its
 * position in m_press and sets m_held. Until releaseHold runs on release or leave, later moves
 * scroll the window, place nothing new, or step a scale's range.
 */
#include "scope/ScopeInput.h"

#include "records/DashboardModel.h"
#include "scope/Oscilloscopes.h"
#include "scope/TraceGeometry.h"
#include "ui/Language.h"

#include <algorithm>
#include <cmath>

namespace qn {

void ScopeInput::buttonClick(int button, bool down)
{
    if (m_s.busy)
        return;
    const int o = m_s.scopeOfElement(DashList::Buttons, button);
    if (o < 0)
        return;
    const DashElement *e = m_s.element(DashList::Buttons, button);
    OSC_Record &rec = *m_s.scope(o);
    switch (e->kind) {
    case ElementKind::OscButton:
        m_s.scaleButton(o, readAttributeInt(e->attributes, 7));
        break;
    case ElementKind::OscExpand:
        m_s.zoom(o, true);
        break;
    case ElementKind::OscSqueeze:
        m_s.zoom(o, false);
        break;
    case ElementKind::OscStart:
        m_s.startOrStop(o, down);
        break;
    case ElementKind::OscLoad:
        if (!rec.ui.loadEnabled) {
            Oscilloscopes::Batch batch(m_s); // the button shows its state again
            break;
        }
        m_s.selected = o;
        // The load button toggles: a shown file is closed, otherwise the open dialog is asked for.
        // selected is set to o before either branch.
        if (rec.showsFile()) {
            m_s.closeFile(o);
        } else {
            {
                // The braces end this Batch before the dialog callback runs, so the dialog opens
                // outside it.
                Oscilloscopes::Batch batch(m_s); // a click does not leave the button down
            }
            if (m_s.openFileDialog)
                m_s.openFileDialog();
        }
        break;
    case ElementKind::OscShow:
        m_s.selected = o;
        if (m_s.openTraceSelection)
            m_s.openTraceSelection();
        break;
    default:
        break;
    }
}

void ScopeInput::trackChange(int track, int value)
{
    if (m_s.busy)
        return;
    const int o = m_s.scopeOfElement(DashList::Tracks, track);
    OSC_Record *rec = m_s.scope(o);
    // The result of scope() is checked for null rather than o for a negative value.
    if (!rec || !rec->showsFile())
        return;
    Oscilloscopes::Batch batch(m_s);
    if (m_s.holdPages)
        m_s.holdPages(true);
    const TraceFormat &f = rec->file;
    // The track value is a record number turned into a byte offset, with negative values taken as
    // 0. For example, value 10 with 16-byte records and a 48-byte header gives Index 10 * 16 + 48
    // = 208.
    rec->Index = int64_t(std::max(0, value)) * f.recordSize + f.headerSize;
    m_s.showWindow(o, 0);
    // This is checked again after showWindow, so the readout runs only while a file is still
    // shown.
    if (rec->showsFile())
        m_s.cursorReadout(o, rec->Meter);
    // Switching the label timer off and on again starts its interval anew.
    m_s.labelTimer().setEnabled(false);
    m_s.labelTimer().setEnabled(true);
}

void ScopeInput::pointerPress(int image, QPointF pos)
{
    const int o = m_s.scopeOfElement(DashList::Images, image);
    if (o < 0 || (m_s.editorActive && m_s.editorActive()))
        return;
    // The press is recorded even on scale images and on diagrams without a file, so a later drag
    // on a scale steps its range.
    m_press = pos;
    m_held = true;
    m_s.labelTimer().setEnabled(false);
    OSC_Record &rec = *m_s.scope(o);
    const DashElement *e = m_s.element(DashList::Images, image);
    if (e->kind != ElementKind::OscDiagram || !rec.showsFile())
        return;
    Oscilloscopes::Batch batch(m_s);
    if (m_s.holdPages)
        m_s.holdPages(true);
    // With the start button down, a press places a yardstick line and drags do not scroll. The
    // label is computed only once both lines are set.
    if (rec.ui.startDown) {
        const double g = m_s.spacing(o);
        placeYardstickLine(rec, yardstickSnap(pos.x(), g));
        if (rec.Line_1 >= 0 && rec.Line_2 >= 0)
            rec.Line = yardstickLabel(rec, rec.file, g, m_s.m_deps.language.ready().DIM_sec);
    }
    m_s.cursorReadout(o, pos.x());
    rec.ui.diagramDirty = true;
}

void ScopeInput::pointerMove(int image, QPointF pos)
{
    const int o = m_s.scopeOfElement(DashList::Images, image);
    if (o < 0 || (m_s.editorActive && m_s.editorActive()))
        return;
    OSC_Record &rec = *m_s.scope(o);
    const int kind = m_s.element(DashList::Images, image)->kind;
    if (!m_held) {
        if (kind == ElementKind::OscDiagram && rec.showsFile())
            m_s.hover(o, pos.x(), pos.y());
        return;
    }
    if (kind == ElementKind::OscDiagram) {
        if (!rec.showsFile())
            return;
        Oscilloscopes::Batch batch(m_s);
        if (!rec.ui.startDown) {
            // Dragging to the left moves forward through the file, one record per pixel.
            const int step = int(std::trunc(m_press.x() - pos.x()));
            // m_press follows the pointer on every move, even when the step truncates to 0.
            m_press.setX(pos.x());
            if (step != 0)
                m_s.showWindow(o, step);
        }
        if (rec.showsFile())
            m_s.cursorReadout(o, pos.x());
    } else if (kind == ElementKind::OscScale) {
        // Attribute 7 indexes rec.Num and is bounds-checked. m_press is not moved here, so each
        // move steps up while the pointer is above the press point.
        const int position = readAttributeInt(m_s.element(DashList::Images, image)->attributes, 7);
        if (position >= 0 && size_t(position) < rec.Num.size())
            m_s.rangeStep(o, rec.Num[size_t(position)], pos.y() < m_press.y());
    }
}

void ScopeInput::releaseHold()
{
    m_held = false;
    if (m_s.holdPages)
        m_s.holdPages(false);
    m_s.labelTimer().setEnabled(false);
    m_s.labelTimer().setEnabled(true);
}

void ScopeInput::pointerRelease(int image)
{
    if (m_s.scopeOfElement(DashList::Images, image) >= 0)
        releaseHold();
}

void ScopeInput::pointerLeave(int image)
{
    const int o = m_s.scopeOfElement(DashList::Images, image);
    if (o < 0)
        return;
    // Ownership of the popup is read before releaseHold. The popup is reset only when it belonged
    // to this scope.
    const bool hadPopup = m_s.m_popup.scope == o;
    releaseHold();
    if (hadPopup) {
        Oscilloscopes::Batch batch(m_s);
        m_s.m_popup = Oscilloscopes::Popup{};
    }
}

void ScopeInput::wheel(int image, int delta)
{
    const int o = m_s.scopeOfElement(DashList::Images, image);
    if (o < 0)
        return;
    const DashElement *e = m_s.element(DashList::Images, image);
    if (e->kind == ElementKind::OscDiagram) {
        // A positive delta acts like the expand button, a negative one like squeeze. The wheel
        // skips the busy and editor checks.
        m_s.zoom(o, delta > 0);
    } else if (e->kind == ElementKind::OscScale) {
        const OSC_Record &rec = *m_s.scope(o);
        const int position = readAttributeInt(e->attributes, 7);
        if (position >= 0 && size_t(position) < rec.Num.size())
            m_s.rangeStep(o, rec.Num[size_t(position)], delta > 0);
    }
}


} // namespace qn
