/*
 * Edits one dashboard object as a list of floating-point frames. Frame 0 is the object, kept
 * centred in the editor area, and frames 1 onward are its elements; since centre() moves only
 * frame 0, element rects stay relative to it. openForKind and openForObject fill the list, and
 * openForObject shrinks an object larger than the area by m_fx and m_fy. Edit operations take
 * snapshots into a bounded undo stack before they change frames, and edited() turns the list into
 * the EditedObject the layout writer saves. A gesture between beginGesture and endGesture folds
 * its moves into one undo step, and changed() reports each change to onChanged when set.
 */
#include "dashboard/ObjectEditor.h"

#include "dashboard/ElementPreview.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qn {

namespace {

// Kinds whose colour the previews and the layout take from attribute 1.
constexpr int ColourAttribute = 1;
// An OscScale's scale group, which the layout writers store as its Scale key.
constexpr int ScaleAttribute = 5;

// Starting extremes of the geometry helpers.
constexpr double NoLowest = 20000;
constexpr double NoGreatest = 0;

double tp(double x, int p) { return double(truncPercentOf(x, uint8_t(p))); }

} // namespace

ObjectEditor::ObjectEditor(Deps deps) : m_deps(deps) {}

void ObjectEditor::changed()
{
    if (onChanged)
        onChanged();
}

void ObjectEditor::pushUndo()
{
    // The snapshot is taken before the caller changes anything, so undo restores the state before
    // the change. Inside a gesture only the first call pushes; at UndoDepth the oldest snapshot is
    // dropped.
    m_dirty = true;
    if (m_gesture) {
        if (m_gestureKept)
            return;
        m_gestureKept = true;
    }
    if (m_undo.size() >= UndoDepth)
        m_undo.erase(m_undo.begin());
    m_undo.push_back(Snapshot{m_frames, m_selected});
}

void ObjectEditor::pushStep()
{
    // A step of its own even inside a gesture; the gesture's moves after it make one more.
    const bool gesture = m_gesture;
    m_gesture = false;
    pushUndo();
    m_gesture = gesture;
    // Clearing m_gestureKept makes the gesture's next move push a fresh snapshot.
    m_gestureKept = false;
}

void ObjectEditor::beginGesture()
{
    // A gesture begun while closed has no effect, so pushUndo then records every move.
    m_gesture = m_open;
    m_gestureKept = false;
}

void ObjectEditor::endGesture()
{
    m_gesture = false;
    m_gestureKept = false;
}

bool ObjectEditor::undo()
{
    if (!m_open || m_undo.empty())
        return false;
    endGesture(); // what the gesture does after this is a step of its own
    Snapshot s = std::move(m_undo.back());
    m_undo.pop_back();
    m_frames = std::move(s.frames);
    // A snapshot's selection can point past a list that undo has just shortened; it is then
    // dropped. The area may have changed since the snapshot, hence the new centring.
    m_selected = s.selected < int(m_frames.size()) ? s.selected : -1;
    m_dirty = true;
    centre();
    changed();
    return true;
}

ObjectEditor::Frame ObjectEditor::newFrame(int kind, const QRectF &rect) const
{
    Frame f;
    f.kind = kind;
    f.rect = rect;
    // Every new element starts with the font colour from the status record in its colour
    // attribute.
    writeAttribute(f.attributes, ColourAttribute, int32_t(m_deps.sts.FNT_Color));
    return f;
}

void ObjectEditor::createFrame0(int kind, int page)
{
    // Resets all edit state, including undo, before the new frame 0 is built.
    m_frames.clear();
    m_selected = -1;
    m_picked = -1;
    m_undo.clear();
    endGesture();
    m_dirty = false;
    m_page = page;
    Frame f0;
    f0.kind = kind;
    f0.rect = QRectF(0, 0, NewObjectWidth, NewObjectHeight);
    // Attribute 0 holds the page; openForObject later replaces these attributes with the object's
    // own.
    writeAttribute(f0.attributes, 0, page);
    m_frames.push_back(f0);
    centre();
}

void ObjectEditor::centre()
{
    if (m_frames.empty())
        return;
    QRectF &r = m_frames.front().rect;
    // When the frame is larger than the area, its top-left goes negative.
    r.moveTopLeft(QPointF((m_area.width() - r.width()) / 2, (m_area.height() - r.height()) / 2));
}

