/*
 * Carries out the editor mode: enter and leave switch the toolbars and the status strip, and
 * toolbar clicks act on the page's objects through the drag selection or, while the object editor
 * is open, on its frames through ObjectEditor. A question stores its action in m_pending and
 * answer consumes it exactly once. Page changes are written back with saveLayout, an edited object
 * with saveEditedObject, and the dashboard is then built again through view.reload. m_selectorTag
 * remembers where the selector button stands, and m_nudged whether bottom-button steps were taken
 * since the last release.
 */
#include "dashboard/edit/DashboardEditor.h"

#include "dashboard/LayoutFile.h"
#include "dashboard/ObjectEditor.h"
#include "dashboard/edit/PageSwitcher.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// Rounds each value to the nearest integer and keeps width and height at least 1, e.g. (10.4,
// 20.6, 0.3, 99.5) becomes (10, 21, 1, 100).
QRect pixels(const QRectF &r)
{
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), std::max(1, int(std::lround(r.width()))),
                 std::max(1, int(std::lround(r.height()))));
}

} // namespace

DashboardEditor::DashboardEditor(Deps deps) : m_deps(std::move(deps)) {}

EditArea DashboardEditor::area() const
{
    return m_deps.area ? m_deps.area() : EditArea{};
}

bool DashboardEditor::objectEditorOpen() const
{
    return m_deps.objects.isOpen();
}

// A second enter while active changes nothing and reports success; a refusal leaves everything as
// it was, and a successful entry starts with no selector position and no pending question.
bool DashboardEditor::enter()
{
    if (m_active)
        return true;
    if (m_deps.scopeActive && m_deps.scopeActive())
        return false;
    if (view.statusStripHeld)
        view.statusStripHeld(true);
    m_active = true;
    m_selectorTag = -1;
    m_pending = Pending::None;
    if (view.showToolbars)
        view.showToolbars(true);
    return true;
}

// With the object editor open, only it is closed and the editor stays active, so leaving entirely
// takes a second leave.
void DashboardEditor::leave()
{
    if (objectEditorOpen()) {
        closeObjectEditor();
        return;
    }
    if (!m_active)
        return;
    m_active = false;
    m_pending = Pending::None;
    m_deps.selection.deselect();
    if (view.showToolbars)
        view.showToolbars(false);
    if (view.statusStripHeld)
        view.statusStripHeld(false);
}

// The same eight positions change meaning in the object editor: Add becomes Clear, Snap becomes an
// uncheckable Color and Edit becomes Save; Guide and Snap show their pressed state from the
// settings.
std::vector<ToolbarButton> DashboardEditor::topButtons() const
{
    const bool oe = objectEditorOpen();
    const STS_Record &s = m_deps.sts;
    return {
        {QStringLiteral("Center")},
        {QStringLiteral("LineUp")},
        {QStringLiteral("Del")},
        {oe ? QStringLiteral("Clear") : QStringLiteral("Add")},
        {QStringLiteral("Guide"), true, s.GEN_Guide},
        oe ? ToolbarButton{QStringLiteral("Color")} : ToolbarButton{QStringLiteral("Snap"), true, s.GEN_Snap},
        {oe ? QStringLiteral("Save") : QStringLiteral("Edit")},
        {QStringLiteral("Exit")},
    };
}

std::vector<ToolbarButton> DashboardEditor::bottomButtons() const
{
    std::vector<ToolbarButton> out;
    for (const char *name : {"Inc_H", "Dec_H", "Inc_W", "Dec_W", "Up", "Down", "Left", "Right"})
        out.push_back(ToolbarButton{QString::fromLatin1(name), false, false, true});
    return out;
}

QString DashboardEditor::selectorText() const
{
    return m_deps.language.text(QStringLiteral("Select_Object"));
}

void DashboardEditor::cannotSave()
{
    if (m_deps.message)
        m_deps.message(true, MsgKind::ErrorWithOk, QString::fromLatin1(LayoutSaveFailedKey), MsgColour::Error);
}

