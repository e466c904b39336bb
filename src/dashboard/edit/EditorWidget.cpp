/*
 * Ties the dashboard's editing logic to its Qt widgets. The constructor fills the callbacks of
 * DashboardEditing and of its editor, selection, page switcher and object list with lambdas that
 * act on the window's parts. The destructor clears each of them again, so no later call from the
 * logic reaches this object. Pointer events from the dashboard and from the page backgrounds go to
 * the page switcher, the editor and the DragSelection. The selection's onChanged comes back as
 * syncSelection, which puts the frame and guide lines on the object's page; toolbars, selector
 * button and object editor are built on demand and deleted when switched off.
 */
#include "dashboard/edit/EditorWidget.h"

#include "dashboard/DashboardWidget.h"
#include "dashboard/ObjectEditorWidget.h"
#include "dashboard/edit/GripFrameWidget.h"
#include "dashboard/edit/TForm_GDP.h"
#include "data/RemoteControlWidget.h"
#include "ui/FittedTextWidget.h"
#include "ui/Language.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qn {

namespace {

// Nominal height of the bottom panel: the bottom toolbar is this high.
constexpr int BottomToolbarHeight = 44;
// Room between a toolbar button's edge and its picture.
constexpr int PictureMargin = 4;
// The selected object's frame.
const QColor SelectionColour(Qt::red);

// A toolbar button: the style draws the button (pressed, checked, hovered), the picture is drawn
// over it, as large as the button allows and never distorted. A missing picture leaves it blank.
class PictureButton final : public QToolButton {
public:
    // Expanding both ways, so the toolbar's buttons share its width; 8x8 is the least they shrink
    // to.
    explicit PictureButton(QWidget *parent) : QToolButton(parent)
    {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(8, 8);
    }
    void setPicture(const QString &name, const QString &folder)
    {
        // The picture's name doubles as object name, tooltip and accessible name, and
        // updateTopButtons compares the object name to tell whether the picture must be reloaded.
        // A file that does not load leaves m_picture null.
        setObjectName(name);
        setToolTip(name);
        setAccessibleName(name);
        m_picture = QImage(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    // The style draws the button with icon and text removed. The picture is then scaled into the
    // button less 4 on each side, keeping its aspect ratio, and centred: a 64x64 picture in a
    // 60x44 button fills 36x36 at (12,4).
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.icon = QIcon();
        option.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, option);
        if (m_picture.isNull())
            return;
        const QRectF room = QRectF(rect()).adjusted(PictureMargin, PictureMargin, -PictureMargin, -PictureMargin);
        if (room.width() <= 0 || room.height() <= 0)
            return;
        const QSizeF s = QSizeF(m_picture.size()).scaled(room.size(), Qt::KeepAspectRatio);
        const QRectF target(room.center() - QPointF(s.width() / 2, s.height() / 2), s);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!isEnabled())
            p.setOpacity(0.4);
        p.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

// The selector button: its caption wraps and is fitted to the button, so that it is never cut.
class SelectorButton final : public QToolButton {
public:
    SelectorButton(QWidget *parent, const STS_Record &sts) : QToolButton(parent), m_sts(sts)
    {
        setObjectName(QStringLiteral("Button_Select"));
        m_caption = new FittedTextWidget(this);
        // The caption lets clicks through, so they reach the button underneath.
        m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_caption->setWordWrap(true);
        m_caption->setAlignment(Qt::AlignCenter);
        m_caption->setSidePadding(4);
    }
    void setCaption(const QString &text)
    {
        // The style's button text colour, once the style has been applied to the button.
        ensurePolished();
        m_caption->setColour(palette().color(QPalette::ButtonText));
        setAccessibleName(text);
        m_caption->setText(text);
        fit();
    }
    FittedTextWidget *caption() const { return m_caption; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QToolButton::resizeEvent(event);
        // The caption covers the button less 2 on each side and is fitted again at each new size.
        m_caption->setGeometry(rect().adjusted(2, 2, -2, -2));
        fit();
    }

private:
    void fit()
    {
        // The font comes from textFit for the caption's text box, with the configured family,
        // style and size; an empty box keeps the current font.
        const QtTextMeasure m(m_sts.FNT_Family, m_sts.FNT_Style);
        const QSizeF box = m_caption->textBox().size();
        if (box.width() <= 0 || box.height() <= 0)
            return;
        m_caption->setFont(m.font(textFit(m_caption->text(), box.width(), box.height(), m_sts.FNT_Size, m, true)));
    }
    const STS_Record &m_sts;
    FittedTextWidget *m_caption;
};

} // namespace

EditorWidget::EditorWidget(Deps deps, Parts parts, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_parts(parts)
{
    DashboardEditing &e = m_deps.editing;
    // area is computed afresh at each call, so the rules always see the current tab and the
    // current widget sizes.
    e.area = [this] { return area(); };
    e.view.reload = m_deps.reload;
    e.view.resetToDefault = m_deps.resetToDefault;
    e.view.clearDashboard = [this] { m_parts.dashboard->clear(); };
    e.view.fitScreen = [this] { fitScreen(); };

    DashboardEditor::View &v = e.editor.view;
    v.showToolbars = [this](bool on) { showToolbars(on); };
    v.toolbarsChanged = [this] { updateTopButtons(); };
    v.showObjectEditor = [this](bool open) { showObjectEditor(open); };
    // Without an open object editor, a 400x300 area is reported.
    v.objectEditorArea = [this] { return m_objectEditor ? m_objectEditor->areaSize() : QSizeF(400, 300); };
    v.openGeneralData = m_deps.openGeneralData;
    v.openColourPicker = m_deps.openColourPicker;
    v.objectRectChanged = [this](int object) {
        if (const DashObject *o = m_deps.board.object(object))
            m_parts.dashboard->setObjectRect(object, o->rect);
    };
    v.deleteObject = [this](int object) { m_parts.dashboard->deleteObject(object); };
    v.fitGeometry = m_deps.fitGeometry;
    v.statusStripHeld = m_deps.statusStripHeld;

    DragSelection &s = e.selection;
    s.placed = [this](int object) { m_parts.dashboard->moveObject(object); };
    s.resized = [this](int object) {
        if (const DashObject *o = m_deps.board.object(object))
            m_parts.dashboard->setObjectRect(object, o->rect);
    };
    s.pageChanged = [this](int object) { m_parts.dashboard->movePanelToPage(object); };
    // The selection counts tabs from 1, QTabWidget from 0: tab 2 is index 1. Tab 0, or a number
    // past the last tab, returns false without a change.
    s.slideToTab = [this](int tab) {
        if (tab < 1 || tab > m_parts.tabs->count())
            return false;
        m_parts.tabs->setCurrentIndex(tab - 1);
        return true;
    };
    s.showBottomPanel = [this] { m_parts.bottomPanel->show(); };
    s.onChanged = [this] { syncSelection(); };

    PageSwitcher &p = e.pages;
    p.currentTab = [this] { return m_parts.tabs->currentIndex(); };
    p.showTab = [this](int index) { m_parts.tabs->setCurrentIndex(index); };
    p.removeSplitter = m_deps.removeSplitter;

    e.objects.onChanged = [this] {
        if (m_objectEditor)
            m_objectEditor->sync();
    };

    // Only the press needs to know what was hit; moves and releases use only the global position.
    connect(m_parts.dashboard, &DashboardWidget::pointerPressed, this,
            [this](DashList list, int index, QPointF global) { pressed(list, index, global); });
    connect(m_parts.dashboard, &DashboardWidget::pointerMoved, this,
            [this](DashList, int, QPointF global) { moved(global); });
    connect(m_parts.dashboard, &DashboardWidget::pointerReleased, this,
            [this](DashList, int, QPointF global) { released(global); });
    // Presses on the page backgrounds: a click drops the selection, a drag across swipes.
    for (int page = 1; page < PageCount; ++page)
        if (m_parts.pages[size_t(page)])
            m_parts.pages[size_t(page)]->installEventFilter(this);
    m_parts.bottomPanel->installEventFilter(this);

    // With the shortcut's default window context, undo fires while the window is active, whichever
    // child has focus.
    auto *undo = new QShortcut(QKeySequence::Undo, m_parts.window);
    connect(undo, &QShortcut::activated, this, [this] { m_deps.editing.editor.undo(); });

    m_gdp = std::make_unique<TForm_GDP>(m_parts.window, m_deps.sts, e.arrangement);
}

EditorWidget::~EditorWidget()
{
    DashboardEditing &e = m_deps.editing;
    e.area = nullptr;
    e.view = DashboardEditing::View{};
    // The editor view is replaced whole, keeping only reload, which the constructor did not set.
    DashboardEditor::View keep;
    keep.reload = e.editor.view.reload; // the editing's own fallback stays
    e.editor.view = keep;
    e.selection.placed = e.selection.resized = e.selection.pageChanged = nullptr;
    e.selection.slideToTab = nullptr;
    e.selection.showBottomPanel = nullptr;
    e.selection.onChanged = nullptr;
    e.pages.currentTab = nullptr;
    e.pages.showTab = nullptr;
    e.pages.removeSplitter = nullptr;
    e.objects.onChanged = nullptr;
    for (GuideLineWidget *g : m_guides)
        delete g;
    delete m_frame.data();
    delete m_objectEditor;
    delete m_top;
    delete m_bottom;
    delete m_selector;
}

EditArea EditorWidget::area() const
{
    EditArea a;
    // currentIndex is -1 when there are no tabs, which is read as tab 1. Pages are indexed by page
    // number, so tab index 0 is page 1.
    const int tab = std::max(0, m_parts.tabs->currentIndex());
    if (QWidget *page = m_parts.pages[size_t(tab + 1)])
        a.page = QSizeF(page->size());
    // Objects on a page stay within what the page shows.
    a.tabControlWidth = a.page.width();
    a.bottomPanel = QSizeF(m_parts.bottomPanel->size());
    if (m_parts.remoteControl)
        a.remoteControl = QRectF(m_parts.remoteControl->geometry());
    a.layoutSet = m_deps.board.activeSet;
    a.currentTab = tab + 1;
    return a;
}

QToolButton *EditorWidget::topButton(int n) const
{
    // Buttons are numbered from 1; any other number yields nullptr.
    return n >= 1 && size_t(n) <= m_topButtons.size() ? m_topButtons[size_t(n - 1)] : nullptr;
}

QToolButton *EditorWidget::bottomButton(int n) const
{
    return n >= 1 && size_t(n) <= m_bottomButtons.size() ? m_bottomButtons[size_t(n - 1)] : nullptr;
}

void EditorWidget::showToolbars(bool on)
{
    DashboardEditor &editor = m_deps.editing.editor;
    // Switching off deletes the bars and the selector and forgets their buttons; the header and
    // the remote-control panel come back.
    if (!on) {
        delete m_top;
        delete m_bottom;
        delete m_selector;
        m_top = m_bottom = nullptr;
        m_selector = nullptr;
        m_topButtons.clear();
        m_bottomButtons.clear();
        m_parts.header->show();
        if (m_parts.remoteControl)
            m_parts.remoteControl->setEditorActive(false);
        return;
    }
    // Switching on a second time builds nothing new.
    if (m_top)
        return;
    // The top toolbar takes the header's place; button 1 at the right end, 8 at the left.
    m_top = new QFrame(m_parts.window);
    m_top->setObjectName(QStringLiteral("Panel_Toolbar_Top"));
    // Same height as the header it replaces, at least 1.
    m_top->setFixedHeight(std::max(1, m_parts.header->height()));
    auto *top = new QHBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_topButtons.assign(DashboardEditor::ButtonCount, nullptr);
    // Built from the highest number down, so the layout's left-to-right order runs from
    // ButtonCount to 1, while m_topButtons stays indexed by n - 1.
    for (int n = DashboardEditor::ButtonCount; n >= 1; --n) {
        auto *b = new PictureButton(m_top);
        connect(b, &QToolButton::clicked, this, [this, n](bool checked) { m_deps.editing.editor.topClick(n, checked); });
        top->addWidget(b, 1);
        m_topButtons[size_t(n - 1)] = b;
    }
    const int at = m_parts.windowLayout->indexOf(m_parts.header);
    // The top bar takes the header's slot in the window layout; if the header is not found there,
    // the bar goes first.
    m_parts.windowLayout->insertWidget(std::max(0, at), m_top);
    m_parts.header->hide();
    m_top->show();
    updateTopButtons();

    // The bottom toolbar below the bottom panel: eight buttons that repeat while held.
    m_bottom = new QFrame(m_parts.window);
    m_bottom->setObjectName(QStringLiteral("Panel_Toolbar_Bottom"));
    m_bottom->setFixedHeight(BottomToolbarHeight);
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    const std::vector<ToolbarButton> names = editor.bottomButtons();
    m_bottomButtons.assign(names.size(), nullptr);
    for (int n = int(names.size()); n >= 1; --n) {
        auto *b = new PictureButton(m_bottom);
        b->setPicture(names[size_t(n - 1)].name, m_deps.picturesFolder);
        b->setAutoRepeat(true);
        // A held button clicks after 400 ms and then every 50 ms, and each click nudges once
        // through bottomClick.
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(50);
        connect(b, &QToolButton::clicked, this, [this, n] { m_deps.editing.editor.bottomClick(n); });
        // Auto-repeat releases the button between repeats; only the real release ends the nudge.
        // That release comes before the button's last click, so the end waits for that click.
        connect(
            b, &QToolButton::released, b,
            [this, b] {
                if (!b->isDown())
                    m_deps.editing.editor.bottomReleased();
            },
            Qt::QueuedConnection);
        bottom->addWidget(b, 1);
        m_bottomButtons[size_t(n - 1)] = b;
    }
    m_parts.contentLayout->addWidget(m_bottom);
    m_bottom->show();

    // The selector button where the remote-control panel was.
    if (m_parts.remoteControl)
        m_parts.remoteControl->setEditorActive(true);
    auto *selector = new SelectorButton(m_parts.bottomPanel, m_deps.sts);
    selector->setCaption(editor.selectorText());
    connect(selector, &QToolButton::clicked, this, [this] { m_deps.editing.editor.selectorClick(); });
    m_selector = selector;
    m_parts.bottomPanel->show();
    placeSelector();
    m_selector->show();
    // raise puts the selector above the bottom panel's other children.
    m_selector->raise();
}

void EditorWidget::placeSelector()
{
    if (!m_selector)
        return;
    // The selector takes the remote-control panel's width, or 130 when there is none, the panel's
    // full height, and sits at its right end: an 800x44 panel without a remote control gives (670,
    // 0, 130, 44).
    QRect r = m_parts.remoteControl ? m_parts.remoteControl->geometry() : QRect();
    const int w = r.width() > 0 ? r.width() : 130;
    const int h = std::max(1, m_parts.bottomPanel->height());
    m_selector->setGeometry(m_parts.bottomPanel->width() - w, 0, w, h);
}

void EditorWidget::updateTopButtons()
{
    if (!m_top)
        return;
    // Only as many buttons as both lists hold are updated; the checked state is set only on
    // checkable buttons.
    const std::vector<ToolbarButton> buttons = m_deps.editing.editor.topButtons();
    for (size_t i = 0; i < buttons.size() && i < m_topButtons.size(); ++i) {
        // Every entry of m_topButtons is created as a PictureButton in showToolbars.
        auto *b = static_cast<PictureButton *>(m_topButtons[i]);
        if (b->objectName() != buttons[i].name)
            b->setPicture(buttons[i].name, m_deps.picturesFolder);
        b->setCheckable(buttons[i].checkable);
        if (buttons[i].checkable)
            b->setChecked(buttons[i].checked);
    }
}

void EditorWidget::syncSelection()
{
    const DragSelection &s = m_deps.editing.selection;
    // The frame lives on the widget for the frame's page number; with no selection, or no widget
    // for that page, frame and guides go.
    QWidget *page = s.hasSelection() ? m_parts.pages[size_t(s.framePage())] : nullptr;
    if (!page) {
        delete m_frame.data();
        for (GuideLineWidget *g : m_guides)
            delete g;
        m_guides.clear();
        return;
    }
    // The frame is a child of its page, so a move to another page deletes it and makes a new one
    // there.
    if (m_frame && m_frame->parentWidget() != page)
        delete m_frame.data();
    if (!m_frame) {
        m_frame = new GripFrameWidget(page, GripFrameWidget::Body::PassThrough, DragSelection::GripSize);
        m_frame->setObjectName(QStringLiteral("Selection_Frame"));
        m_frame->setColour(SelectionColour);
        m_frame->setMinimumFrameSize(DragSelection::MinSize);
        // Grip drags go back to the selection, which clamps them; the clamped frame returns
        // through onChanged and setFrameRect below.
        m_frame->resizing = [this](const QRectF &rect) { m_deps.editing.selection.resizeFrame(rect); };
        m_frame->resizeEnded = [this] { m_deps.editing.selection.resizeEnded(); };
    }
    m_frame->setFrameRect(s.frame());
    m_frame->raise();

    if (!s.guidesShown()) {
        for (GuideLineWidget *g : m_guides)
            delete g;
        m_guides.clear();
        return;
    }
    // Guides are children of a page too and are made anew when the page changed. Four are kept, in
    // the order left, right, top, bottom of GuideLines.
    if (!m_guides.empty() && m_guides.front()->parentWidget() != page) {
        for (GuideLineWidget *g : m_guides)
            delete g;
        m_guides.clear();
    }
    while (m_guides.size() < 4) {
        auto *g = new GuideLineWidget(page);
        g->setObjectName(QStringLiteral("Guide_") + QString::number(m_guides.size()));
        m_guides.push_back(g);
    }
    const GuideLines lines = s.guides();
    const QRectF at[4] = {lines.left, lines.right, lines.top, lines.bottom};
    for (size_t i = 0; i < 4; ++i) {
        // The colour is read at each sync, so a changed font colour shows at the next one.
        m_guides[i]->setColour(QColor::fromRgba(m_deps.sts.FNT_Color));
        m_guides[i]->place(at[i]);
        m_guides[i]->lower(); // behind every object of the page
    }
}

void EditorWidget::showObjectEditor(bool open)
{
    // Closing deletes the object editor and shows the tabs again.
    if (!open) {
        delete m_objectEditor;
        m_objectEditor = nullptr;
        m_parts.tabs->show();
        return;
    }
    if (m_objectEditor)
        return;
    m_objectEditor = new ObjectEditorWidget(
        ObjectEditorWidget::Deps{m_deps.editing.objects, m_deps.language, m_deps.sts, m_deps.colours, m_deps.live,
                                 m_deps.picturePath},
        m_parts.tabs->parentWidget());
    const int at = m_parts.contentLayout->indexOf(m_parts.tabs);
    // The object editor takes the tabs' slot with stretch 1 while the tabs are hidden; activate()
    // lays the content out at once instead of on a later event.
    m_parts.contentLayout->insertWidget(std::max(0, at), m_objectEditor, 1);
    m_parts.tabs->hide();
    m_objectEditor->show();
    m_parts.contentLayout->activate();
}

void EditorWidget::fitScreen()
{
    if (!m_deps.fitGeometry)
        return;
    // Every object takes part with the page it is shown on. fitSet runs once for the current tab
    // and once for page 0, and only rectangles that differ after rounding go to the dashboard; the
    // layout is saved after each fit.
    std::vector<Box> boxes;
    for (size_t i = 0; i < m_deps.board.objects.size(); ++i)
        if (const DashObject *o = m_deps.board.object(int(i)))
            boxes.push_back(Box{int(i), o->shownPage(), QRectF(o->rect)});
    const FitGeometry geo = m_deps.fitGeometry();
    fitSet(boxes, area().currentTab, geo);
    fitSet(boxes, 0, geo);
    for (const Box &b : boxes) {
        const QRect to = b.rect.toRect();
        if (const DashObject *o = m_deps.board.object(b.id); o && o->rect != to)
            m_parts.dashboard->setObjectRect(b.id, to);
    }
    m_deps.editing.editor.saveLayout();
    if (m_deps.refresh)
        m_deps.refresh();
}

void EditorWidget::pressed(DashList list, int index, QPointF global)
{
    DashboardEditing &e = m_deps.editing;
    int object = index;
    // A press on an element becomes a press on the object that owns it; an index outside the list
    // or an empty entry gives -1.
    if (list != DashList::Objects) {
        const auto &elements = m_deps.board.elements(list);
        object = index >= 0 && size_t(index) < elements.size() && elements[size_t(index)]
                     ? elements[size_t(index)]->object()
                     : -1;
    }
    // A long press on an object opens the editor; inside it the press drags.
    e.pages.pointerDown(global, !e.editor.active());
    QWidget *panel = m_parts.dashboard->objectPanel(object);
    // The press point goes to the editor in the object's panel coordinates, or as the origin when
    // the object has no panel.
    e.editor.press(list, index, panel ? panel->mapFromGlobal(global) : QPointF());
}

void EditorWidget::moved(QPointF global)
{
    DashboardEditing &e = m_deps.editing;
    // The page switcher sees every move, with or without a drag.
    e.pages.pointerMove(global);
    DragSelection &s = e.selection;
    if (!s.dragging())
        return;
    QWidget *page = m_parts.pages[size_t(s.framePage())];
    if (!page)
        return;
    // Page coordinates less the frame's top-left give the pointer in frame coordinates, as dragTo
    // wants it. With the frame at (100,50) and the pointer at (130,60), this gives (30,10);
    // pressed at (20,10), the frame moves 10 right.
    s.dragTo(page->mapFromGlobal(global) - s.frame().topLeft());
}

void EditorWidget::released(QPointF global)
{
    DashboardEditing &e = m_deps.editing;
    // The selection drops only while a drag runs, and before the page switcher learns of the
    // release.
    if (e.selection.dragging())
        e.selection.drop();
    e.pages.pointerUp(global);
}

bool EditorWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The bottom panel is watched only for its size, to keep the selector at its right end; its
    // events are never consumed.
    if (watched == m_parts.bottomPanel) {
        if (event->type() == QEvent::Resize)
            placeSelector();
        return false;
    }
    DashboardEditing &e = m_deps.editing;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        // A click on a page background deselects only while editing and with the object editor
        // closed.
        if (e.editor.active() && !e.editor.objectEditorOpen())
            e.selection.deselect();
        e.pages.pointerDown(me->globalPosition(), false);
        return true; // the page keeps the pointer until it is let go: a drag across is a swipe
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Moves count only with the left button held; moves and releases are passed on to the
        // page.
        if (me->buttons() & Qt::LeftButton)
            e.pages.pointerMove(me->globalPosition());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton)
            e.pages.pointerUp(me->globalPosition());
        return false;
    }
    default:
        return false;
    }
}

} // namespace qn
