/*
 * Scales the editor's boxes into the window. fitTarget and fitCentringArea turn a FitGeometry into
 * the size a set is scaled to and the area it is then centred in. fitSet scales one page's boxes
 * and settles new overlaps through pushApart, which runs pushApartPass, and fitAllPages runs
 * fitSet over tabs 1 to 5 and then the bottom set. rescaleToWindow rescales boxes when the window
 * changes, and keeps the last non-empty sizes in the caller's WindowSizes between calls.
 * elementScale and scaleElement pass an object's new size on to its elements.
 */
#include "dashboard/edit/Fitting.h"

#include <algorithm>
#include <limits>

namespace qn {

namespace {

constexpr double kBottomInset = 4;        // the bottom set keeps clear of the panel's border
constexpr double kPageReserve = 60;       // room under a fitted page for the bottom toolbar
constexpr double kPageCentreReserve = 40; // a fitted page is centred a little above the middle

// Keeps a scaled size from shrinking to nothing: a width of 0.3 becomes kMinObjectSize, so a later
// factor can still grow it.
double atLeastOne(double size) { return std::max(kMinObjectSize, size); }

// Remembered 800 and now 1000 give 1.25. A size of zero or less on either side gives 1, so a
// window that is not laid out never divides by zero or squashes objects.
double axisFactor(double remembered, double now)
{
    return remembered > 0 && now > 0 ? now / remembered : 1.0;
}

// A current size of zero or less keeps the remembered one, so the next factor is still taken from
// a real size.
double keptIfEmpty(double remembered, double now) { return now > 0 ? now : remembered; }

} // namespace

QSizeF fitTarget(int page, const FitGeometry &geo)
{
    // A tab page with a pageArea of 800 x 600 and offsetD 4 gives 792 x (600 - 8 - 25 - 60) = 792
    // x 507.
    if (page != 0)
        return QSizeF(geo.pageArea.width() - 2 * geo.offsetD,
                      geo.pageArea.height() - 2 * geo.offsetD - kTabRowHeight - kPageReserve);
    if (geo.layoutSet == 2)
        return QSizeF(geo.bottomPanel.width() - kBottomInset,
                      geo.bottomPanel.height() - geo.remoteControl.height() - kBottomInset);
    // Set 1 has the remote control beside the bottom set, so its width is taken off: a 1000 x 200
    // panel with a 150-wide remote control gives 846 x 196.
    return QSizeF(geo.bottomPanel.width() - geo.remoteControl.width() - kBottomInset,
                  geo.bottomPanel.height() - kBottomInset);
}

QSizeF fitCentringArea(int page, const FitGeometry &geo)
{
    if (page != 0)
        return QSizeF(geo.firstPageBox.width(), geo.firstPageBox.height() - kPageCentreReserve);
    if (geo.layoutSet == 2)
        return QSizeF(geo.bottomPanel.width(),
                      geo.bottomPanel.height() - geo.remoteControl.height());
    return QSizeF(geo.bottomPanel.width() - geo.remoteControl.width(), geo.bottomPanel.height());
}

bool pushApartPass(std::vector<QRectF> &set, const std::vector<QRectF> &start, size_t pivot,
                   double gap)
{
    if (pivot >= set.size() || pivot >= start.size())
        return false;
    const QRectF p = set[pivot];
    const double pRight = p.x() + p.width();
    const double pBottom = p.y() + p.height();
    const double startRight = start[pivot].x() + start[pivot].width();
    const double startBottom = start[pivot].y() + start[pivot].height();
    bool moved = false;
    for (size_t i = 0; i < set.size(); ++i) {
        if (i == pivot)
            continue;
        QRectF &q = set[i];
        const double qx = q.x();
        const double qy = q.y();
        const double qRight = qx + q.width();
        const double qBottom = qy + q.height();
        // A neighbour becomes a candidate for a push when its left or top edge lies inside the
        // pivot's current span and it also overlaps the pivot on the other axis.
        const bool leftInside = qx >= p.x() && qx <= pRight;
        const bool rightInside = qRight > p.x() && qRight < pRight;
        const bool topInside = qy >= p.y() && qy < pBottom;
        const bool bottomInside = qBottom > p.y() && qBottom < pBottom;

        // Only a neighbour that began beyond the pivot's edge is pushed on; one that already
        // shared the pivot's place keeps it. A move counts only when the position really changes,
        // otherwise a neighbour touching the pivot with no gap would be "pushed" for ever.
        if (leftInside && (topInside || bottomInside) && qx > startRight) {
            const double to = pRight + gap;
            if (to != qx) {
                q.moveLeft(to);
                moved = true;
            }
        }
        if (topInside && (leftInside || rightInside) && qy > startBottom) {
            const double to = pBottom + gap;
            if (to != qy) {
                q.moveTop(to);
                moved = true;
            }
        }
    }
    return moved;
}

// Five objects allow 18 cycles of full passes before pushApart gives up.
size_t maxPushCycles(size_t objects) { return 2 * objects + 8; }

bool pushApart(std::vector<QRectF> &set, const std::vector<QRectF> &start, size_t pivot,
               double gap)
{
    bool moved = pushApartPass(set, start, pivot, gap);
    const size_t limit = maxPushCycles(set.size());
    for (size_t cycle = 0; moved; ++cycle) {
        if (cycle == limit)
            return false; // a layout whose pushes keep chasing each other: stop where it is
        for (size_t j = 0; j < set.size(); ++j)
            moved = pushApartPass(set, start, j, gap);
    }
    return true;
}

namespace {

bool withinTarget(const std::vector<QRectF> &set, const QSizeF &target)
{
    QRectF box;
    for (const QRectF &r : set)
        box = box.isNull() ? r : box.united(r);
    return box.width() <= target.width() + 1 && box.height() <= target.height() + 1;
}

// Pairs of objects that cover a common area (touching edges do not count).
int overlaps(const std::vector<QRectF> &set)
{
    int n = 0;
    for (size_t i = 0; i < set.size(); ++i)
        for (size_t j = i + 1; j < set.size(); ++j) {
            const QRectF common = set[i].intersected(set[j]);
            // A common area thinner than half a unit in either direction, such as shared edges
            // after rounding, is not counted.
            n += common.width() > 0.5 && common.height() > 0.5;
        }
    return n;
}

} // namespace

FitResult fitSet(std::vector<Box> &layout, int page, const FitGeometry &geo)
{
    FitResult result;
    std::vector<size_t> members;
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxR = std::numeric_limits<double>::lowest();
    double maxB = std::numeric_limits<double>::lowest();
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i].page != page)
            continue;
        members.push_back(i);
        const QRectF &r = layout[i].rect;
        minX = std::min(minX, r.x());
        minY = std::min(minY, r.y());
        maxR = std::max(maxR, r.x() + r.width());
        maxB = std::max(maxB, r.y() + r.height());
    }
    result.target = fitTarget(page, geo);
    if (members.empty())
        return result;
    const double spanW = maxR - minX;
    const double spanH = maxB - minY;
    // A set without extent cannot be scaled, and a window without room would crush every object.
    if (!(spanW > 0) || !(spanH > 0) || !(result.target.width() > 0) ||
        !(result.target.height() > 0))
        return result;

    result.fitted = true;
    // Objects that span 400 x 300 in a 792 x 507 target give fx 1.98 and fy 1.69. Each object's
    // own width and height are multiplied by these; its position is not.
    result.fx = result.target.width() / spanW;
    result.fy = result.target.height() / spanH;

    std::vector<QRectF> set;
    set.reserve(members.size());
    for (size_t i : members)
        set.push_back(layout[i].rect);
    // start keeps the unscaled rectangles. pushApartPass reads the pivot's original edges from it,
    // and the fallback below rebuilds the set from it.
    const std::vector<QRectF> start = set;
    // Objects grow one at a time in layout order, with a push-apart after each. Later objects are
    // therefore measured against neighbours that have already moved.
    for (size_t k = 0; k < set.size(); ++k) {
        set[k].setWidth(atLeastOne(set[k].width() * result.fx));
        set[k].setHeight(atLeastOne(set[k].height() * result.fy));
        if (!pushApart(set, start, k, geo.gap))
            result.settled = false;
    }
    // Sizes grown in place with neighbours pushed apart can leave the set larger than its page
    // (objects pushed off it, clipped) or overlapping where they did not: then the arrangement is
    // scaled as a whole, positions with the sizes, which keeps it inside the target as designed.
    if (!withinTarget(set, result.target) || overlaps(set) > overlaps(start)) {
        // In the fallback, each object is placed at minX and minY plus its original offset times
        // the factors, so the set's top-left corner and its relative layout stay as before the
        // fit.
        for (size_t k = 0; k < set.size(); ++k)
            set[k] = QRectF(minX + (start[k].x() - minX) * result.fx, minY + (start[k].y() - minY) * result.fy,
                            atLeastOne(start[k].width() * result.fx), atLeastOne(start[k].height() * result.fy));
    }
    for (size_t m = 0; m < members.size(); ++m)
        layout[members[m]].rect = set[m];

    // centreGroup gets the centring area, which can differ from the target size the set was scaled
    // to.
    centreGroup(layout, page, fitCentringArea(page, geo));
    return result;
}