void ObjectEditor::setArea(const QSizeF &area)
{
    m_area = area;
    centre();
    changed();
}

void ObjectEditor::openForKind(int t, const QSizeF &area, int page)
{
    m_open = true;
    m_edited = -1;
    m_area = area;
    m_fx = m_fy = 1;
    m_scope = ScopePart::defaults();
    // Neither the preset fuel and scope elements nor frame 0 are undo steps, because the undo
    // stack was cleared and nothing is pushed.
    createFrame0(t, page);
    if (t == ObjectKind::Fuel)
        addFuelSet();
    else if (t == ObjectKind::Oscilloscope)
        addScopeSet();
    changed();
}

bool ObjectEditor::openForObject(int a, const QSizeF &area, int page)
{
    const DashObject *o = m_deps.board.object(a);
    if (!o)
        return false;
    m_open = true;
    m_edited = a;
    m_area = area;
    m_scope = ScopePart::defaults();
    createFrame0(o->kind, page);

    // An object larger than the area is shown shrunk, with a tenth of the area to spare.
    const QRectF panel(o->rect);
    // Example from the existing rule: a panel 1000 wide in an 800 area gives (800 - 80) / 1000 =
    // 0.72. A panel that fits keeps factor 1.
    m_fx = panel.width() > area.width() && panel.width() > 0 ? (area.width() - percentOf(area.width(), 10)) / panel.width() : 1;
    m_fy = panel.height() > area.height() && panel.height() > 0
               ? (area.height() - percentOf(area.height(), 10)) / panel.height()
               : 1;
    Frame &f0 = m_frames.front();
    f0.rect.setSize(QSizeF(std::max(MinFrameSize, panel.width() * m_fx), std::max(MinFrameSize, panel.height() * m_fy)));
    // Replaces the attributes createFrame0 wrote, page included, with the object's stored ones.
    f0.attributes = o->attributes;
    centre();

    if (o->kind == ObjectKind::Oscilloscope)
        if (const ScopePart *p = m_deps.board.scopeOf(a)) {
            m_scope.Exp = p->Exp;
            m_scope.View = p->View;
            m_scope.Range = p->Range;
        }
    for (const ContentEntry &entry : parseContentList(o->content)) {
        if (previewClass(entry.kind) == PreviewClass::None)
            continue; // fuel timers come back with their button
        const DashElement *e = m_deps.board.element(entry);
        if (!e)
            continue;
        Frame f;
        f.kind = entry.kind;
        f.attributes = e->attributes;
        // The element where it is now: the object's current size is what frame 0 shows.
        const QRectF r(e->rect);
        // Elements are scaled by the same factors as frame 0, so they keep their place inside it.
        f.rect = QRectF(r.x() * m_fx, r.y() * m_fy, r.width() * m_fx, r.height() * m_fy);
        m_frames.push_back(f);
    }
    changed();
    return true;
}

void ObjectEditor::close()
{
    m_open = false;
    m_frames.clear();
    m_selected = -1;
    m_picked = -1;
    m_edited = -1;
    m_undo.clear();
    endGesture();
    m_dirty = false;
    changed();
}

std::vector<int> ObjectEditor::addableKinds() const
{
    std::vector<int> kinds;
    // Oscilloscopes offer only the OscDiagram..OscShow range and other objects only
    // LongName..OptimalMode; kindEnabled decides which of these may be used.
    if (objectKind() == ObjectKind::Oscilloscope)
        for (int k = ElementKind::OscDiagram; k <= ElementKind::OscShow; ++k)
            kinds.push_back(k);
    else
        for (int k = ElementKind::LongName; k <= ElementKind::OptimalMode; ++k)
            kinds.push_back(k);
    return kinds;
}

bool ObjectEditor::kindEnabled(int k) const
{
    if (k == ElementKind::OptimalMode)
        return objectKind() < 15;
    return previewClass(k) != PreviewClass::None;
}

int ObjectEditor::addElement(int k)
{
    // Refused when closed, for kinds without a preview, or once the element count reaches the
    // per-object limit.
    if (!m_open || previewClass(k) == PreviewClass::None ||
        int(m_frames.size()) - 1 >= DashboardModel::MaxElementsPerObject)
        return -1;
    pushStep();
    m_selected = -1;
    const QRectF f0 = m_frames.front().rect;
    // The new element sits at 0,0 and is no larger than NewFrameSize or frame 0, but never smaller
    // than MinFrameSize.
    m_frames.push_back(newFrame(k, QRectF(0, 0, std::min(NewFrameSize, std::max(MinFrameSize, f0.width())),
                                          std::min(NewFrameSize, std::max(MinFrameSize, f0.height())))));
    changed();
    return int(m_frames.size()) - 1;
}