void DashboardEditor::layoutFull()
{
    // The message text names the limit of 50, so changing MaxObjects stops the build until the
    // message is checked.
    static_assert(DashboardModel::MaxObjects == 50, "the message names the number");
    if (m_deps.message)
        m_deps.message(true, MsgKind::ErrorWithOk, QString::fromLatin1(LayoutFullKey), MsgColour::Warning);
}

bool DashboardEditor::saveLayout()
{
    if (qn::saveLayout(m_deps.board, m_deps.layoutFile) == LayoutSaveResult::Saved)
        return true;
    cannotSave();
    return false;
}

// The action is stored before the question is sent, so an answer given during the message call
// already finds it; the text comes translated, hence false.
void DashboardEditor::ask(Pending action, const QString &text)
{
    m_pending = action;
    if (m_deps.message)
        m_deps.message(false, QuestionKind, text, MsgColour::Warning);
}

void DashboardEditor::answer(int kind, bool yes)
{
    if (kind != QuestionKind)
        return;
    // std::exchange clears the pending action before acting, so a question is answered once and a
    // repeated answer of kind 30 does nothing.
    switch (std::exchange(m_pending, Pending::None)) {
    case Pending::DeleteObject:
        if (yes)
            deleteSelectedObject();
        break;
    case Pending::DeleteElement:
        if (yes)
            m_deps.objects.deleteSelected();
        break;
    // saveObject closes the object editor only when the save succeeds; a failed save keeps it open
    // with the changes.
    case Pending::UnsavedObject:
        // Saving closes the object editor too; without saving event 12 closes it.
        if (yes)
            saveObject();
        else if (m_deps.postEvent)
            m_deps.postEvent(LeaveEvent, LeaveDelayMs);
        break;
    case Pending::UnsavedBeforeClose:
        // The pending action is already cleared here, so after a failed save the close is not
        // resumed by a later answer; a new close asks again.
        if (yes && !saveObject())
            return; // said on the message bar; the program stays open with the object
        if (!yes)
            closeObjectEditor();
        if (closeGoesOn)
            closeGoesOn();
        break;
    case Pending::None:
        break;
    }
}

// False means there is nothing to ask and the caller can close at once.
bool DashboardEditor::askBeforeClose()
{
    if (!objectEditorOpen() || !m_deps.objects.dirty())
        return false;
    ask(Pending::UnsavedBeforeClose, m_deps.language.text(QStringLiteral("MSG_EDT_Not_Saved")));
    return true;
}

void DashboardEditor::topClick(int n, bool checked)
{
    if (!m_active)
        return;
    const QString sure = m_deps.language.text(QStringLiteral("MSG_Are_You_Sure"));
    // Object editor branch: the buttons act on the open object's frames, and the Del question
    // deletes the selected frame rather than the object.
    if (objectEditorOpen()) {
        ObjectEditor &oe = m_deps.objects;
        switch (n) {
        case Center: oe.alignGroup(1, 1); break;
        case LineUp: oe.lineUp(1, 1); break;
        case Del: ask(Pending::DeleteElement, sure); break;
        case Add: oe.clearElements(); break;
        case Guide:
            m_deps.sts.GEN_Guide = checked;
            oe.select(oe.selected()); // the guides follow
            break;
        case Snap:
            // The colour picker opens only when the selected frame index is 1 or more, so frame 0
            // or no selection opens nothing.
            if (oe.selected() >= 1 && view.openColourPicker)
                view.openColourPicker();
            break;
        case Edit: saveObject(); break;
        // A clean object posts event 12 directly, which leave turns into closing the object
        // editor.
        case Exit:
            if (oe.dirty())
                ask(Pending::UnsavedObject, m_deps.language.text(QStringLiteral("MSG_EDT_Not_Saved")));
            else if (m_deps.postEvent)
                m_deps.postEvent(LeaveEvent, LeaveDelayMs);
            break;
        default: break;
        }
        return;
    }
    switch (n) {
    case Center: arrange(false); break;
    case LineUp: arrange(true); break;
    case Del: ask(Pending::DeleteObject, sure); break;
    case Add:
        // The object is chosen in the form and opens in the object editor: nothing stays held.
        m_deps.selection.deselect();
        if (view.openGeneralData)
            view.openGeneralData();
        break;
    case Guide:
        m_deps.sts.GEN_Guide = checked;
        m_deps.selection.guidesChanged();
        break;
    case Snap: m_deps.sts.GEN_Snap = checked; break;
    case Edit: editSelected(); break;
    // The leave is only posted with a delay, so the whole layout is written before it is handled.
    case Exit:
        if (m_deps.postEvent)
            m_deps.postEvent(LeaveEvent, LeaveDelayMs);
        saveLayout();
        break;
    default: break;
    }
}

