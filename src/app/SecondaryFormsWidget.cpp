/*
 * Builds the settings menu and the forms it leads to over their models, registers each with the
 * presentation's form registry, and routes every row click to the next form, the selection list or
 * a callback set later by other parts of the program. Construction fills the models first, then
 * the forms, then the registry hooks and the click handlers, and wireView last. The toolkit's side
 * of the look also lives here. A style sheet is applied only after a probe widget has parsed it
 * without complaint. The header label is refitted and recoloured on every refont and resize. Final
 * fits of sized forms are gathered into one posted event that finalFit drains.
 */
#include "app/SecondaryFormsWidget.h"

#include <algorithm>

#include "app/AboutBox.h"
#include "app/Presentation.h"
#include "app/TForm_ABT.h"
#include "app/TForm_COL.h"
#include "app/TForm_FNT.h"
#include "app/TForm_GDS.h"
#include "app/TForm_SEL.h"
#include "app/TForm_SET.h"
#include "dashboard/DashboardWidget.h"
#include "link/DeviceLink.h"
#include "link/TForm_CON.h"
#include "records/Config_Record.h"
#include "records/EventQueue.h"
#include "ui/Appearance.h"
#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/QtTextMeasure.h"
#include "ui/Settings.h"
#include "ui/SubFormShell.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>