FitAllResult fitAllPages(std::vector<Box> &layout, const FitGeometry &geo)
{
    FitAllResult result;
    result.runLocSet = geo.layoutSet;
    // A single object is only centred in the page area, not scaled, and pageIndex stays -1.
    if (layout.size() == 1) {
        layout.front().rect = centredAlone(layout.front().rect, geo.pageArea);
    } else if (layout.size() > 1) {
        for (int tab = 1; tab <= 5; ++tab)
            fitSet(layout, tab, geo);
        result.pageIndex = 1;
    }
    if (!layout.empty())
        fitSet(layout, 0, geo);
    return result;
}

bool layoutWithinWindow(const std::vector<Box> &layout, const FitGeometry &geo)
{
    constexpr double slack = 1;
    // The room matches the bottom set in fitCentringArea: the remote control is taken off the
    // height in set 2 and off the width otherwise. Each check allows one unit of slack.
    QSizeF bottomRoom = geo.bottomPanel;
    if (geo.layoutSet == 2)
        bottomRoom.setHeight(bottomRoom.height() - geo.remoteControl.height());
    else
        bottomRoom.setWidth(bottomRoom.width() - geo.remoteControl.width());
    for (const Box &b : layout) {
        const QSizeF room = b.page == 0 ? bottomRoom : geo.firstPageBox;
        const QRectF &r = b.rect;
        if (r.x() < -slack || r.y() < -slack || r.x() + r.width() > room.width() + slack ||
            r.y() + r.height() > room.height() + slack)
            return false;
    }
    return true;
}

