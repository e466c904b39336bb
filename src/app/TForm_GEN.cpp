/*
 * Builds the main window: a header bar, five tabbed scroll pages, a status strip and a bottom
 * panel. Around them it creates the dashboard, remote control, oscilloscope, file dialog, editor
 * and secondary forms, and routes AppCore's callbacks into them. The first show builds the
 * dashboard and starts a wait indicator. AppCore later calls completeStartup, which enables
 * settings, fits the layout when needed and marks startup complete; from then on, size changes
 * rescale the dashboard and refit its pages. Each fit writes object rectangles back, saves the
 * layout and records the sizes later refits compare against. The destructor shuts the core down
 * and clears callbacks that capture this before destroying the parts.
 */
#include "app/TForm_GEN.h"

#include "app/ConfigFormsWidget.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_GDS.h"
#include "app/Version.h"
#include "config/FuelCalc.h"
#include "dashboard/DashboardWidget.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "dashboard/Refresh.h"
#include "dashboard/ScopeWidget.h"
#include "dashboard/edit/EditorWidget.h"
#include "dashboard/edit/TForm_GDP.h"
#include "data/RemoteControlWidget.h"
#include "data/StatusStripWidget.h"
#include "scope/OscForm.h"
#include "scope/TForm_OSC.h"
#include "ui/ColourText.h"
#include "ui/FileDialogWidget.h"
#include "ui/MessageBarWidget.h"
#include "ui/WaitIndicatorWidget.h"
#include "ui/WindowFrameWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace qn {

QString TForm_GEN::headerText(const QString &programName)
{
    // For example, the program name followed by " v ", ProgramVersion, a space and BuildDate.
    return programName + QStringLiteral(" v ") + QLatin1String(ProgramVersion) + QLatin1Char(' ') +
           QLatin1String(BuildDate);
}