namespace qn {

namespace {

// The last "Could not parse" warning seen while a probe is polished; styleSheetComplaint empties
// it before and after each probe.
QString g_parseComplaint;
// The handler that was installed before the probe, so other messages are passed on and the handler
// can be put back afterwards.
QtMessageHandler g_previousHandler = nullptr;

// Keeps a parse warning instead of letting it be printed, and hands every other message to the
// handler that was there before.
void captureParseComplaint(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("Could not parse")))
        g_parseComplaint = message;
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

QString styleSheetComplaint(const QString &sheet)
{
    // A blank sheet is the platform look: there is nothing to parse, so there is no complaint.
    if (sheet.trimmed().isEmpty())
        return QString();
    // The toolkit parses a sheet when a widget that carries it is polished and only says so in a
    // warning: a widget of its own, polished while the warning is listened for.
    g_parseComplaint.clear();
    // qInstallMessageHandler returns the handler it replaces, which is kept so it can be restored
    // below.
    g_previousHandler = qInstallMessageHandler(captureParseComplaint);
    {
        // The probe is scoped so that it is destroyed while the capturing handler is still
        // installed, before the old handler returns.
        QWidget probe;
        probe.setStyleSheet(sheet);
        probe.ensurePolished();
    }
    // Restored before returning, so warnings from the rest of the program are no longer swallowed.
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    // Hands back the complaint and leaves the global empty for the next probe.
    return std::exchange(g_parseComplaint, QString());
}

// m_deps is declared before the models, so it is built first and the models' Deps can refer to its
// members. The lambdas read m_deps each time they are called, so the port list, the paired devices
// and the link state are current whenever a list is built. The edited element and the editor's
// active test start empty and are supplied later through setEditedElement and setEditor.
SecondaryForms::SecondaryForms(Deps deps, QWidget *mainWindow, QLabel *header, DashboardWidget *dashboard)
    : m_deps(std::move(deps)), m_main(mainWindow), m_header(header), m_dashboard(dashboard),
      m_menu(SettingsMenu::Deps{m_deps.language, m_deps.settings.sts, m_deps.bluetooth, m_deps.windowHeader}),
      m_selection(SelectionModel::Deps{
          m_deps.language, m_deps.settings, m_deps.paths.languageFolder, m_deps.paths.stylesFolder,
          [this] {
              // The configured port counts when it is present without being listed (the simulator's
              // pseudo-terminal, a link to a port).
              QStringList ports = m_deps.ports.ports();
              // For example, with listed ports {"A"} and a configured "B" that is present, the
              // list becomes {"B", "A"}. An empty or already listed port is not added twice.
              const QString configured = m_deps.settings.sts.CON_Port;
              if (!configured.isEmpty() && !ports.contains(configured) && m_deps.ports.present(configured))
                  ports.prepend(configured);
              return ports;
          },
          [this] { return m_deps.bluetooth.pairedDevices(); }, [] { return QFontDatabase::families(); },
          [this] { return m_deps.link.connected; }, [this] { return m_deps.config.GLS_Type; }, nullptr}),
      m_connection(ConnectionForm::Deps{m_deps.language, m_deps.settings.sts, m_deps.bluetooth, m_deps.scan,
                                        m_deps.link, m_deps.events}),
      m_font(m_deps.language, m_deps.settings), m_colours(m_deps.language, m_deps.settings),
      m_general(GeneralData::Deps{m_deps.language, m_deps.board, nullptr})
{
    // The forms are created after their models, because each one takes a reference to its model
    // and to the live settings record.
    const STS_Record &sts = m_deps.settings.sts;
    m_set = std::make_unique<TForm_SET>(m_main, sts, m_menu);
    m_sel = std::make_unique<TForm_SEL>(m_main, sts, m_selection);
    m_abt = std::make_unique<TForm_ABT>(
        m_main, sts,
        [this] {
            // The session is held while the About lines are built, so they are built under it.
            Language::Session texts(m_deps.language);
            return aboutLines(m_deps.language, m_deps.paths.programName, m_deps.link.connected, m_deps.config);
        },
        [this] { return m_deps.language.text(QStringLiteral("About")); });
    m_con = std::make_unique<TForm_CON>(m_main, sts, m_connection, m_deps.scan);
    m_fnt = std::make_unique<TForm_FNT>(m_main, sts, m_font);
    m_col = std::make_unique<TForm_COL>(m_main, sts, m_colours);
    m_gds = std::make_unique<TForm_GDS>(m_main, sts, m_general);

    // adopt registers each form and gives it the final-fit request. Because these seven are
    // recognised as this object's own forms, they are not added to m_adopted.
    FormRegistry &registry = m_deps.presentation.forms;
    for (TForm_Shell *f : std::initializer_list<TForm_Shell *>{m_set.get(), m_sel.get(), m_abt.get(), m_con.get(),
                                                               m_fnt.get(), m_col.get(), m_gds.get()}) {
        adopt(f);
    }
    registry.retextDashboard = [this] { retextDashboard(); };
    registry.refontMainWindow = [this] { refontMainWindow(); };
    if (m_header) {
        // The header's width is what the window leaves it, not what its text would like.
        m_header->setSizePolicy(QSizePolicy::Ignored, m_header->sizePolicy().verticalPolicy());
        // Every resize of the label passes through eventFilter, which refits the text to the new
        // width.
        m_header->installEventFilter(this);
    }

    m_set->onItemClick = [this](int row) { menuClicked(row); };
    m_fnt->onItemClick = [this](int row) { fontRowClicked(row); };
    m_col->onItemClick = [this](int row) { colourRowClicked(row); };
    m_col->onSetAll = [this] { m_deps.presentation.setAllColours(); };
    m_con->onPicker = [this](ConnectionForm::Click picker) {
        openSelection(picker == ConnectionForm::Click::PortPicker ? Selector::ComPort : Selector::BluetoothDevice);
    };
    // The sub-index is that of the list as shown, so a trace or scale colour reaches the right
    // entry. An open form is resized only when the choice changed the font size or style.
    m_sel->onChoice = [this](const SelectionModel::Outcome &o) {
        m_deps.presentation.carryOut(o, m_selection.subIndex());
        if (o.has(SelectionModel::Resized) && m_sel->isOpen())
            m_sel->sizeForm();
    };
    // A row that does nothing leaves the form open. Any other row closes the form before the
    // editor's callback runs.
    m_gds->onItemClick = [this](int row) {
        const GeneralData::Click c = m_general.click(row);
        if (c.action == GeneralData::Click::None)
            return;
        m_gds->closeForm();
        if (m_generalDataChoice)
            m_generalDataChoice(c);
    };
    wireView();
}

// The registry and View belong to the presentation, so everything added here is taken out of them
// again. That covers own and adopted forms, both hooks, and every View member, including those set
// by others, so nothing left behind still refers to this object.
SecondaryForms::~SecondaryForms()
{
    FormRegistry &registry = m_deps.presentation.forms;
    for (TForm_Shell *f : std::initializer_list<TForm_Shell *>{m_set.get(), m_sel.get(), m_abt.get(), m_con.get(),
                                                               m_fnt.get(), m_col.get(), m_gds.get()})
        registry.remove(f);
    for (TForm_Shell *f : m_adopted)
        registry.remove(f);
    registry.retextDashboard = nullptr;
    registry.refontMainWindow = nullptr;
    m_deps.presentation.view = Presentation::View{};
}

void SecondaryForms::wireView()
{
    Presentation::View &v = m_deps.presentation.view;
    // The sheet reaches the application only when the probe had no complaint; otherwise the
    // complaint goes back to ApplyStyle, which falls back to the platform look. A blank sheet
    // passes and clears the application's sheet.
    v.setStyleSheet = [](const QString &sheet) {
        const QString complaint = styleSheetComplaint(sheet);
        if (complaint.isEmpty())
            qApp->setStyleSheet(sheet);
        return complaint;
    };
    v.installedFamilies = [] { return QFontDatabase::families(); };
    v.platformFamily = [] { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); };
}

