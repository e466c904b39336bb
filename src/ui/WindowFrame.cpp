/*
 * Implements the frame rules as pure functions of rectangles and flags, keeping no state between
 * calls. edgeZone sorts a pointer into a border zone, which cursorForZone and edgesForZone map to
 * a pointer shape and window edges. During drags, resizeStep and moveStep turn each pointer
 * position into new bounds, and applyMinimumSize then grows them to the minimum.
 * afterMaximiseClick and afterMinimiseClick compute the next FrameState. placeWindow, withinScreen
 * and maximisedFallback fit bounds onto the screens' work areas.
 */
#include "ui/WindowFrame.h"

#include <algorithm>
#include <cmath>

namespace qn {

// The vertical band is chosen first, and the horizontal test then combines with it into a corner.
// For example, window (100,100,800,600) and pointer (102,698): 696<698<700 gives ZoneBottom, and
// 100<102<104 turns it into ZoneBottomLeft.
int edgeZone(QPoint pointer, QRect window)
{
    const int mx = pointer.x(), my = pointer.y();
    const int L = window.left(), T = window.top(), W = window.width(), H = window.height();

    int zone = ZoneNone;
    if (T < my && my < T + kEdgeBand)
        zone = ZoneTop;
    else if (T + H - kEdgeBand < my && my < T + H)
        zone = ZoneBottom;

    if (L < mx && mx < L + kEdgeBand)
        zone = zone == ZoneTop ? ZoneTopLeft : zone == ZoneBottom ? ZoneBottomLeft : ZoneLeft;
    else if (L + W - kEdgeBand < mx && mx < L + W)
        zone = zone == ZoneTop ? ZoneTopRight : zone == ZoneBottom ? ZoneBottomRight : ZoneRight;
    return zone;
}

bool edgeZonesActive(bool editorActive, bool fullScreen, WindowState state, bool edgeDragRunning)
{
    return !editorActive && !fullScreen && state == WindowState::Normal && !edgeDragRunning;
}

FrameCursor cursorForZone(int zone)
{
    switch (zone) {
    case ZoneLeft:
    case ZoneRight:
        return FrameCursor::Horizontal;
    case ZoneTop:
    case ZoneBottom:
        return FrameCursor::Vertical;
    case ZoneTopLeft:
    case ZoneBottomRight:
        return FrameCursor::DiagonalTLBR;
    case ZoneBottomLeft:
    case ZoneTopRight:
        return FrameCursor::DiagonalTRBL;
    default:
        return FrameCursor::Default;
    }
}

Qt::Edges edgesForZone(int zone)
{
    switch (zone) {
    case ZoneLeft:
        return Qt::LeftEdge;
    case ZoneTopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case ZoneBottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case ZoneRight:
        return Qt::RightEdge;
    case ZoneTopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case ZoneBottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case ZoneTop:
        return Qt::TopEdge;
    case ZoneBottom:
        return Qt::BottomEdge;
    default:
        return {};
    }
}

// The first switch moves one axis of each zone and the second adds the other axis for the corners.
// ZoneTopRight does top first and then right.
QRect resizeStep(int zone, QPoint pointer, QRect window)
{
    const int x = pointer.x(), y = pointer.y();
    int L = window.left(), T = window.top(), W = window.width(), H = window.height();

    // The dragged edge follows the pointer; a right or bottom edge lands two pixels past it so
    // that the pointer stays inside the band while it moves.
    switch (zone) {
    case ZoneLeft:
    case ZoneTopLeft:
    case ZoneBottomLeft:
        // The right edge stays put: with L=100 and W=800, a pointer at x=90 gives W=810 and L=90,
        // so L+W is still 900.
        W = L + W - x;
        L = x;
        break;
    case ZoneRight:
    case ZoneBottomRight:
        // With L=100, a pointer at x=899 gives W=801, so L+W is 901.
        W = x - L + 2;
        break;
    case ZoneTopRight:
    case ZoneTop:
        H = T + H - y;
        T = y;
        break;
    case ZoneBottom:
        H = y - T + 2;
        break;
    default:
        // ZoneNone and any code outside 1..8 leave the bounds unchanged.
        return window;
    }

    switch (zone) {
    case ZoneTopLeft:
        H = T + H - y;
        T = y;
        break;
    case ZoneBottomLeft:
    case ZoneBottomRight:
        H = y - T + 2;
        break;
    case ZoneTopRight:
        W = x - L + 2;
        break;
    default:
        break;
    }
    return QRect(L, T, W, H);
}

// The x offset is truncated here, while y is truncated only after subtraction in moveStep. For
// example, press (10.7,5.5) and pointer (300.2,200.0) give L=trunc(290.2)=290 and
// T=trunc(194.5)=194.
MoveOffset moveOffset(QPointF pressInWindow)
{
    return MoveOffset{static_cast<int>(std::trunc(pressInWindow.x())), pressInWindow.y()};
}

QRect moveStep(MoveOffset offset, QPointF pointer, QRect window)
{
    const int T = static_cast<int>(std::trunc(pointer.y() - offset.y));
    const int L = static_cast<int>(std::trunc(pointer.x() - offset.x));
    return QRect(L, T, window.width(), window.height());
}

QRect maximisedFallback(QRect window, const QList<QRect> &workAreas, int slack)
{
    // With no screens the result is the null rectangle, which reads the same as already covering
    // the area.
    if (workAreas.isEmpty())
        return {};
    QRect area = workAreas.first();
    for (const QRect &a : workAreas)
        if (a.contains(window.center())) {
            area = a;
            break;
        }
    // Slack absorbs decorations or rounding. A 1910x1040 window against a 1920x1050 area with
    // slack 16 counts as covering (1926>=1920, 1056>=1050). A 1900-wide window does not
    // (1916<1920).
    const bool covers = window.width() + slack >= area.width() && window.height() + slack >= area.height();
    return covers ? QRect() : area;
}

// Only the size grows; left and top stay, so 250x150 at (10,10) becomes 300x200 at (10,10).
QRect applyMinimumSize(QRect window)
{
    return QRect(window.left(), window.top(), std::max(window.width(), kMinWindowWidth),
                 std::max(window.height(), kMinWindowHeight));
}

const char *maxButtonStyle(MaxButtonRole role)
{
    return role == MaxButtonRole::Restore ? "deleteitembutton" : "addtoolbutton";
}

FrameState afterMaximiseClick(FrameState s)
{
    if (s.state != WindowState::Normal) {
        s.fullScreen = false;
        s.maxButton = MaxButtonRole::Maximise;
        s.state = WindowState::Normal;
        // The tag set here is what afterMinimiseClick later reads to pick the restored state.
        s.tag = kTagNormal;
    } else {
        s.fullScreen = true;
        s.maxButton = MaxButtonRole::Restore;
        s.state = WindowState::Maximised;
        s.tag = kTagMaximised;
    }
    return s;
}

FrameState afterMinimiseClick(FrameState s)
{
    if (s.state != WindowState::Minimised)
        s.state = WindowState::Minimised;
    else
        s.state = s.tag == kTagMaximised ? WindowState::Maximised : WindowState::Normal;
    return s;
}

namespace {

int64_t area(const QRect &r)
{
    // The product is 64-bit because clamped sides of up to 2^20 would overflow int.
    return r.isEmpty() ? 0 : int64_t(r.width()) * r.height();
}

// Shrinks r to fit into wa and pushes it inside, keeping as much of its position as it can.
QRect fitInto(QRect r, const QRect &wa)
{
    // W never exceeds the work area's side, so the clamp's upper bound is never below its lower.
    // For example, r (1800,100,400,300) in (0,0,1920,1040) moves to (1520,100).
    const int W = std::min(r.width(), wa.width());
    const int H = std::min(r.height(), wa.height());
    const int L = std::clamp(r.left(), wa.left(), wa.left() + wa.width() - W);
    const int T = std::clamp(r.top(), wa.top(), wa.top() + wa.height() - H);
    return QRect(L, T, W, H);
}

QRect centredIn(int W, int H, const QRect &wa)
{
    // Integer halving rounds toward zero, so 300x200 in (0,0,1920,1040) lands at (810,420).
    return QRect(wa.left() + (wa.width() - W) / 2, wa.top() + (wa.height() - H) / 2, W, H);
}

// Far beyond any desktop, yet small enough that no sum of two of them overflows.
constexpr int kMaxCoordinate = 1 << 20;

QRect normalBounds(const STS_Record &sts, const QList<QRect> &allScreens)
{
    // A width or height below the minimum (a damaged settings file) would give an unusable window.
    const int W = std::clamp<int>(sts.GEN_Width, kMinWindowWidth, kMaxCoordinate);
    const int H = std::clamp<int>(sts.GEN_Height, kMinWindowHeight, kMaxCoordinate);
    const int X = std::clamp<int>(sts.GEN_Pos_X, -kMaxCoordinate, kMaxCoordinate);
    const int Y = std::clamp<int>(sts.GEN_Pos_Y, -kMaxCoordinate, kMaxCoordinate);
    // The centring test uses the clamped values, so a saved position of exactly 0,0 always
    // centres.
    const bool centre = X == 0 && Y == 0;

    QList<QRect> screens;
    for (const QRect &wa : allScreens)
        if (!wa.isEmpty())
            screens.append(wa);
    // Empty work areas are dropped first; with none left, the clamped saved bounds are used
    // unplaced.
    if (screens.isEmpty())
        return QRect(X, Y, W, H);

    const QRect &primary = screens.front();
    if (centre) {
        const QRect fitted = fitInto(QRect(primary.topLeft(), QSize(W, H)), primary);
        return centredIn(fitted.width(), fitted.height(), primary);
    }

    const QRect saved(X, Y, W, H);
    // Wholly on the screens (possibly across two of them): leave it where the user put it.
    int64_t covered = 0;
    const QRect *best = nullptr;
    // Starting at 0, best stays null when no screen overlaps the window at all.
    int64_t bestArea = 0;
    for (const QRect &wa : screens) {
        const int64_t a = area(saved.intersected(wa));
        covered += a;
        if (a > bestArea) {
            bestArea = a;
            best = &wa;
        }
    }
    // The intersections are summed, so a window spanning two side-by-side screens counts as wholly
    // shown.
    if (covered >= area(saved))
        return saved;
    if (!best) {
        // Its monitor is gone: bring it to the middle of the primary work area.
        const QRect fitted = fitInto(QRect(primary.topLeft(), QSize(W, H)), primary);
        return centredIn(fitted.width(), fitted.height(), primary);
    }
    // A window only partly shown is pushed into, and if needed shrunk to, the screen it overlaps
    // most.
    return fitInto(saved, *best);
}

} // namespace

QRect withinScreen(QRect window, const QList<QRect> &workAreas)
{
    int64_t covered = 0;
    const QRect *best = nullptr;
    // Starting at -1, the first non-empty work area becomes best even with no overlap.
    int64_t bestArea = -1;
    for (const QRect &wa : workAreas) {
        if (wa.isEmpty())
            continue;
        const int64_t a = area(window.intersected(wa));
        covered += a;
        if (a > bestArea) {
            bestArea = a;
            best = &wa;
        }
    }
    // An empty window has area 0, so it is always returned as it is.
    if (!best || covered >= area(window))
        return window;
    // A window no larger than its best screen is kept even if it hangs off that screen; only an
    // oversized one is refitted.
    if (window.width() <= best->width() && window.height() <= best->height())
        return window;
    return fitInto(window, *best);
}

Placement placeWindow(STS_Record &sts, const QList<QRect> &screens)
{
    Placement p;
    p.bounds = normalBounds(sts, screens);
    // The GEN_ fields receive the clamped and fitted bounds, so the settings hold what was
    // applied.
    sts.GEN_Pos_X = p.bounds.left();
    sts.GEN_Pos_Y = p.bounds.top();
    sts.GEN_Width = p.bounds.width();
    sts.GEN_Height = p.bounds.height();
    // Full_Screen leaves bounds as the normal bounds that a later restore returns to.
    if (sts.Full_Screen) {
        p.maximised = true;
        p.tag = kTagMaximised;
        p.maxButton = MaxButtonRole::Restore;
    }
    return p;
}

} // namespace qn