TForm_GEN::TForm_GEN(AppCore &core, TimerHost &timers)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_core(core)
{
    setObjectName(QStringLiteral("TForm_GEN"));
    setWindowTitle(QStringLiteral("QN"));
    resize(619, 561);
    // buildLayout has to come first: every part built below takes its panels, tab pages or
    // buttons.
    buildLayout();

    // Page 0 is the bottom panel; pages 1 to 5 are the content widgets of the five scroll boxes,
    // in tab order.
    DashboardWidget::Pages pages{};
    pages[0] = Panel_Bottom;
    for (size_t i = 0; i < VertScrollBox.size(); ++i)
        pages[i + 1] = VertScrollBox[i]->widget();
    m_dashboard = std::make_unique<DashboardWidget>(core.board, core.live, core.settings.sts, core.language, pages);
    m_dashboard->setPicturePath(core.deps.paths.splashPicture);
    m_dashboard->setTimerHost(&timers);
    // Live data and name labels from the core reach the dashboard through these handlers until the
    // destructor clears them.
    core.onLiveData = [this] { refreshDashboard(); };
    core.onNameLabels = [this](const std::vector<NameLabel> &labels) { showNameLabels(labels); };

    m_remote = new RemoteControlWidget(core.remote, core.settings.sts, core.settings.colours, Panel_Bottom);
    // The offer reports the furthest right and bottom edges of the objects shown on page 0, the
    // bottom panel. For example, objects spanning x 10 to 60 and x 100 to 120 give objectsRight
    // 120.
    m_remote->offerContext = [this] {
        RemoteControlWidget::Offer offer;
        offer.activeSet = m_core.board.activeSet;
        offer.editorActive = m_core.editing.editor.active();
        for (const auto &obj : m_core.board.objects)
            if (obj && obj->shownPage() == 0) {
                offer.room.objectsRight = std::max(offer.room.objectsRight, double(obj->rect.x() + obj->rect.width()));
                offer.room.objectsBottom = std::max(offer.room.objectsBottom, double(obj->rect.y() + obj->rect.height()));
            }
        return offer;
    };
    // A new remote-control width changes the bottom panel's height through bottomPanelHeight.
    m_remote->onWidthChanged = [this](double width) { setBottomPanelHeight(width); };
    m_scopes = std::make_unique<ScopeWidget>(core.scope, core.board, *m_dashboard, core.settings.sts,
                                             core.settings.colours);
    core.scope.refreshDashboard = [this] { refreshDashboard(); };
    core.scope.editorActive = [this] { return m_core.editing.editor.active(); };

    m_messageBar = std::make_unique<MessageBarWidget>(core.messages, core.settings.sts, Panel);
    m_fileDialog = std::make_unique<FileDialogWidget>(core.dialog, core.settings.sts, Panel);
    m_oscModel = std::make_unique<OscForm>(core.scope, core.settings.sts, core.settings.colours, core.language);
    m_oscForm = std::make_unique<TForm_OSC>(*m_oscModel, this, core.settings.sts);
    core.scope.openTraceSelection = [this] { m_oscForm->showPage(OscForm::Traces); };
    // The diagram's menu: the statistics on the oscilloscope form, a picture through the file dialog.
    m_scopes->setLanguage(&core.language);
    // The statistics name their oscilloscope: the one selected stays the load and show buttons' own.
    m_scopes->openStatistics = [this](int scope) { m_oscForm->showPage(OscForm::Statistics, scope); };
    m_scopes->savePicture = [this](int scope, int factor) {
        // Scope and factor wait here until the file dialog returns a path; the savePicture handler
        // below reads them.
        m_pictureScope = scope;
        m_pictureFactor = factor;
        m_core.dialog.open(FileDialog::SavePicture);
    };
    core.dialog.savePicture = [this](const QString &path) {
        const QImage picture = m_scopes->picture(m_pictureScope, m_pictureFactor);
        QSaveFile file(path);
        // QSaveFile replaces the target only on commit. A null picture, or a failed open, encode
        // or commit, returns false.
        return !picture.isNull() && file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit();
    };
    core.scope.settingsFormChanged = [this] {
        // The statistics follow by themselves, for the oscilloscope they were opened for.
        if (m_oscForm->isOpen() && m_oscModel->tag() != OscForm::Statistics)
            m_oscForm->showPage(m_oscModel->tag());
    };
    core.scope.formFollows = [this] { m_oscModel->follow(); };
    m_wait = std::make_unique<WaitIndicator>(Panel);
    m_frame = std::make_unique<WindowFrameWidget>(this, Panel_Header, Panel, core.settings.sts, timers);
    m_frame->addZoneWidget(TabControl);
    for (QScrollArea *box : VertScrollBox)
        m_frame->addZoneWidget(box);
    m_frame->setMaximiseButton(Button_Max);
    m_frame->setMinimiseButton(Button_Min);
    // The frame's request for a refit posts Event::RefitWindow, which the core hands to
    // window.refit below.
    m_frame->postEvent2 = [this] { m_core.events.post(Event::RefitWindow, 100); };
    m_frame->editorActive = [this] { return m_core.editing.editor.active(); };
    // The dashboard rescale joins this when the dashboard exists.
    m_frame->afterSizeChange = [this] {
        // The secondary forms always follow the window. The dashboard rescales from m_sizes to the
        // current sizes only after startup, before which m_sizes has no baseline.
        m_core.presentation.forms.FollowMainWindow();
        if (m_startupComplete)
            m_dashboard->rescale(m_sizes, currentSizes());
    };

    core.window.host = this;
    core.window.completeStartup = [this] { completeStartup(); };
    // Event 2, after the size changed (maximise, restore, an edge drag, a window manager or any
    // other resize once it has settled): the after-size-change steps with the rescale, then every
    // page fitted to the new size and the layout written. An event 2 that finds the dashboard's
    // room as it was fitted last leaves the layout alone.
    core.window.refit = [this] {
        // Refit steps in order: fill the work area when maximised, then the after-size-change
        // steps, which include the rescale.
        m_frame->fillWorkAreaIfMaximised();
        m_frame->applyAfterSizeChange();
        // Pages are refitted and saved only after startup, and only when the sizes differ from
        // those of the last fit.
        if (m_startupComplete && currentSizes() != m_fittedSizes)
            fitAllPagesAndSave(AfterFit::KeepPage);
    };
    core.window.close = [this] { closeNow(); };
    core.window.finalFit = [this](int kind) { m_forms->finalFit(kind); };
    core.window.scriptError = [this](const QString &text) {
        // Reported from inside a timer handler: shown from the event loop, not in a nested one.
        QTimer::singleShot(0, this, [this, text] { QMessageBox::critical(this, windowTitle(), text); });
    };
    // Traffic values land on the progress bar, whose range buildLayout sets to 0 ..
    // DeviceLink::TrafficMax.
    core.link.onTraffic = [this](int value) { ProgressBar_Connect->setValue(value); };

    // The secondary forms, and the style they and the window are drawn in.
    m_forms = std::make_unique<SecondaryForms>(
        SecondaryForms::Deps{core.language, core.settings, core.deps.paths, core.presentation, core.link, core.config,
                             core.board, core.deps.bluetooth, core.deps.ports, core.scan, core.events,
                             headerText(core.deps.paths.programName)},
        this, Label_Header, m_dashboard.get());
    // A choice of colours, font or language: the dashboard and the remote-control panel show it at
    // once. The panel repaints only what its LED pattern changes, so a new colour on an unchanged
    // pattern would otherwise wait for the next change of pattern.
    core.presentation.view.refreshDashboard = [this] {
        m_remote->applyColourScheme();
        refreshDashboard();
    };
    core.presentation.view.styleApplied = [this](const QString &) { m_remote->applyColourScheme(); };
    // The oscilloscope form is handed to the secondary forms here; the destructor releases it
    // before destroying it.
    m_forms->adopt(m_oscForm.get());
    m_forms->setOscilloscopeForm([this] { m_oscForm->showPage(OscForm::Menu); });
    // The oscilloscope form's colour pages choose through the selection form's colour lists; the
    // choice is stored there and drawn here.
    m_oscModel->pickColour = [this](int selector, int item) { m_forms->pickColour(selector, item); };
    core.presentation.view.traceColourChanged = [this](int item) {
        // An item outside the stored trace colours is ignored; otherwise the model gets the colour
        // just stored for it.
        if (item >= 0 && size_t(item) < m_core.settings.colours.trace.size())
            m_oscModel->colourPicked(OscForm::TraceColours, item, m_core.settings.colours.trace[size_t(item)]);
    };
    core.presentation.view.scaleColourChanged = [this](int item) {
        // Same check for the scale colours: an index outside the stored list does nothing.
        if (item >= 0 && size_t(item) < m_core.settings.colours.scale.size())
            m_oscModel->colourPicked(OscForm::ScaleColours, item, m_core.settings.colours.scale[size_t(item)]);
    };
    // ConfigForms takes the secondary forms by reference, so it is built after m_forms and
    // destroyed before it.
    m_configForms = std::make_unique<ConfigForms>(core, this, *m_forms, [this] { refreshDashboard(); });
    // buildEditor uses m_forms, m_remote, m_dashboard and m_oscModel, all made above.
    buildEditor();
    core.presentation.ApplyStyle(false); // reported once the window shows

    connect(Button_Settings, &QToolButton::clicked, this, [this] { m_forms->openSettingsMenu(); });
    connect(Button_Close, &QToolButton::clicked, this, [this] { m_core.closeRequested(); });
    // The connect button starts the connection with true.
    connect(Button_Connect, &QToolButton::clicked, this, [this] { m_core.connection.start(true); });
}