TForm_Shell *SecondaryForms::form(int kind) const
{
    // Null when no form of that kind is registered, or when the registered one is not a
    // TForm_Shell.
    return dynamic_cast<TForm_Shell *>(m_deps.presentation.forms.form(kind));
}

void SecondaryForms::finalFit(int kind)
{
    // Taking the pending set before fitting means a fit that asks for another fit lands in the
    // next round rather than in this loop. Kinds whose forms are closed are dropped.
    std::set<int> kinds = std::exchange(m_pendingFits, {});
    kinds.insert(kind);
    for (int k : kinds)
        if (TForm_Shell *f = form(k); f && f->isOpen())
            f->finalFit();
}

void SecondaryForms::openSettingsMenu() { m_set->showForm(); }

void SecondaryForms::pickColour(int selector, int subIndex) { openSelection(selector, subIndex); }

void SecondaryForms::adopt(TForm_Shell *f)
{
    if (!f)
        return;
    m_deps.presentation.forms.add(f);
    // When two forms ask before the event arrives, the tag holds only the last kind, so the set is
    // what keeps the first one; finalFit fits both.
    f->requestFinalFit = [this](int kind) {
        // One event fits every form sized since the last one: a choice can size two forms at
        // once (the list and the font form), and one tag would leave the first unfitted.
        m_pendingFits.insert(kind);
        m_deps.events.tag = kind;
        m_deps.events.post(subform::FinalFitEvent, subform::FinalFitDelayMs);
    };
    // Only forms built elsewhere are listed in m_adopted, so the destructor removes each form
    // once, from one list or the other.
    const bool own = f == m_set.get() || f == m_sel.get() || f == m_abt.get() || f == m_con.get() ||
                     f == m_fnt.get() || f == m_col.get() || f == m_gds.get();
    if (!own)
        m_adopted.push_back(f);
}

void SecondaryForms::release(TForm_Shell *f)
{
    m_deps.presentation.forms.remove(f);
    m_adopted.erase(std::remove(m_adopted.begin(), m_adopted.end(), f), m_adopted.end());
}

void SecondaryForms::setOscilloscopeForm(std::function<void()> open)
{
    m_openOscilloscope = std::move(open);
    // Passing an empty function makes the row unavailable again.
    m_menu.setRowAvailable(SettingsMenu::RowOscilloscope, bool(m_openOscilloscope));
}