// In the object editor the first click of a hold begins a gesture and its repeats join it, so the
// hold is one undo step ended by bottomReleased. On the page a step needs a selection; an unknown
// button returns before m_nudged is set.
void DashboardEditor::bottomClick(int n)
{
    if (!m_active)
        return;
    if (objectEditorOpen()) {
        ObjectEditor &oe = m_deps.objects;
        // A button held with its repeats is one step to take back; its release ends it.
        if (!oe.inGesture())
            oe.beginGesture();
        switch (n) {
        case IncWidth: oe.grow(1, 0); break;
        case DecWidth: oe.grow(-1, 0); break;
        case IncHeight: oe.grow(0, 1); break;
        case DecHeight: oe.grow(0, -1); break;
        case Up: oe.nudge(0, -1); break;
        case Down: oe.nudge(0, 1); break;
        case Left: oe.nudge(-1, 0); break;
        case Right: oe.nudge(1, 0); break;
        default: break;
        }
        return;
    }
    DragSelection &s = m_deps.selection;
    if (!s.hasSelection())
        return;
    switch (n) {
    case IncWidth: s.resizeBy(1, 0); break;
    case DecWidth: s.resizeBy(-1, 0); break;
    case IncHeight: s.resizeBy(0, 1); break;
    case DecHeight: s.resizeBy(0, -1); break;
    case Up: s.moveBy(0, -1); break;
    case Down: s.moveBy(0, 1); break;
    case Left: s.moveBy(-1, 0); break;
    case Right: s.moveBy(1, 0); break;
    default: return;
    }
    m_nudged = true;
}

// endGesture is called whenever the object editor is open, and nudgeEnded only once per hold that
// actually moved a still-held selection.
void DashboardEditor::bottomReleased()
{
    if (objectEditorOpen())
        m_deps.objects.endGesture();
    if (m_nudged && m_deps.selection.hasSelection())
        m_deps.selection.nudgeEnded();
    m_nudged = false;
}

void DashboardEditor::selectorClick()
{
    if (!m_active)
        return;
    if (objectEditorOpen()) {
        ObjectEditor &oe = m_deps.objects;
        if (oe.frameCount() == 0)
            return;
        // On from the frame picked last, whether by the mouse or by this button.
        m_selectorTag = oe.lastPicked() + 1;
        // A position past the last frame or below 0 wraps to frame 0, e.g. with 3 frames and frame
        // 2 picked last the next is frame 0.
        if (m_selectorTag > oe.frameCount() - 1 || m_selectorTag < 0)
            m_selectorTag = 0;
        oe.select(m_selectorTag);
        return;
    }
    // Candidates are the objects shown on page 0 or on the current tab, in index order;
    // m_selectorTag holds a position in this list, not an object index.
    const int tab = area().currentTab;
    std::vector<int> candidates;
    for (size_t i = 0; i < m_deps.board.objects.size(); ++i)
        if (const DashObject *o = m_deps.board.object(int(i)); o && (o->shownPage() == 0 || o->shownPage() == tab))
            candidates.push_back(int(i));
    if (candidates.empty())
        return;
    // On from the object selected last, whether by the mouse or by this button.
    if (const auto at = std::find(candidates.begin(), candidates.end(), m_deps.selection.selected());
        at != candidates.end())
        m_selectorTag = int(at - candidates.begin());
    // E.g. candidates {2, 5, 7} with 5 selected: position 1 becomes 2 and object 7 is selected;
    // with 7 selected the position wraps to 0 and object 2 follows. With no candidate selected the
    // stored position is simply advanced.
    ++m_selectorTag;
    if (m_selectorTag >= int(candidates.size()) || m_selectorTag < 0)
        m_selectorTag = 0;
    // The object is selected at its point (1, 1) and the drag state is cleared, since no pointer
    // is down on the dashboard.
    m_deps.selection.select(candidates[size_t(m_selectorTag)], QPointF(1, 1));
    m_deps.selection.clearDrag();
}