void TForm_GEN::buildEditor()
{
    EditorWidget::Parts parts;
    parts.window = this;
    // These casts hold because buildLayout gives both the window and Panel a QVBoxLayout.
    parts.windowLayout = static_cast<QVBoxLayout *>(layout());
    parts.header = Panel_Header;
    parts.contentLayout = static_cast<QVBoxLayout *>(Panel->layout());
    parts.bottomPanel = Panel_Bottom;
    parts.tabs = TabControl;
    // The editor's pages are the same six widgets the dashboard was given: the bottom panel, then
    // the five scroll boxes' contents.
    parts.pages[0] = Panel_Bottom;
    for (size_t i = 0; i < VertScrollBox.size(); ++i)
        parts.pages[i + 1] = VertScrollBox[i]->widget();
    parts.remoteControl = m_remote;
    parts.dashboard = m_dashboard.get();
    AppCore &c = m_core;
    m_editor = std::make_unique<EditorWidget>(
        EditorWidget::Deps{c.editing, c.board, c.settings.sts, c.settings.colours, c.language, c.live,
                           c.deps.paths.picturesFolder, c.deps.paths.splashPicture, [this] { reloadDashboard(); },
                           [this] { resetToDefault(); }, [this] { refreshDashboard(); }, [this] { return fitGeometry(); },
                           [this] { m_forms->generalData()->showForm(); }, [this] { m_forms->openElementColour(); },
                           [this] { m_core.remote.removeSplitter(); },
                           [this](bool on) {
                               // The status strip learns the editor's state, and entering the
                               // editor also clears it.
                               m_core.status.editorActive = on;
                               if (on)
                                   m_core.status.clear();
                           }},
        parts);
    // The arrangement form comes from the editor; it is adopted here and released in the
    // destructor before the editor goes.
    m_forms->adopt(m_editor->arrangementForm());
    m_forms->setArrangementForm([this] { m_editor->arrangementForm()->showForm(); });
    m_forms->setEditor([this] { return m_core.editing.editor.active(); },
                       [this](const GeneralData::Click &choice) {
                           DashboardEditor &editor = m_core.editing.editor;
                           // The general data form's click maps to an editor action; None does
                           // nothing.
                           switch (choice.action) {
                           case GeneralData::Click::OpenEditor: editor.enter(); break;
                           case GeneralData::Click::AddPicture: editor.addPicture(); break;
                           case GeneralData::Click::CreateObject: editor.createObject(choice.kind); break;
                           case GeneralData::Click::None: break;
                           }
                       });
    m_forms->setEditedElement([this]() -> std::optional<SelectionModel::EditedElement> {
        // An element without a selected colour gives no EditedElement, so the selection form has
        // no element to colour.
        uint32_t colour = 0;
        if (!m_core.editing.objects.selectedColour(colour))
            return std::nullopt;
        return SelectionModel::EditedElement{m_core.editing.objects.objectKind(), colour};
    });
    m_core.presentation.view.elementColour = [this](uint32_t colour) { m_core.editing.editor.elementColour(colour); };
    m_oscModel->createOscilloscope = [this] { m_core.editing.editor.createObject(ObjectKind::Oscilloscope); };
    // Each tab switch passes the new tab index to the editing pages.
    connect(TabControl, &QTabWidget::currentChanged, this, [this](int index) { m_core.editing.pages.tabChanged(index); });
}

