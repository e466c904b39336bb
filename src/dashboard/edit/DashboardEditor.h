#pragma once
// The dashboard editor: the mode in which the window header becomes a toolbar of eight buttons and
// the bottom panel gets eight repeating buttons and the selector button. It enters (refused while
// an oscilloscope records or shows a file) and leaves (event 12), carries out every toolbar button
// on the page level and, while the object editor is open on one object, on that object, cycles the
// selection with the selector button, asks its questions on the message bar (kind 30) and acts on
// their answers. The window builds the toolbars from toolbarButtons() and forwards the clicks.

#include "dashboard/edit/DragSelection.h"
#include "dashboard/edit/Fitting.h"
#include "records/DashboardModel.h"
#include "ui/MessageSink.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace qn {

class Language;
class ObjectEditor;
class PageSwitcher;
struct STS_Record;

// One button of the editor's toolbars: its name is also its picture's file name (".png").
struct ToolbarButton {
    QString name;
    bool checkable = false; // stays pressed
    bool checked = false;
    bool repeats = false;   // repeats while held
    bool operator==(const ToolbarButton &) const = default;
};

class DashboardEditor {
public:
    static constexpr int LeaveEvent = 12;
    static constexpr int LeaveDelayMs = 100;
    static constexpr int QuestionKind = 30;
    static constexpr int ButtonCount = 8;

    // Top toolbar buttons (numbered 1..8 by the Parts; here by their role).
    enum Top { Center = 1, LineUp, Del, Add, Guide, Snap, Edit, Exit };
    // Bottom toolbar buttons.
    enum Bottom { IncWidth = 1, DecWidth, IncHeight, DecHeight, Up, Down, Left, Right };

    struct Deps {
        DashboardModel &board;
        STS_Record &sts;
        Language &language;
        DragSelection &selection;
        ObjectEditor &objects;
        PageSwitcher &pages;
        QString layoutFile; // the working layout file
        std::function<EditArea()> area;
        std::function<bool()> scopeActive; // an oscilloscope records or shows a file
        std::function<void(bool translate, int kind, const QString &text, MsgColour colour)> message;
        std::function<void(int code, int delayMs)> postEvent;
    };

    // What the window does for the editor (each may be left empty).
    struct View {
        std::function<void(bool on)> showToolbars;    // toolbars and selector in, header and panel out
        std::function<void()> toolbarsChanged;        // pictures and pressed states to show again
        std::function<void(bool open)> showObjectEditor; // the object editor's areas in place of the pages
        std::function<QSizeF()> objectEditorArea;     // the preview area's size
        std::function<void()> openGeneralData;        // "Add": a new object is chosen there
        std::function<void()> openColourPicker;       // the selection form, selector 16
        std::function<void(int object)> objectRectChanged; // an object's rectangle was set anew
        std::function<void(int object)> deleteObject; // frees the object's controls and its slots
        std::function<void()> reload;                 // the dashboard built again from the file
        std::function<FitGeometry()> fitGeometry;     // for fitting the bottom panel's objects
        std::function<void(bool on)> statusStripHeld; // the status strip gives way to the editor
    } view;

    explicit DashboardEditor(Deps deps);

    // ---- the mode ----
    // True when the editor is (now) active; false when an oscilloscope records or shows a file.
    bool enter();
    // Event 12: closes the object editor when it is open, otherwise leaves the editor.
    void leave();
    bool active() const { return m_active; }
    bool objectEditorOpen() const;

    // ---- the toolbars ----
    std::vector<ToolbarButton> topButtons() const;
    std::vector<ToolbarButton> bottomButtons() const;
    // A click on top button n (1..8); checked: the pressed state of buttons 5 and 6.
    void topClick(int n, bool checked = false);
    // A click (or a repeat) of bottom button n; bottomReleased when the button is let go.
    void bottomClick(int n);
    void bottomReleased();
    // The selector button: the next object (or element) is selected.
    void selectorClick();
    int selectorTag() const { return m_selectorTag; }
    QString selectorText() const;

    // ---- from the dashboard and the forms ----
    // A press on an object (list Objects) or an element; index is the control's list index, pos the
    // point in the object's coordinates. Outside the editor only a press on the object itself
    // selects (and so opens the editor).
    bool press(DashList list, int index, QPointF pos);
    // A long tap on an object or element outside the editor.
    void longTap();
    // A new object of kind t in the object editor (the general data form, the oscilloscope form's
    // "Create"); the editor opens first when it is not active. False when it is refused.
    bool createObject(int objectKind);
    // The general data form's first row while the editor is active: a picture object is added.
    void addPicture();
    // The object editor on the selected object ("Edit").
    bool editSelected();
    // The object editor's save: the object written into the layout file and the dashboard built
    // again. False (the object editor stays open) when it cannot be written.
    bool saveObject();
    // A colour chosen in the selection form for the selected element.
    void elementColour(uint32_t colour);
    // Takes back the last change of the object editor.
    bool undo();

    // ---- questions ----
    // The answer to the message-bar question of kind 30.
    void answer(int kind, bool yes);
    // The question waiting for its answer (for tests and the window): a delete, or the object
    // editor's unsaved changes (yes saves them, no discards them) when it is left or when the
    // program closes.
    enum class Pending { None, DeleteObject, DeleteElement, UnsavedObject, UnsavedBeforeClose };
    Pending pending() const { return m_pending; }
    // The program is asked to close. With unsaved changes in the object editor the question comes
    // first and true is returned: once it is answered and the object saved or discarded,
    // closeGoesOn carries the close on. A save that fails is said and the close waits.
    bool askBeforeClose();
    std::function<void()> closeGoesOn;

    // Writes the whole layout file; a failure is said on the message bar.
    bool saveLayout();

private:
    void ask(Pending action, const QString &text);
    void arrange(bool lineUp);
    void fitBottom();
    void deleteSelectedObject();
    void openObjectEditor(int object);
    void closeObjectEditor();
    void cannotSave();
    void layoutFull();
    EditArea area() const;
    int objectEditorPage() const;

    Deps m_deps;
    bool m_active = false;
    int m_selectorTag = -1;
    Pending m_pending = Pending::None;
    bool m_nudged = false;
};

} // namespace qn
