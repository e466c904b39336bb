#pragma once
// The object editor: one dashboard object taken apart into selection frames, frame 0 for the
// object and one frame per element, laid out in the frame area below a preview of the elements.
// The user adds elements by kind, moves and resizes their frames, colours, deletes, clears, centres
// and lines them up, and finally saves, which turns the frames back into a layout section. This
// unit holds the frames and every rule about them; ObjectEditorWidget shows them with grips and
// previews and forwards the mouse. Nothing is written to the layout file before save.

#include "dashboard/ElementPreview.h"
#include "dashboard/LayoutFile.h"
#include "dashboard/Refresh.h"
#include "records/DashboardModel.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qn {

class Language;
struct STS_Record;

class ObjectEditor {
public:
    static constexpr double NewObjectWidth = 160;
    static constexpr double NewObjectHeight = 100;
    // A new element's frame before the user sizes it.
    static constexpr double NewFrameSize = 50;
    static constexpr double MinFrameSize = 4;
    static constexpr int GripSize = 5;
    static constexpr uint32_t SelectedColour = 0xFFFF0000; // "Red"
    // Steps the user can take back.
    static constexpr size_t UndoDepth = 100;

    struct Frame {
        int kind = 0;      // element kind; frame 0: the object kind
        QRectF rect;       // frame 0 in the frame area, elements relative to frame 0
        QString attributes; // colour (1), scale group (5), the other layout set's geometry
    };

    struct Deps {
        const DashboardModel &board;
        const STS_Record &sts; // FNT_Color for new frames
    };

    explicit ObjectEditor(Deps deps);

    // ---- opening and closing ----
    // A new object of kind t on page (0 the bottom panel, 1..5 a tab page), centred in an area of
    // the given size; a fuel object (16) and an oscilloscope (25) come with their usual elements.
    void openForKind(int objectKind, const QSizeF &area, int page);
    // Object a of the dashboard: shrunk to fit the area when it is larger (fx, fy), its elements as
    // frames in their current places. Fuel timers and unused kinds get no frame. False when a is
    // no object.
    bool openForObject(int object, const QSizeF &area, int page);
    // Frees everything; nothing is written.
    void close();
    bool isOpen() const { return m_open; }
    // The object being edited, -1 for a new one.
    int editedObject() const { return m_edited; }
    int objectKind() const { return m_frames.empty() ? 0 : m_frames.front().kind; }
    int page() const { return m_page; }
    double fx() const { return m_fx; }
    double fy() const { return m_fy; }

    // ---- state ----
    const std::vector<Frame> &frames() const { return m_frames; }
    int frameCount() const { return int(m_frames.size()); }
    int selected() const { return m_selected; }
    // The frame picked last, with the mouse or the selector button (-1 since opening): the
    // selector goes on from it.
    int lastPicked() const { return m_picked; }
    QSizeF area() const { return m_area; }
    // The working oscilloscope record (Exp, View, Range) of an oscilloscope object.
    const ScopePart &scope() const { return m_scope; }
    // Changes since the editor opened (or since the last save).
    bool dirty() const { return m_dirty; }
    // Element kinds of the add buttons: 30..39 for an oscilloscope, otherwise 1..12.
    std::vector<int> addableKinds() const;
    // The range gauge (12) only for the parameters with an optimal-mode range (kinds below 15).
    bool kindEnabled(int elementKind) const;

    // ---- editing ----
    // Appends a frame of kind k at 0,0 with the default size and the font colour; returns its index,
    // -1 when the kind has no control or the object holds all the elements it can.
    int addElement(int elementKind);
    // Selects frame i (-1: none).
    void select(int i);
    // The frame was dragged to topLeft: frame 0 stays centred, an element follows.
    void moveFrame(int i, const QPointF &topLeft);
    // The frame was resized by its grips (never below 4 pixels); frame 0 is centred again.
    void resizeFrame(int i, const QRectF &rect);
    // The bottom toolbar: moves the selected element (frame 1 or more), grows the selected frame.
    bool nudge(double dx, double dy);
    bool grow(double dw, double dh);
    // Removes the selected element (frame 1 or more); the frames after it close the gap.
    bool deleteSelected();
    // Removes every element.
    bool clearElements();
    // Colour (attribute 1) of the selected element (frame 1 or more).
    bool colourSelected(uint32_t colour);
    // Colour of the selected element, or none.
    bool selectedColour(uint32_t &colour) const;
    // Group operations; both end with fit. Modes: vertical 0 top, 1 centre, 2 bottom; horizontal
    // 0 left, 1 centre, 2 right.
    void alignGroup(int vertical, int horizontal);
    void lineUp(int vertical, int horizontal);
    // Elements moved to start at 4,4 and frame 0 sized around them with 4 pixels to spare.
    void fit();
    // Takes back the last change; false when there is none. A gesture is one change.
    bool undo();
    bool canUndo() const { return !m_undo.empty(); }
    size_t undoSteps() const { return m_undo.size(); }
    // A gesture: a frame or a grip dragged from press to release, a bottom toolbar button held
    // with its repeats. The frames as they were before it are kept once, however many moves it
    // makes, so that one undo takes the whole gesture back. A gesture that changes nothing leaves
    // no step. Beginning one ends the one before.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return m_gesture; }

    // A new size of the frame and preview areas (the window changed): frame 0 is centred again.
    void setArea(const QSizeF &area);

    // ---- saving ----
    // The object as the layout file gets it: frame 0's geometry with its top-left at position
    // (the dashboard selection's place for an edited object, frame 0's own otherwise).
    EditedObject edited(const QPointF &position) const;
    EditedObject edited() const { return edited(m_frames.empty() ? QPointF() : m_frames.front().rect.topLeft()); }
    void markSaved() { m_dirty = false; }

    // Geometry over the element frames (20000 and 0 when there are none).
    double lowestX() const;
    double lowestY() const;
    double greatestRight() const;
    double greatestBottom() const;

    // After every change of the frames, the selection or the open state.
    std::function<void()> onChanged;

private:
    void createFrame0(int kind, int page);
    void centre();
    // Keeps the frames for undo before a change: once per gesture, otherwise every time.
    void pushUndo();
    // A change that is always a step of its own (add, delete, clear, colour, align, line up).
    void pushStep();
    void changed();
    Frame newFrame(int kind, const QRectF &rect) const;
    void addFuelSet();
    void addScopeSet();

    Deps m_deps;
    bool m_open = false;
    int m_edited = -1;
    int m_page = 1;
    std::vector<Frame> m_frames;
    int m_selected = -1;
    int m_picked = -1;
    double m_fx = 1;
    double m_fy = 1;
    QSizeF m_area;
    ScopePart m_scope = ScopePart::defaults();
    bool m_dirty = false;
    struct Snapshot {
        std::vector<Frame> frames;
        int selected = -1;
    };
    std::vector<Snapshot> m_undo;
    bool m_gesture = false;
    bool m_gestureKept = false; // the gesture's step is on the undo stack
};

} // namespace qn