TForm_GEN::~TForm_GEN()
{
    // No handler of the program may run while the window is taken apart.
    m_core.shutdown();
    // Resetting the window callbacks drops refit, close, finalFit and the other handlers that
    // capture this.
    m_core.window = {};
    m_core.link.onTraffic = nullptr;
    m_core.onLiveData = nullptr;
    m_core.onNameLabels = nullptr;
    m_core.scope.refreshDashboard = nullptr;
    m_core.scope.editorActive = nullptr;
    m_core.scope.openTraceSelection = nullptr;
    m_core.scope.settingsFormChanged = nullptr;
    m_core.scope.formFollows = nullptr;
    m_core.presentation.view.traceColourChanged = nullptr;
    m_core.presentation.view.scaleColourChanged = nullptr;
    // The parts are destroyed in an order where each goes before what it was handed: config forms
    // first, the dashboard last.
    m_configForms.reset();
    // The arrangement form is released from the secondary forms while the editor that supplies it
    // still exists.
    if (m_forms && m_editor)
        m_forms->release(m_editor->arrangementForm());
    m_editor.reset();
    m_core.presentation.view.elementColour = nullptr;
    if (m_oscModel)
        m_oscModel->createOscilloscope = nullptr;
    // The oscilloscope form is released before it and its model are destroyed.
    if (m_forms)
        m_forms->release(m_oscForm.get());
    m_oscForm.reset();
    m_oscModel.reset();
    m_fileDialog.reset();
    m_scopes.reset();
    m_forms.reset();
    // The dashboard goes last; the scopes and the secondary forms were given it and are gone by
    // now.
    m_dashboard.reset();
}

