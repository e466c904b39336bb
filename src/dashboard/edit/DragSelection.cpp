/*
 * Keeps one dashboard object selected inside a frame and turns drags, grip resizes and toolbar
 * nudges into changes of that object's rectangle and page. Every move computes a new m_frame and
 * passes it through keptInside. follow then copies the rounded frame into the object and reports
 * it through placed or resized, and changed tells the window to redraw. A drag that reaches an
 * edge starts the Pages timer, and pagesTick carries the object to another tab page or between a
 * page and the bottom panel. select must come first: the moving steps leave the object untouched
 * while m_selected is -1.
 */
#include "dashboard/edit/DragSelection.h"

#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// How far past a page's bottom edge a held object may go: enough to show that it is pushed
// against the edge (and so carried to the bottom panel), never so far that it gets lost.
constexpr double BottomOverhang = 1;
// In layout set 2 the bottom panel lies beyond the page's right edge: a held object may reach this
// far past it, where Timer_Pages carries it there.
constexpr double RightOverhang = 8;

// Rounds each coordinate to the nearest pixel and keeps width and height at least 1: a 0.4 wide
// frame at x 10.6 becomes x 11, width 1.
QRect pixels(const QRectF &r)
{
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), std::max(1, int(std::lround(r.width()))),
                 std::max(1, int(std::lround(r.height()))));
}

} // namespace

// m_pages is built from m_deps.timers, which works because m_deps is declared before m_pages and
// is therefore already moved in; each firing of the timer runs pagesTick.
DragSelection::DragSelection(Deps deps) : m_deps(std::move(deps)), m_pages(m_deps.timers, PagesMs)
{
    m_pages.onTimer = [this] { pagesTick(); };
}

void DragSelection::changed()
{
    if (onChanged)
        onChanged();
}

bool DragSelection::guidesShown() const
{
    // Guides appear only while an object is selected and the GEN_Guide setting is on.
    return m_selected >= 0 && m_deps.sts.GEN_Guide;
}

GuideLines DragSelection::guides() const
{
    const EditArea a = m_deps.area();
    // On a tab page the lines span the whole page.
    if (m_page != 0)
        return guideLines(m_frame, a.page);
    // On the bottom panel the lines span the room objects may take: they stop short of the
    // selector button, which stands where the remote-control panel is.
    QSizeF room = a.bottomPanel;
    if (!a.remoteControl.isEmpty()) {
        // In layout set 2 the remote-control panel lies below the room, so only the height is cut;
        // otherwise it lies to the right and the width is cut. With an 800 wide panel and the
        // remote control at x 670, the lines end at 670.
        if (a.layoutSet == 2)
            room.setHeight(std::min(room.height(), a.remoteControl.top()));
        else
            room.setWidth(std::min(room.width(), a.remoteControl.left()));
    }
    return guideLines(m_frame, room);
}

// Returns false and keeps the current selection when the index holds no object. Otherwise the
// previous selection is dropped first, swipes are held, and the frame starts as the object's own
// rectangle on the page it is shown on.
bool DragSelection::select(int object, QPointF press)
{
    const DashObject *o = m_deps.board.object(object);
    if (!o)
        return false;
    deselect();
    m_press = press;
    m_dragging = true;
    if (hold)
        hold(true);
    m_selected = object;
    m_page = o->shownPage();
    m_frame = QRectF(o->rect);
    changed();
    return true;
}

void DragSelection::deselect()
{
    // The timer stops and the drag ends even without a selection; onChanged fires only when a
    // selection actually goes away.
    m_pages.setEnabled(false);
    m_dragging = false;
    if (m_selected < 0)
        return;
    m_selected = -1;
    changed();
}

void DragSelection::clearDrag()
{
    m_dragging = false;
    // Nothing is held any more: swipes may change the page again.
    if (releaseHoldLater)
        releaseHoldLater();
}