// A press on an element counts only while the editor is active and is mapped to the element's
// owning object; an index out of range or an empty slot leaves object at -1.
bool DashboardEditor::press(DashList list, int index, QPointF pos)
{
    if (objectEditorOpen())
        return false; // the object editor works on its own object
    if (m_deps.scopeActive && m_deps.scopeActive())
        return false;
    int object = -1;
    if (list == DashList::Objects) {
        object = index;
    } else {
        if (!m_active)
            return false;
        const auto &elements = m_deps.board.elements(list);
        if (index >= 0 && size_t(index) < elements.size() && elements[size_t(index)])
            object = elements[size_t(index)]->object();
    }
    if (!m_deps.board.object(object))
        return false;
    // The selection is made before entering, and undone if entering is refused, so a press never
    // leaves a selection outside the editor.
    const bool wasActive = m_active;
    if (!m_deps.selection.select(object, pos))
        return false;
    if (!wasActive) {
        if (!enter()) {
            m_deps.selection.deselect();
            return false;
        }
        m_selectorTag = object;
    }
    return true;
}

// A refused entry is ignored here.
void DashboardEditor::longTap()
{
    if (!m_active)
        enter();
}

// The tab is kept within 1..PageCount-1, so tab 0 opens on page 1.
int DashboardEditor::objectEditorPage() const
{
    return std::clamp(area().currentTab, 1, PageCount - 1);
}

// The areas are shown before the preview size is asked for, with 400x300 when the window gives
// none; an object on the bottom panel opens on page 0, and a negative object only shows the areas.
void DashboardEditor::openObjectEditor(int object)
{
    if (view.showObjectEditor)
        view.showObjectEditor(true);
    const QSizeF size = view.objectEditorArea ? view.objectEditorArea() : QSizeF(400, 300);
    m_selectorTag = -1;
    if (object >= 0) {
        const int page = m_deps.selection.onBottomPanel() ? 0 : objectEditorPage();
        m_deps.objects.openForObject(object, size, page);
    }
    if (view.toolbarsChanged)
        view.toolbarsChanged();
}

// Closing also drops any pending question, so an answer about the closed object's frames or
// changes does nothing.
void DashboardEditor::closeObjectEditor()
{
    m_deps.objects.close();
    m_pending = Pending::None;
    m_selectorTag = -1;
    if (view.showObjectEditor)
        view.showObjectEditor(false);
    if (view.toolbarsChanged)
        view.toolbarsChanged();
}

// Refused while the object editor is open or when entering is refused; an active editor drops its
// selection first.
bool DashboardEditor::createObject(int objectKind)
{
    if (objectEditorOpen())
        return false;
    if (m_active)
        m_deps.selection.deselect();
    else if (!enter())
        return false;
    if (view.showObjectEditor)
        view.showObjectEditor(true);
    const QSizeF size = view.objectEditorArea ? view.objectEditorArea() : QSizeF(400, 300);
    m_selectorTag = -1;
    m_deps.objects.openForKind(objectKind, size, objectEditorPage());
    if (view.toolbarsChanged)
        view.toolbarsChanged();
    return true;
}

// The picture object is appended straight into the working file for the active set, and the
// dashboard is rebuilt from it only on success.
void DashboardEditor::addPicture()
{
    const LayoutSaveResult r = appendPictureObject(m_deps.board.activeSet, m_deps.layoutFile);
    if (r == LayoutSaveResult::Failed) {
        cannotSave();
        return;
    }
    if (r == LayoutSaveResult::Full) {
        layoutFull();
        return;
    }
    m_deps.selection.deselect();
    if (view.reload)
        view.reload();
}

bool DashboardEditor::editSelected()
{
    if (!m_active || objectEditorOpen() || !m_deps.selection.hasSelection())
        return false;
    openObjectEditor(m_deps.selection.selected());
    return true;
}