QToolButton *TForm_GEN::headerButton(const QString &caption, const QString &styleName, const QString &glyph)
{
    // Each button is 48 by 40, the header's full fixed height, with a 14-point glyph. The style
    // name is kept in the dynamic property "styleRole".
    auto *b = new QToolButton(Panel_Header);
    // For example, the caption "Close" gives the object name "Button_Close".
    b->setObjectName(QStringLiteral("Button_") + caption);
    // A glyph reads on any style's header; the caption stays as tooltip and accessible name.
    b->setText(glyph);
    b->setToolTip(caption);
    b->setAccessibleName(caption);
    b->setProperty("styleRole", styleName);
    QFont f = b->font();
    f.setPointSize(14);
    b->setFont(f);
    b->setFixedSize(48, 40);
    b->setAutoRaise(true);
    return b;
}

void TForm_GEN::buildLayout()
{
    // The window stacks a fixed 40-pixel header over Panel, which takes all remaining height.
    // Panel in turn stacks the tabs (stretch 1), the status strip and the bottom panel.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_Header = new QFrame(this);
    Panel_Header->setObjectName(QStringLiteral("Panel_Header"));
    Panel_Header->setFixedHeight(40);
    auto *header = new QHBoxLayout(Panel_Header);
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(0);
    ProgressBar_Connect = new QProgressBar(Panel_Header);
    ProgressBar_Connect->setObjectName(QStringLiteral("ProgressBar_Connect"));
    // The bar's range matches the traffic values the link reports through onTraffic.
    ProgressBar_Connect->setRange(0, DeviceLink::TrafficMax);
    ProgressBar_Connect->setValue(0);
    ProgressBar_Connect->setTextVisible(false);
    ProgressBar_Connect->setFixedSize(60, 10);
    Label_Header = new QLabel(Panel_Header);
    Label_Header->setObjectName(QStringLiteral("Label_Header"));
    Label_Header->setTextFormat(Qt::PlainText);
    Label_Header->setAttribute(Qt::WA_TransparentForMouseEvents); // presses reach the header
    Button_Close = headerButton(QStringLiteral("Close"), QStringLiteral("stoptoolbutton"), QString(QChar(0x2715)));
    Button_Max = headerButton(QStringLiteral("Max"), QStringLiteral("addtoolbutton"), QString(QChar(0x25A1)));
    Button_Min = headerButton(QStringLiteral("Min"), QStringLiteral("arrowdowntoolbutton"), QString(QChar(0x2013)));
    Button_Settings = headerButton(QStringLiteral("Settings"), QStringLiteral("detailstoolbutton"), QString(QChar(0x2261)));
    Button_Connect = headerButton(QStringLiteral("Connect"), QStringLiteral("refreshtoolbutton"), QString(QChar(0x21BB)));
    header->addWidget(ProgressBar_Connect);
    header->addSpacing(8);
    header->addWidget(Label_Header, 1);
    // The label's stretch of 1 pushes the buttons to the right edge, in the order Connect,
    // Settings, Min, Max, Close.
    for (QToolButton *b : {Button_Connect, Button_Settings, Button_Min, Button_Max, Button_Close})
        header->addWidget(b);
    outer->addWidget(Panel_Header);

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *content = new QVBoxLayout(Panel);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    TabControl = new QTabWidget(Panel);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->tabBar()->setFixedHeight(25);
    // There are five pages, named VertScrollBox1 to VertScrollBox5 with tab titles "1" to "5".
    // Each box's content widget is a dashboard page.
    for (int i = 0; i < 5; ++i) {
        auto *box = new QScrollArea(TabControl);
        box->setObjectName(QStringLiteral("VertScrollBox%1").arg(i + 1));
        box->setWidgetResizable(true);
        box->setFrameShape(QFrame::NoFrame);
        box->setWidget(new QWidget(box));
        VertScrollBox[size_t(i)] = box;
        TabControl->addTab(box, QString::number(i + 1));
    }
    content->addWidget(TabControl, 1);
    m_status = new StatusStripWidget(m_core.status, m_core.settings.sts, Panel);
    content->addWidget(m_status);
    Panel_Bottom = new QFrame(Panel);
    Panel_Bottom->setObjectName(QStringLiteral("Panel_Bottom"));
    // As high as the remote-control panel at its right end is wide, over 1.04, from the start.
    Panel_Bottom->setFixedHeight(std::max(1, int(bottomPanelHeight(m_core.settings.sts.RC_Width))));
    content->addWidget(Panel_Bottom);
    outer->addWidget(Panel, 1);
}