void ObjectEditor::select(int i)
{
    if (!m_open)
        return;
    // An index out of range clears the selection; m_picked keeps the last valid selection.
    m_selected = i >= 0 && i < int(m_frames.size()) ? i : -1;
    if (m_selected >= 0)
        m_picked = m_selected;
    changed();
}

void ObjectEditor::moveFrame(int i, const QPointF &topLeft)
{
    if (!m_open || i < 0 || i >= int(m_frames.size()))
        return;
    // Frame 0 cannot be dragged: it is only recentred, with no undo step.
    if (i == 0) {
        centre(); // the object itself stays in the middle
        changed();
        return;
    }
    // A drop at the same place records no undo step, so clicks do not fill the stack.
    if (m_frames[size_t(i)].rect.topLeft() == topLeft)
        return;
    pushUndo();
    m_frames[size_t(i)].rect.moveTopLeft(topLeft);
    changed();
}

void ObjectEditor::resizeFrame(int i, const QRectF &rect)
{
    if (!m_open || i < 0 || i >= int(m_frames.size()))
        return;
    QRectF r = rect;
    // Sizes are floored before the comparison, so a request that floors to the current rect is a
    // no-op.
    r.setWidth(std::max(MinFrameSize, r.width()));
    r.setHeight(std::max(MinFrameSize, r.height()));
    if (m_frames[size_t(i)].rect == r)
        return;
    pushUndo();
    m_frames[size_t(i)].rect = r;
    if (i == 0)
        centre();
    changed();
}

bool ObjectEditor::nudge(double dx, double dy)
{
    // Selection 0 is the object itself and cannot be nudged.
    if (!m_open || m_selected < 1)
        return false;
    moveFrame(m_selected, m_frames[size_t(m_selected)].rect.topLeft() + QPointF(dx, dy));
    return true;
}

bool ObjectEditor::grow(double dw, double dh)
{
    // Frame 0 can grow; shrinking stops at MinFrameSize through resizeFrame.
    if (!m_open || m_selected < 0)
        return false;
    QRectF r = m_frames[size_t(m_selected)].rect;
    r.setWidth(r.width() + dw);
    r.setHeight(r.height() + dh);
    resizeFrame(m_selected, r);
    return true;
}

bool ObjectEditor::deleteSelected()
{
    // Frame 0 cannot be deleted.
    if (!m_open || m_selected < 1 || m_selected >= int(m_frames.size()))
        return false;
    pushStep();
    m_frames.erase(m_frames.begin() + m_selected);
    m_selected = -1;
    changed();
    return true;
}

bool ObjectEditor::clearElements()
{
    if (!m_open || m_frames.size() <= 1)
        return false;
    pushStep();
    // Keeps only frame 0.
    m_frames.resize(1);
    m_selected = -1;
    changed();
    return true;
}

bool ObjectEditor::colourSelected(uint32_t colour)
{
    if (!m_open || m_selected < 1 || m_selected >= int(m_frames.size()))
        return false;
    pushStep();
    writeAttribute(m_frames[size_t(m_selected)].attributes, ColourAttribute, int32_t(colour));
    changed();
    return true;
}

bool ObjectEditor::selectedColour(uint32_t &colour) const
{
    if (!m_open || m_selected < 1 || m_selected >= int(m_frames.size()))
        return false;
    // The colour is stored as a signed attribute; the casts give back the same bit pattern that
    // colourSelected wrote.
    colour = uint32_t(int32_t(readAttributeInt(m_frames[size_t(m_selected)].attributes, ColourAttribute)));
    return true;
}

double ObjectEditor::lowestX() const
{
    double v = NoLowest;
    for (size_t i = 1; i < m_frames.size(); ++i)
        v = std::min(v, m_frames[i].rect.x());
    return v;
}

double ObjectEditor::lowestY() const
{
    double v = NoLowest;
    for (size_t i = 1; i < m_frames.size(); ++i)
        v = std::min(v, m_frames[i].rect.y());
    return v;
}