// Fails without an open object editor. On success the edits are marked saved before the editor
// closes, then the selection is dropped and the dashboard is rebuilt from the file; on Failed or
// Full it stays open.
bool DashboardEditor::saveObject()
{
    ObjectEditor &oe = m_deps.objects;
    if (!oe.isOpen())
        return false;
    const int edited = oe.editedObject();
    const DashObject *o = m_deps.board.object(edited);
    // An object being edited keeps its place on the dashboard; a new one lands where frame 0 is.
    const QPointF at = o ? QPointF(o->rect.topLeft()) : oe.frames().front().rect.topLeft();
    // -1 tells the save that a new object is appended rather than replacing the edited one.
    const LayoutSaveResult r = saveEditedObject(m_deps.board, o ? edited : -1, oe.edited(at), m_deps.layoutFile);
    if (r == LayoutSaveResult::Failed) {
        cannotSave();
        return false;
    }
    if (r == LayoutSaveResult::Full) {
        layoutFull();
        return false;
    }
    oe.markSaved();
    closeObjectEditor();
    m_deps.selection.deselect();
    if (view.reload)
        view.reload();
    return true;
}

void DashboardEditor::elementColour(uint32_t colour)
{
    m_deps.objects.colourSelected(colour);
}

bool DashboardEditor::undo()
{
    return objectEditorOpen() && m_deps.objects.undo();
}

// The selection is dropped before the delete, so it never names a removed index; the model deletes
// the object itself only when the window has no hook.
void DashboardEditor::deleteSelectedObject()
{
    DragSelection &s = m_deps.selection;
    if (!s.hasSelection())
        return; // asked, and nothing to do
    const int object = s.selected();
    s.deselect();
    if (view.deleteObject)
        view.deleteObject(object);
    else
        m_deps.board.deleteObject(object);
    // The indexes become dense again through the file.
    saveLayout();
    if (view.reload)
        view.reload();
}

// Every object goes in as a box with its shown page and current rectangle; arrangePage works on
// the current tab with the gap from the offset settings. Only rectangles that change after
// rounding are written and reported to the window, and the layout is saved even when nothing
// moved.
void DashboardEditor::arrange(bool lineUp)
{
    m_deps.selection.deselect();
    const EditArea a = area();
    std::vector<Box> boxes;
    for (size_t i = 0; i < m_deps.board.objects.size(); ++i)
        if (const DashObject *o = m_deps.board.object(int(i)))
            boxes.push_back(Box{int(i), o->shownPage(), QRectF(o->rect)});
    const ArrangeResult r = arrangePage(boxes, a.currentTab, lineUp ? PageArrangement::LineUp : PageArrangement::Centre,
                                        a.page, gapFor(m_deps.sts.GEN_Offset, m_deps.sts.GEN_OffsetD));
    for (const Box &b : boxes) {
        DashObject *o = m_deps.board.object(b.id);
        const QRect to = pixels(b.rect);
        if (o && o->rect != to) {
            o->rect = to;
            if (view.objectRectChanged)
                view.objectRectChanged(b.id);
        }
    }
    if (r.fitBottom)
        fitBottom();
    saveLayout();
}

// Without the window's geometry nothing is fitted. fitSet works on set 0, and only boxes on page 0
// are written back, each reported to the window only when its rounded rectangle differs.
void DashboardEditor::fitBottom()
{
    if (!view.fitGeometry)
        return;
    std::vector<Box> boxes;
    for (size_t i = 0; i < m_deps.board.objects.size(); ++i)
        if (const DashObject *o = m_deps.board.object(int(i)))
            boxes.push_back(Box{int(i), o->shownPage(), QRectF(o->rect)});
    if (!fitSet(boxes, 0, view.fitGeometry()).fitted)
        return;
    for (const Box &b : boxes) {
        DashObject *o = m_deps.board.object(b.id);
        const QRect to = pixels(b.rect);
        if (o && b.page == 0 && o->rect != to) {
            o->rect = to;
            if (view.objectRectChanged)
                view.objectRectChanged(b.id);
        }
    }
}

} // namespace qn