void TForm_GEN::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show runs the startup steps; any later show returns here.
    if (m_shown)
        return;
    m_shown = true;
    m_frame->place();
    // The core's result records whether the layout still needs its first fit; completeStartup acts
    // on it.
    m_fitPending = m_core.startupDashboard();
    m_dashboard->build();
    showNameLabels(m_core.configDisplays.labels());
    refreshDashboard();
    m_core.formShow();
    Label_Header->setText(headerText(m_core.deps.paths.programName));
    // The settings button stays disabled and the wait indicator runs until completeStartup.
    Button_Settings->setEnabled(false);
    m_wait->start();
}

void TForm_GEN::completeStartup()
{
    // The remote control is built at the stored width before the fonts are applied to everything.
    m_core.remote.build(m_core.settings.sts.RC_Width);
    m_core.presentation.ApplyFonts();
    Button_Settings->setEnabled(true);
    activateWindow();
    // The stored page index is clamped to the existing tabs: 7 with five tabs gives 4, and -1
    // gives 0.
    TabControl->setCurrentIndex(qBound(0, m_core.settings.sts.Page_Index, TabControl->count() - 1));
    m_frame->applyAfterSizeChange();
    // The rescale baseline and the last fitted sizes are taken after the after-size-change steps,
    // so they match the window as it now stands.
    m_sizes = currentSizes();
    m_fittedSizes = m_sizes;
    if (m_fitPending)
        firstRunFit();
    // A layout left at another window size (a larger screen, a window the screen could not hold)
    // is fitted to this one when any object would be cut off or covered by the remote control.
    if (!layoutWithinWindow(dashboardBoxes(), fitGeometry()))
        fitAllPagesAndSave(AfterFit::KeepPage);
    m_wait->stop();
    // From here on, size changes rescale the dashboard and refit it.
    m_startupComplete = true;
    if (onStartupComplete)
        onStartupComplete();
}

void TForm_GEN::closeNow()
{
    m_closeNow = true;
    close();
}

void TForm_GEN::closeEvent(QCloseEvent *event)
{
    // A close from the window system (Alt+F4, the task bar) with an unsaved object in the object
    // editor takes the close button's way, which asks first; the answer closes the window.
    if (!m_closeNow && m_core.editing.editor.objectEditorOpen() && m_core.editing.objects.dirty()) {
        event->ignore();
        m_core.closeRequested();
        return;
    }
    // The frame's bounds and the remote-control width go to the core, which stores them and
    // reports whether saving worked.
    const QRect b = m_frame->bounds();
    WindowValues values;
    values.rcWidth = m_core.settings.sts.RC_Width;
    values.left = b.left();
    values.top = b.top();
    values.width = b.width();
    values.height = b.height();
    const SaveResult saved = m_core.formClose(values);
    if (!saved.ok) {
        // The window is going away: the message bar cannot carry it any more.
        std::fprintf(stderr, "qndiag: %s: %s\n", qPrintable(m_core.language.text(QStringLiteral("MSG_Cannot_Save_File"))),
                     qPrintable(saved.error));
    }
    // The close goes ahead even when saving failed.
    event->accept();
}