QRectF DragSelection::keptInside(QRectF r, int page) const
{
    const EditArea a = m_deps.area();
    // The clamps run in order: size first, then the left edge, then the right or bottom limits. On
    // a tab page the top edge comes last, so an object taller than its room ends up at y 0 and
    // runs over the bottom rather than the top.
    r.setWidth(std::max(MinSize, r.width()));
    r.setHeight(std::max(MinSize, r.height()));
    if (r.x() < 0)
        r.moveLeft(0);
    if (page == 0) {
        const QRectF &rc = a.remoteControl;
        if (!rc.isEmpty()) {
            // On the bottom panel the object is pushed out of the remote-control panel: above it
            // in layout set 2, to its left otherwise. It never goes past x 0, even when it is
            // wider than the room.
            if (a.layoutSet == 2) {
                if (r.bottom() > rc.top())
                    r.moveTop(rc.top() - r.height());
            } else if (r.right() > rc.left()) {
                r.moveLeft(std::max(0.0, rc.left() - r.width()));
            }
        }
        if (a.bottomPanel.height() > 0 && r.bottom() > a.bottomPanel.height())
            r.moveTop(a.bottomPanel.height() - r.height());
        // While the Pages timer runs, the object may sit above the panel's top edge, which
        // pagesTick reads in layout set 1 as leaving for a tab page.
        if (r.y() < 0 && !m_pages.enabled())
            r.moveTop(0);
        return r;
    }
    if (a.tabControlWidth > 0) {
        // While dragging in layout set 2 the limit is 8 past the right edge. With tabControlWidth
        // equal to a page width of 800, the right edge stops at 808, exactly where pagesTick sends
        // the object to the bottom panel.
        const double limit = a.tabControlWidth + (a.layoutSet == 2 && m_dragging ? RightOverhang : 0);
        if (r.right() > limit)
            r.moveLeft(std::max(0.0, limit - r.width()));
    }
    // Below the page's bottom edge an object could not be reached again.
    if (a.page.height() > 0) {
        // Example: on a page 400 high, a 50 high object dragged to bottom 460 is set to top 351,
        // bottom 401; after the drop the limit is 400 again.
        const double limit = a.page.height() + (m_dragging ? BottomOverhang : 0);
        if (r.bottom() > limit)
            r.moveTop(limit - r.height());
    }
    if (r.y() < 0)
        r.moveTop(0);
    return r;
}

bool DragSelection::edgeReached(const QRectF &r) const
{
    const EditArea a = m_deps.area();
    // On the bottom panel only the edge from which pagesTick carries the object to a tab page
    // counts: the left edge in layout set 2, the top edge otherwise.
    if (m_page == 0)
        return a.layoutSet == 2 ? r.left() <= 0 : r.top() <= 0;
    return r.left() <= 0 || r.right() > a.page.width() || r.bottom() > a.page.height();
}

void DragSelection::follow()
{
    DashObject *o = m_deps.board.object(m_selected);
    if (!o)
        return;
    // The object takes the rounded frame; a changed size is reported through resized only, a pure
    // move through placed only.
    const QRect now = pixels(m_frame);
    const bool sizeChanged = now.size() != o->rect.size();
    o->rect = now;
    if (sizeChanged) {
        if (resized)
            resized(m_selected);
    } else if (placed) {
        placed(m_selected);
    }
}

void DragSelection::dragTo(QPointF pos)
{
    if (!m_dragging || m_selected < 0)
        return;
    // pos and m_press are both in frame coordinates, so their difference is the move: pressed at
    // (10,10) with the pointer now at (14,10), the frame moves 4 right. The edge test sees this
    // rectangle before keptInside clamps it, so pushing past a limit still starts the timer, and a
    // running timer is not restarted.
    const QRectF moved = m_frame.translated(pos - m_press);
    if (edgeReached(moved) && !m_pages.enabled())
        m_pages.setEnabled(true);
    m_frame = keptInside(moved, m_page);
    follow();
    changed();
}

bool DragSelection::write()
{
    // False when nothing is selected or no writeGeometry is set.
    return m_selected >= 0 && writeGeometry && writeGeometry(m_selected);
}

void DragSelection::drop()
{
    // m_dragging goes false first, so the keptInside below applies the limits without the drag
    // overhangs and pulls back an object left hanging 1 or 8 past an edge.
    m_dragging = false;
    // Snapping happens only on tab pages and only with GEN_Snap; the boxes are every object on the
    // frame's page, the selected one included, with its index passed separately.
    if (m_selected >= 0 && m_deps.sts.GEN_Snap && m_page != 0) {
        std::vector<Box> boxes;
        for (int i : m_deps.board.objectsOnPage(m_page))
            boxes.push_back(Box{i, m_page, QRectF(m_deps.board.object(i)->rect)});
        const SnapParams params{double(m_deps.sts.GEN_SnapG), gapFor(m_deps.sts.GEN_Offset, m_deps.sts.GEN_OffsetD)};
        m_frame = snapFrame(m_frame, boxes, m_page, m_selected, params);
    }
    m_pages.setEnabled(false);
    // The frame is clamped after snapping, so the page limits have the last word.
    if (m_selected >= 0)
        m_frame = keptInside(m_frame, m_page);
    if (releaseHoldLater)
        releaseHoldLater();
    if (m_selected >= 0) {
        follow();
        write();
    }
    changed();
}