double ObjectEditor::greatestRight() const
{
    double v = NoGreatest;
    for (size_t i = 1; i < m_frames.size(); ++i)
        v = std::max(v, m_frames[i].rect.right());
    return v;
}

double ObjectEditor::greatestBottom() const
{
    double v = NoGreatest;
    for (size_t i = 1; i < m_frames.size(); ++i)
        v = std::max(v, m_frames[i].rect.bottom());
    return v;
}

void ObjectEditor::fit()
{
    if (!m_open)
        return;
    // fit records no undo step of its own; alignGroup and lineUp push theirs before they call it.
    m_selected = -1;
    // Without elements there is nothing to fit around: frame 0 keeps its size.
    if (m_frames.size() > 1) {
        const double lx = lowestX(), ly = lowestY(), gr = greatestRight(), gb = greatestBottom();
        for (size_t i = 1; i < m_frames.size(); ++i)
            m_frames[i].rect.translate(4 - lx, 4 - ly);
        // Example: elements spanning x 10..110 and y 20..70 are moved by -6,-16 to start at 4,4,
        // and frame 0 becomes 100 + 8 by 50 + 8, that is 108 by 58.
        m_frames.front().rect.setSize(QSizeF(gr - lx + 8, gb - ly + 8));
    }
    centre();
    changed();
}

void ObjectEditor::alignGroup(int vertical, int horizontal)
{
    if (!m_open)
        return;
    pushStep();
    const QSizeF s0 = m_frames.front().rect.size();
    if (m_frames.size() > 1) {
        // Mode 0 moves the group to the low edge, 1 centres it and any other value moves it to the
        // far edge. For centring with extent 200, low 10 and great 60, the shift is (200 - 60 +
        // 10) / 2 - 10 = 65, so the group spans 75..125.
        const auto shift = [](int mode, double low, double great, double extent) {
            switch (mode) {
            case 0: return -low;
            case 1: return (extent - great + low) / 2 - low;
            default: return extent - great;
            }
        };
        const double dy = shift(vertical, lowestY(), greatestBottom(), s0.height());
        const double dx = shift(horizontal, lowestX(), greatestRight(), s0.width());
        for (size_t i = 1; i < m_frames.size(); ++i)
            m_frames[i].rect.translate(0, dy);
        for (size_t i = 1; i < m_frames.size(); ++i)
            m_frames[i].rect.translate(dx, 0);
    }
    fit();
}

void ObjectEditor::lineUp(int vertical, int horizontal)
{
    if (!m_open)
        return;
    pushStep();
    const QSizeF s0 = m_frames.front().rect.size();
    // The elements from top to bottom, equal y in list order.
    std::vector<size_t> order(m_frames.size() > 0 ? m_frames.size() - 1 : 0);
    std::iota(order.begin(), order.end(), size_t(1));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return m_frames[a].rect.y() < m_frames[b].rect.y(); });
    if (!order.empty()) {
        // Mode 2 stacks upward from frame 0's bottom edge; every other mode stacks downward from
        // 0. Either way elements touch with no gap.
        if (vertical == 2) {
            QRectF &last = m_frames[order.back()].rect;
            last.moveTop(s0.height() - last.height());
            // Walks from the second-last element down to the first, each placed directly above the
            // one after it.
            for (size_t n = order.size() - 1; n-- > 0;) {
                QRectF &r = m_frames[order[n]].rect;
                r.moveTop(m_frames[order[n + 1]].rect.y() - r.height());
            }
        } else {
            m_frames[order.front()].rect.moveTop(0);
            for (size_t n = 1; n < order.size(); ++n) {
                const QRectF &prev = m_frames[order[n - 1]].rect;
                m_frames[order[n]].rect.moveTop(prev.y() + prev.height());
            }
        }
        for (size_t i : order) {
            QRectF &r = m_frames[i].rect;
            // Horizontal 0 puts each element at the left, 1 centres it and other values put it at
            // the right of frame 0.
            r.moveLeft(horizontal == 0 ? 0 : horizontal == 1 ? (s0.width() - r.width()) / 2 : s0.width() - r.width());
        }
    }
    fit();
}