void TForm_GEN::refreshDashboard()
{
    // Each refresh gathers a fresh snapshot of live data, settings, colours, texts, link state and
    // editor state.
    RefreshInputs in;
    in.live = &m_core.live;
    in.sts = &m_core.settings.sts;
    in.colours = &m_core.settings.colours;
    in.texts = &m_core.language.ready();
    in.connected = m_core.link.connected;
    in.fileView = m_core.scope.fileView();
    in.gasOperation = hasBits(m_core.link.ecu.modeByte, 0x04);
    in.accent = styleAccentColour(m_core.settings.sts.Style);
    in.levelValid = m_core.level.LevelAvailable();
    in.editorOpen = m_core.editing.objects.isOpen();
    // The level status text is filled in only when no level is available.
    if (!in.levelValid)
        in.levelStatusText = m_core.level.SoftwareLevelText(in.gasOperation);
    m_dashboard->refresh(std::move(in));
}

QSizeF TForm_GEN::pageViewportSize() const
{
    // All pages have the same size, but only the page shown follows a change of the window's size
    // at once: a hidden scroll box lays out its viewport when it is shown next.
    const int shown = qBound(0, TabControl->currentIndex(), int(VertScrollBox.size()) - 1);
    return QSizeF(VertScrollBox[size_t(shown)]->viewport()->size());
}

WindowSizes TForm_GEN::currentSizes() const
{
    // A hidden remote control counts as width 0.
    return windowSizes(pageViewportSize(), QSizeF(Panel_Bottom->size()),
                       m_core.remote.shown() ? m_core.remote.width() : 0);
}

FitGeometry TForm_GEN::fitGeometry() const
{
    const STS_Record &sts = m_core.settings.sts;
    FitGeometry g;
    // The page area is the whole tab widget; the first page box is the viewport of the page
    // currently shown.
    g.pageArea = QSizeF(TabControl->size());
    g.firstPageBox = pageViewportSize();
    g.bottomPanel = QSizeF(Panel_Bottom->size());
    if (m_core.remote.shown())
        g.remoteControl = QSizeF(m_core.remote.width(), bottomPanelHeight(m_core.remote.width()));
    g.layoutSet = m_core.board.activeSet;
    g.offsetD = sts.GEN_OffsetD;
    // The gap between objects is derived from GEN_Offset and GEN_OffsetD.
    g.gap = gapFor(sts.GEN_Offset, sts.GEN_OffsetD);
    return g;
}

void TForm_GEN::firstRunFit()
{
    // The layout has not met this window yet: fit every page to it once, then keep the result.
    m_fitPending = false;
    // Run_Loc keeps one flag per layout set. A set already fitted once keeps its layout, and
    // fitAllPagesAndSave sets the flag for the set it fitted.
    if (!m_core.settings.sts.Run_Loc[size_t(m_core.board.activeSet)])
        fitAllPagesAndSave(AfterFit::ShowPage2);
}

std::vector<Box> TForm_GEN::dashboardBoxes() const
{
    std::vector<Box> boxes;
    const auto &objects = m_core.board.objects;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i])
            boxes.push_back(Box{int(i), objects[i]->shownPage(), QRectF(objects[i]->rect)});
    return boxes;
}