void SecondaryForms::setConfigurationForms(std::function<void()> openOptimalMode)
{
    m_openOptimalMode = std::move(openOptimalMode);
    // A single callback decides both rows, the optimal-mode row and the configuration row.
    m_menu.setRowAvailable(SettingsMenu::RowOptimalMode, bool(m_openOptimalMode));
    m_menu.setRowAvailable(SettingsMenu::RowConfiguration, bool(m_openOptimalMode));
}

void SecondaryForms::setArrangementForm(std::function<void()> open)
{
    m_openArrangement = std::move(open);
    m_menu.setRowAvailable(SettingsMenu::RowArrangement, bool(m_openArrangement));
}

void SecondaryForms::setEditor(std::function<bool()> active, std::function<void(const GeneralData::Click &)> onChoice)
{
    m_general.setEditorActive(std::move(active));
    m_generalDataChoice = std::move(onChoice);
    // The rows become clickable only when a choice callback exists; the active test alone does not
    // enable them.
    m_general.setEditorAvailable(bool(m_generalDataChoice));
}

void SecondaryForms::setEditedElement(std::function<std::optional<SelectionModel::EditedElement>()> element)
{
    m_selection.setEditedElement(std::move(element));
}

void SecondaryForms::openElementColour() { openSelection(Selector::ElementColour); }

void SecondaryForms::openSelection(int selector, int subIndex)
{
    // A selection form that is open is closed and shown anew for this list.
    if (m_sel->isOpen())
        m_sel->closeForm();
    // Closing first means the form is rebuilt and resized for the new list rather than showing the
    // old one.
    m_sel->showSelection(selector, subIndex);
}

void SecondaryForms::menuClicked(int row)
{
    const SettingsMenu::Click c = m_menu.click(row);
    // A dead row leaves everything as it is, including an open selection form.
    if (c.opens == SettingsMenu::Opens::Nothing)
        return;
    if (m_sel->isOpen())
        m_sel->closeForm();
    switch (c.opens) {
    case SettingsMenu::Opens::ConnectionForm:
        m_con->showForm();
        break;
    case SettingsMenu::Opens::LanguageList:
        openSelection(Selector::Language);
        break;
    case SettingsMenu::Opens::StyleList:
        openSelection(Selector::Style);
        break;
    case SettingsMenu::Opens::FontForm:
        m_fnt->showForm();
        break;
    case SettingsMenu::Opens::GeneralData:
        // The menu is closed here even when the click asked to keep it open.
        m_gds->showForm();
        // The general data form takes the menu's place.
        m_set->closeForm();
        break;
    case SettingsMenu::Opens::About:
        m_abt->showForm();
        break;
    case SettingsMenu::Opens::Oscilloscope:
        // A row whose callback was never set returns before the menu is closed, so the menu stays
        // open.
        if (!m_openOscilloscope)
            return;
        m_openOscilloscope();
        break;
    case SettingsMenu::Opens::OptimalMode:
        if (!m_openOptimalMode)
            return;
        m_openOptimalMode();
        break;
    case SettingsMenu::Opens::ConfigurationList:
        openSelection(Selector::Configuration);
        break;
    case SettingsMenu::Opens::Arrangement:
        if (!m_openArrangement)
            return;
        m_openArrangement();
        break;
    default:
        // Unhandled kinds return before the menu is closed, so the menu stays open.
        return; // forms of other parts of the program, not wired yet
    }
    if (!c.keepMenuOpen)
        m_set->closeForm();
}

void SecondaryForms::fontRowClicked(int row)
{
    // Negative: not a row that opens anything. Zero: the colour form, which replaces the font
    // form. Any other value is the selection list of that selector.
    const int selector = FontForm::selectorOf(row);
    if (selector < 0)
        return;
    if (m_sel->isOpen())
        m_sel->closeForm();
    if (selector == 0) {
        m_col->showForm();
        m_fnt->closeForm();
        return;
    }
    openSelection(selector);
}

