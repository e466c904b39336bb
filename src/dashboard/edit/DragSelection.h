#pragma once
// The editor's selection: one dashboard object at a time sits in a selection frame with grips.
// Dragging the frame moves the object, its grips resize it, the bottom toolbar nudges it a pixel at
// a time, and holding it at a page edge for a second (Timer_Pages) carries it to the neighbouring
// page or between a page and the bottom panel. A drop snaps it to its neighbours and writes its
// geometry to the layout file at once. Every rule about the frame's place lives here; the window
// draws the frame, the guide lines and moves the object's panel when told to.

#include "dashboard/edit/Snapping.h"
#include "platform/TTimer.h"
#include "records/DashboardModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

namespace qn {

struct STS_Record;

// The window's areas as the editor's rules see them.
struct EditArea {
    QSizeF page{0, 0};          // W x H: the area of a tab page
    double tabControlWidth = 0; // how far right an object on a tab page may reach
    QSizeF bottomPanel{0, 0};
    QRectF remoteControl;       // the remote-control panel's place on the bottom panel; empty: none
    int layoutSet = 1;
    int currentTab = 1; // 1..5
};

class DragSelection {
public:
    static constexpr int PagesMs = 1000; // Timer_Pages
    static constexpr int GripSize = 5;
    // An object is never smaller than this.
    static constexpr double MinSize = 1;
    // A page takes no more objects than a layout holds.
    static constexpr int PageCapacity = DashboardModel::MaxObjects;

    struct Deps {
        DashboardModel &board;
        STS_Record &sts; // GEN_Snap, GEN_SnapG, GEN_Offset, GEN_OffsetD, GEN_Guide
        TimerHost &timers;
        std::function<EditArea()> area;
    };

    explicit DragSelection(Deps deps);

    // ---- what the editor and the window provide (each may be left empty) ----
    std::function<void(bool on)> hold;        // swipes held while an object is held
    std::function<void()> releaseHoldLater;   // Timer_Gesture
    std::function<bool(int tab)> slideToTab;  // the tabs slide to tab 1..5; false when there is none
    std::function<void(int object)> placed;   // the object's panel moves to its rectangle
    std::function<void(int object)> resized;  // the object's elements follow its new size
    std::function<void(int object)> pageChanged; // the object's panel moves to its new page
    std::function<bool(int object)> writeGeometry; // the object's geometry into the layout file
    std::function<void(const QString &key)> refused; // said to the user (a full page), a text key
    std::function<void()> showBottomPanel;    // the bottom panel is shown when an object lands on it
    std::function<void()> onChanged;          // the frame, its page or the guides changed

    // ---- selecting ----
    // Selects object i, pressed at p in the object's coordinates, and starts a drag. Nothing
    // happens for an index that holds no object.
    bool select(int object, QPointF press);
    // Drops the frame; the object stays where the frame was.
    void deselect();
    // The drag ends without a drop (the selector button selects without a drag).
    void clearDrag();

    // ---- dragging ----
    // The pointer at pos in the frame's coordinates while the drag runs.
    void dragTo(QPointF pos);
    // Mouse release or leave while the drag runs.
    void drop();
    // Timer_Pages.
    void pagesTick();

    // ---- resizing and nudging ----
    // The grips moved the frame to rect (page coordinates).
    void resizeFrame(const QRectF &rect);
    // The grip was let go: the new geometry goes to the layout file.
    void resizeEnded();
    // The bottom toolbar; the frame stays on its page.
    void moveBy(double dx, double dy);
    void resizeBy(double dw, double dh);
    // The toolbar button was let go: the geometry goes to the layout file.
    void nudgeEnded();

    // ---- state ----
    int selected() const { return m_selected; }
    bool hasSelection() const { return m_selected >= 0; }
    bool dragging() const { return m_dragging; }
    QRectF frame() const { return m_frame; }
    // The page the frame is on: 0 the bottom panel, 1..5 a tab page.
    int framePage() const { return m_page; }
    bool onBottomPanel() const { return m_selected >= 0 && m_page == 0; }
    bool guidesShown() const;
    GuideLines guides() const;
    QPointF pressPoint() const { return m_press; }
    TTimer &pagesTimer() { return m_pages; }

    // The frame kept inside its page: the rules that every move ends with.
    QRectF keptInside(QRectF r, int page) const;
    // Guides again (GEN_Guide switched).
    void guidesChanged() { changed(); }

private:
    void follow();
    void changed();
    bool edgeReached(const QRectF &r) const;
    // Moves the selected object to page p (0..5); false (and a message) when that page is full.
    bool moveToPage(int page);
    void toCurrentPage();
    void toBottomPanel(bool set2);
    bool write();

    Deps m_deps;
    int m_selected = -1;
    int m_page = 1;
    QRectF m_frame;
    QPointF m_press;
    bool m_dragging = false;
    TTimer m_pages;
};

} // namespace qn