void TForm_GEN::fitAllPagesAndSave(AfterFit after)
{
    std::vector<Box> boxes = dashboardBoxes();
    const FitAllResult result = fitAllPages(boxes, fitGeometry());
    // The fit moves the boxes in place; each rectangle goes back to the object whose index is its
    // id.
    for (const Box &b : boxes)
        m_dashboard->setObjectRect(b.id, b.rect.toRect());
    // Marking the set as fitted keeps firstRunFit from fitting it again.
    m_core.settings.sts.Run_Loc[size_t(result.runLocSet)] = true;
    // The tab changes only for ShowPage2, and only when the fit reports a page index of 0 or more.
    if (result.pageIndex >= 0 && after == AfterFit::ShowPage2)
        TabControl->setCurrentIndex(result.pageIndex);
    // A failed save is shown as an error message; the sizes below are recorded anyway.
    if (m_core.saveWorkingLayout() != LayoutSaveResult::Saved)
        m_core.messages.showMessage(MsgKind::ErrorWithOk, QStringLiteral("MSG_Cannot_Save_File"), MsgColour::Error);
    // The fitted layout is what the next rescale starts from.
    m_sizes = currentSizes();
    m_fittedSizes = m_sizes;
    refreshDashboard();
}

void TForm_GEN::reloadDashboard()
{
    // The old objects are cleared before the layout file is read into the board and the dashboard
    // rebuilt.
    m_dashboard->clear();
    LayoutReadOptions options;
    options.fontColour = m_core.settings.sts.FNT_Color;
    loadLayoutFile(m_core.board, m_core.deps.paths.layoutFile, options);
    m_dashboard->build();
    showNameLabels(m_core.configDisplays.labels());
    refreshDashboard();
}

void TForm_GEN::resetToDefault()
{
    STS_Record &sts = m_core.settings.sts;
    QString error;
    // The default layout is written to the file first. A failed write leaves the current dashboard
    // untouched.
    if (!writeDefaultLayout(m_core.deps.paths.layoutFile, sts, &error)) {
        m_core.messages.showMessage(MsgKind::ErrorWithOk, QStringLiteral("MSG_Cannot_Save_File"), MsgColour::Error);
        return;
    }
    // Clearing is skipped when the board has no objects.
    if (m_core.board.objectCount() > 0)
        m_dashboard->clear();
    LayoutReadOptions options;
    options.fontColour = sts.FNT_Color;
    loadLayoutFile(m_core.board, m_core.deps.paths.layoutFile, options);
    m_dashboard->build();
    showNameLabels(m_core.configDisplays.labels());
    // The fresh default layout is fitted to the window, saved, and its first fitted page shown.
    fitAllPagesAndSave(AfterFit::ShowPage2);
}

void TForm_GEN::resetFuelMaxima() { resetSplitMaxima(m_core.board); }

void TForm_GEN::onClick_GAS_Btn() { m_core.remote.requestGas(); }

void TForm_GEN::onClick_PET_Btn() { m_core.remote.requestPetrol(); }

void TForm_GEN::setBottomPanelHeight(double remoteWidth)
{
    // The panel keeps at least one pixel even for a width of 0. Activating the layout applies the
    // height at once, so sizes read right after already see it.
    Panel_Bottom->setFixedHeight(std::max(1, int(bottomPanelHeight(remoteWidth))));
    if (Panel->layout())
        Panel->layout()->activate();
}

void TForm_GEN::showNameLabels(const std::vector<NameLabel> &labels)
{
    // The unit also goes into the names of objects built later (a layout loaded while connected).
    m_dashboard->setPerHundredKm(consumptionPerHundredKm(m_core.config));
    for (const NameLabel &l : labels)
        m_dashboard->setNameText(l.text, l.label);
}

void TForm_GEN::setConnectButtonEnabled(bool on) { Button_Connect->setEnabled(on); }

void TForm_GEN::raiseWindow() { raise(); }

void TForm_GEN::activateAndLowerWindow()
{
    // Activates the window first, then lowers it behind other windows.
    activateWindow();
    lower();
}

void TForm_GEN::startWaitIndicator() { m_wait->start(); }

void TForm_GEN::stopWaitIndicator() { m_wait->stop(); }

} // namespace qn