void SecondaryForms::colourRowClicked(int row)
{
    // A negative sub-index means the row is not a colour, and nothing opens.
    const int sub = ColourForm::subIndexOf(row);
    if (sub >= 0)
        openSelection(Selector::GeneralColour, sub);
}

void SecondaryForms::fitHeader()
{
    if (!m_header)
        return;
    const STS_Record &s = m_deps.settings.sts;
    const QtTextMeasure m(s.FNT_Family, s.FNT_Style);
    // The header is 40 pixels high; its label's width is what the header buttons leave.
    const double high = std::max(12, m_header->parentWidget() ? m_header->parentWidget()->height() - 6 : 34);
    const double wide = m_header->width() - 2;
    constexpr int Readable = 9;
    const QString full = m_deps.windowHeader;
    const QStringList words = full.split(QLatin1Char(' '));
    // "name v version date", "name v version", "name".
    const QStringList forms{full, words.mid(0, 3).join(QLatin1Char(' ')), words.value(0)};
    QString text = forms.last();
    int size = Readable;
    // The style may draw the header bold: measured in the weight it is drawn in.
    const QFont::Weight weight = m_header->font().weight() > m.font(s.FNT_Size).weight() ? m_header->font().weight()
                                                                                          : m.font(s.FNT_Size).weight();
    const auto drawn = [&](int points) {
        QFont f = m.font(points);
        f.setWeight(weight);
        return f;
    };
    // Each candidate starts at the settings' size and steps down to no less than 6 until it fits
    // both the height and the width. The first candidate that fits at 9 or more wins. For example,
    // at size 12, if the full text fits only at 8 but the three-word text fits at 10, the
    // three-word text is used at 10. The last candidate is taken at whatever size it reached, even
    // if it still does not fit at 6.
    for (const QString &form : forms) {
        int fits = s.FNT_Size;
        while (fits > 6 && (QFontMetricsF(drawn(fits)).height() > high ||
                            QFontMetricsF(drawn(fits)).horizontalAdvance(form) > wide))
            --fits;
        if (fits >= Readable || &form == &forms.last()) {
            text = form;
            size = fits;
            break;
        }
    }
    // Text and font are set only when they differ, so a repeated fit after a resize leaves the
    // label untouched.
    if (m_header->text() != text)
        m_header->setText(text);
    if (m_header->font() != drawn(size))
        m_header->setFont(drawn(size));
}

bool SecondaryForms::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::Resize)
        fitHeader();
    // The event is passed on unchanged, because the filter only watches.
    return QObject::eventFilter(watched, event);
}

void SecondaryForms::refontMainWindow()
{
    const STS_Record &s = m_deps.settings.sts;
    if (m_header) {
        fitHeader();
        // The label's own colour rule is cleared and the label repolished first, so the palette
        // read below comes from the application's style and not from the previous override.
        m_header->setStyleSheet(QString());
        m_header->ensurePolished();
        const QWidget *ground = m_header->parentWidget() ? m_header->parentWidget() : m_header;
        // The colour comes from the settings' font colour, checked against the ground behind the
        // label. The ground is the parent's window colour, or the label's own if it has no parent.
        // The style's text colour is also passed in. The result is written back as the label's own
        // style rule.
        const QColor c = QColor::fromRgba(readableTextColour(s.FNT_Color, ground->palette().color(QPalette::Window).rgba(),
                                                             m_header->palette().color(QPalette::WindowText).rgba()));
        m_header->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);")
                                    .arg(c.red())
                                    .arg(c.green())
                                    .arg(c.blue())
                                    .arg(c.alpha()));
    }
    // The dashboard's texts are redone last, after the header.
    retextDashboard();
}

void SecondaryForms::retextDashboard()
{
    // Without a dashboard, nothing is redone and nothing is refreshed.
    if (!m_dashboard)
        return;
    m_dashboard->applyTexts();
    // Fitting cleared the drawn elements: one refresh draws them again with the current values.
    if (m_deps.presentation.view.refreshDashboard)
        m_deps.presentation.view.refreshDashboard();
}

} // namespace qn