std::optional<FitAllResult> firstRunFit(std::vector<Box> &layout, const FitGeometry &geo,
                                        bool runLocOfActiveSet)
{
    if (runLocOfActiveSet)
        return std::nullopt;
    return fitAllPages(layout, geo);
}

WindowSizes windowSizes(const QSizeF &pageArea, const QSizeF &bottomPanel,
                        double remoteControlWidth)
{
    return {pageArea, QSizeF(bottomPanel.width() - remoteControlWidth, bottomPanel.height())};
}

RescaleFactors rescaleFactors(const WindowSizes &remembered, const WindowSizes &now)
{
    RescaleFactors f;
    f.fx = axisFactor(remembered.page.width(), now.page.width());
    f.fy = axisFactor(remembered.page.height(), now.page.height());
    f.bx = axisFactor(remembered.bottom.width(), now.bottom.width());
    f.by = axisFactor(remembered.bottom.height(), now.bottom.height());
    return f;
}

RescaleFactors rescaleToWindow(std::vector<Box> &layout, WindowSizes &remembered,
                               const WindowSizes &now)
{
    // The factors are taken from the remembered sizes before these are overwritten just below.
    // With the two steps swapped, every factor would be 1.
    const RescaleFactors f = rescaleFactors(remembered, now);
    // A size of nothing is never remembered: the next rescale would divide by it.
    remembered.page = QSizeF(keptIfEmpty(remembered.page.width(), now.page.width()),
                             keptIfEmpty(remembered.page.height(), now.page.height()));
    remembered.bottom = QSizeF(keptIfEmpty(remembered.bottom.width(), now.bottom.width()),
                               keptIfEmpty(remembered.bottom.height(), now.bottom.height()));
    for (Box &box : layout) {
        const bool bottom = box.page == 0;
        const double fx = bottom ? f.bx : f.fx;
        const double fy = bottom ? f.by : f.fy;
        QRectF &r = box.rect;
        // Coordinates of 4 or less stay, so an object against the top or left edge stays there.
        // With fx 1.25, x 100 becomes 125 while x 2 stays 2.
        const double x = r.x() > 4 ? r.x() * fx : r.x();
        const double y = r.y() > 4 ? r.y() * fy : r.y();
        r = QRectF(x, y, atLeastOne(r.width() * fx), atLeastOne(r.height() * fy));
    }
    return f;
}

ElementScale elementScale(const QSizeF &objectDesign, const QSizeF &objectNow)
{
    // A design size of 0 counts as 1, so nothing is divided by zero. A design width of 200 with a
    // current width of 300 gives fx 1.5.
    const double w0 = objectDesign.width() == 0 ? 1.0 : objectDesign.width();
    const double h0 = objectDesign.height() == 0 ? 1.0 : objectDesign.height();
    return {objectNow.width() / w0, objectNow.height() / h0};
}

QRectF scaleElement(const QRectF &elementDesign, const ElementScale &scale)
{
    // Position and size scale together, so an element keeps its place inside the object, and its
    // size never falls below kMinObjectSize.
    return QRectF(elementDesign.x() * scale.fx, elementDesign.y() * scale.fy,
                  atLeastOne(elementDesign.width() * scale.fx),
                  atLeastOne(elementDesign.height() * scale.fy));
}

} // namespace qn