EditedObject ObjectEditor::edited(const QPointF &position) const
{
    EditedObject out;
    out.page = m_page;
    out.scope = m_scope;
    const auto toRect = [](const QRectF &r) {
        // Coordinates are truncated toward zero and sizes kept at least 1: 12.9 gives 12, and a
        // width of 0.4 gives 1.
        return QRect(int(std::trunc(r.x())), int(std::trunc(r.y())), std::max(1, int(std::trunc(r.width()))),
                     std::max(1, int(std::trunc(r.height()))));
    };
    for (size_t i = 0; i < m_frames.size(); ++i) {
        EditorFrame f;
        f.kind = m_frames[i].kind;
        f.attributes = m_frames[i].attributes;
        QRectF r = m_frames[i].rect;
        if (i == 0)
            r.moveTopLeft(position);
        f.rect = toRect(r);
        out.frames.push_back(f);
    }
    return out;
}

void ObjectEditor::addFuelSet()
{
    using namespace ElementKind;
    const double W0 = m_frames.front().rect.width(), H0 = m_frames.front().rect.height();
    // Three rows of height r stack at the top, the split band c follows, then the amounts row, and
    // the averaging band g closes the column. If tp gives 25 and 15 for H0 = 100, r is 15: rows at
    // 0, 15 and 30, split 45..70, amounts 70..85, averaging 85..100.
    const double c = tp(H0, 25), g = tp(H0, 15), r = (H0 - c - g) / 4;
    m_frames.push_back(newFrame(LongName, QRectF(0, 0, W0, r)));
    m_frames.push_back(newFrame(FuelLabel, QRectF(0, r, W0, r)));
    m_frames.push_back(newFrame(FuelShares, QRectF(0, 2 * r, W0, r)));
    m_frames.push_back(newFrame(ElementKind::FuelAmounts, QRectF(0, 3 * r + c, W0, r)));
    // List order differs from screen order: FuelAmounts comes before the FuelSplit band above it.
    m_frames.push_back(newFrame(FuelSplit, QRectF(0, 3 * r, W0, c)));
    m_frames.push_back(newFrame(FuelAveraging, QRectF(0, 4 * r + c, W0, g)));
}

void ObjectEditor::addScopeSet()
{
    using namespace ElementKind;
    m_scope = ScopePart::defaults();
    const double W0 = m_frames.front().rect.width(), H0 = m_frames.front().rect.height();
    const double e = tp(H0, 10), s = tp(W0, 7), g = tp(H0 - 2, 90), l = tp(W0, 2), D = tp(W0 - 2, 68), k = tp(H0, 5);
    const double V = D - 6, b1 = tp(V, 15), b2 = tp(V, 25);
    // x0 is where the diagram starts, after two scales and a line; x1 is its right edge, where the
    // right-hand scales begin.
    const double x0 = 1 + 2 * s + l, x1 = x0 + D;
    // Each scale gets its group in attribute 5 and an OscButton directly below it, of the same
    // width.
    const auto scale = [&](int group, double x) {
        Frame f = newFrame(OscScale, QRectF(x, 1, s, g));
        writeAttribute(f.attributes, ScaleAttribute, group);
        m_frames.push_back(f);
        m_frames.push_back(newFrame(OscButton, QRectF(x, g + 1, s, e)));
    };
    scale(1, 1);
    m_frames.push_back(newFrame(OscLine, QRectF(1 + s, 1, l, g)));
    scale(2, 1 + s + l);
    m_frames.push_back(newFrame(OscDiagram, QRectF(x0, 1, D, g)));
    m_frames.push_back(newFrame(OscTrack, QRectF(x0, 1, D, k)));
    m_frames.push_back(newFrame(OscExpand, QRectF(x0 + 1, g + 1, b1, e)));
    m_frames.push_back(newFrame(OscLoad, QRectF(x0 + b1 + 2, g + 1, b2, e)));
    m_frames.push_back(newFrame(OscSqueeze, QRectF(x1 - b1 - 1, g + 1, b1, e)));
    m_frames.push_back(newFrame(OscShow, QRectF(x1 - b1 - b2 - 2, g + 1, b2, e)));
    // OscStart fills the gap left between the inner buttons of the two sides, with 1 pixel spacing
    // counted in the 5.
    m_frames.push_back(newFrame(OscStart, QRectF(x0 + b1 + b2 + 3, g + 1, D - 2 * b1 - 2 * b2 - 5, e)));
    scale(3, x1);
    m_frames.push_back(newFrame(OscLine, QRectF(x1 + s, 1, l, g)));
    // Scales are placed for groups 1 and 2 on the left and 3 and 5 on the right.
    scale(5, x1 + s + l);
}

} // namespace qn