bool DragSelection::moveToPage(int page)
{
    DashObject *o = m_deps.board.object(m_selected);
    if (!o)
        return false;
    if (page == m_page)
        return true;
    int others = 0;
    // The object itself is not counted, so a page with 50 others refuses it and one with 49 takes
    // it.
    for (int i : m_deps.board.objectsOnPage(page))
        others += i != m_selected;
    if (others >= PageCapacity) {
        // The message text names the number, so a change of PageCapacity must change the message
        // too.
        static_assert(PageCapacity == 50, "the message names the number");
        if (refused)
            refused(QStringLiteral("MSG_EDT_Page_Full"));
        return false;
    }
    // Attribute 0 holds the page number; the frame keeps its coordinates.
    writeAttribute(o->attributes, 0, page);
    m_page = page;
    if (pageChanged)
        pageChanged(m_selected);
    return true;
}

// The tab number is clamped to the tab pages before the move. drop runs in either case, ending the
// drag and writing the geometry.
void DragSelection::toCurrentPage()
{
    // Refused: the tabs go back to where the object stays.
    if (!moveToPage(std::clamp(m_deps.area().currentTab, 1, PageCount - 1)) && m_page != 0 && slideToTab)
        slideToTab(m_page);
    drop();
}

// The frame goes to the panel's left edge in layout set 2 and its top edge otherwise, and entries
// 2 and 3 of the other layout set are cleared. There is no drop here, so the drag goes on over the
// bottom panel; pagesTick, its only caller, sends onChanged.
void DragSelection::toBottomPanel(bool set2)
{
    DashObject *o = m_deps.board.object(m_selected);
    if (!o || !moveToPage(0))
        return;
    if (showBottomPanel)
        showBottomPanel();
    const int other = set2 ? 1 : 2;
    if (set2)
        m_frame.moveLeft(0);
    else
        m_frame.moveTop(0);
    writeAttribute(o->attributes, attributeOfSet(other, 2), 0);
    writeAttribute(o->attributes, attributeOfSet(other, 3), 0);
    m_frame = keptInside(m_frame, 0);
    follow();
}

void DragSelection::pagesTick()
{
    // The timer is stopped first, so each push past an edge causes one move; another needs dragTo
    // to see an edge again.
    m_pages.setEnabled(false);
    DashObject *o = m_deps.board.object(m_selected);
    if (!o)
        return;
    const EditArea a = m_deps.area();
    const double W = a.page.width(), H = a.page.height();
    const bool set2 = a.layoutSet == 2;
    if (m_page == 0) {
        if (!set2 && m_frame.top() <= 0) {
            // The object lands with its bottom 4 above the page's bottom edge.
            m_frame.moveTop(H - m_frame.height() - 4);
            const int w2 = readAttributeInt(o->attributes, attributeOfSet(2, 0));
            writeAttribute(o->attributes, attributeOfSet(2, 2), int(std::trunc(W - a.bottomPanel.height() - w2 - 4)));
            toCurrentPage();
        } else if (set2 && m_frame.left() <= 0) {
            m_frame.moveLeft(W - m_frame.width() - 4);
            const int h1 = readAttributeInt(o->attributes, attributeOfSet(1, 1));
            writeAttribute(o->attributes, attributeOfSet(1, 3), int(std::trunc(H - a.bottomPanel.width() - h1 - 4)));
            toCurrentPage();
        }
    } else {
        // With W 800 the object moves a tab right once its right edge reaches 792; in layout set
        // 2, reaching 808 sends it to the bottom panel instead. A slide past the last tab fails,
        // and toCurrentPage then keeps the page.
        if (m_frame.right() >= W - 8) {
            if (set2 && m_frame.right() >= W + 8) {
                toBottomPanel(true);
            } else {
                if (slideToTab)
                    slideToTab(a.currentTab + 1);
                toCurrentPage();
            }
        } else if (m_frame.left() <= 0) {
            if (slideToTab)
                slideToTab(a.currentTab - 1);
            toCurrentPage();
        }
        // After a tab change the drop has already pulled the bottom back to H, so this test only
        // carries down an object pushed against the bottom edge alone.
        if (!set2 && m_page != 0 && m_frame.bottom() > H)
            toBottomPanel(false);
    }
    changed();
}

void DragSelection::resizeFrame(const QRectF &rect)
{
    if (m_selected < 0)
        return;
    // The grips' rectangle is clamped like a move; the layout file is written only by resizeEnded.
    m_frame = keptInside(rect, m_page);
    follow();
    changed();
}

void DragSelection::resizeEnded()
{
    write();
}

void DragSelection::moveBy(double dx, double dy)
{
    if (m_selected < 0)
        return;
    m_frame = keptInside(m_frame.translated(dx, dy), m_page);
    follow();
    changed();
}

void DragSelection::resizeBy(double dw, double dh)
{
    if (m_selected < 0)
        return;
    QRectF r = m_frame;
    // A shrink below MinSize is undone by keptInside: width 1 with dw -1 stays 1.
    r.setWidth(r.width() + dw);
    r.setHeight(r.height() + dh);
    resizeFrame(r);
}

void DragSelection::nudgeEnded()
{
    write();
}

} // namespace qn
