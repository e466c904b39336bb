/*
 * Builds the five configuration pages as a CfgPageView of rows and controls that the window draws.
 * Edits are written into the settings or, for the software level sensor and the fuel calculator,
 * turned into ECU commands. show() and retext() rebuild the view for m_page. The view's control
 * events come back through switchChanged, spinChanged, radioChanged and buttonClicked, which are
 * ignored while busy or closed and report through onChanged. Commands go through sendCommand into
 * the script's key queue and an EcuCommands tracker. The configuration and live-data refreshes
 * wired in the constructor confirm them or not, and the outcome ends in commandResult.
 */
#include "config/ConfigForm.h"

#include "config/ConfigDisplays.h"
#include "config/FuelCalc.h"
#include "config/LevelSensor.h"
#include "data/OptimalModeRange.h"
#include "link/ScriptEngine.h"
#include "records/Config_Record.h"
#include "records/EcuState.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/MessageBar.h"
#include "ui/STS_Record.h"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

using Kind = CfgControl::Kind;
using Place = CfgControl::Place;

// Spin box limits of the pages.
constexpr double LogFrequencyMin = 1, LogFrequencyMax = 60;
constexpr double ReferenceMaxHours = 1000;
constexpr double BarVoltMax = 5;

// Limits of one fuel spin box. scale is the factor between the stored integer setting and the
// shown value, so a stored 123 with scale 10 shows as 12.3 with one decimal.
struct FuelBox {
    double maximum, step;
    int decimals, scale;
};
// Rows 1, 2, 3, 4 and 6 of the fuel page: consumption, signal, engine speed, the two prices.
constexpr FuelBox FuelBoxes[5] = {{1000, 0.1, 1, 10}, {500, 0.01, 2, 100}, {8000, 100, 0, 1},
                                  {1000, 0.01, 2, 100}, {1000, 0.01, 2, 100}};
// FuelBoxes[t] and values[t] belong to spin box tag t, which sits on row FuelSpinRows[t]. Row 5,
// the gas title, has no box.
constexpr int FuelSpinRows[5] = {1, 2, 3, 4, 6};

bool inLimits(double v, double minimum, double maximum)
{
    // v == v is false only for NaN, so a NaN never passes. The 1e-9 margin lets a value such as
    // 60.0000000001 pass against a maximum of 60.
    return v == v && v >= minimum - 1e-9 && v <= maximum + 1e-9;
}

} // namespace

ConfigForm::ConfigForm(Deps deps)
    : m_d(std::move(deps)), m_commands(EcuCommands::Deps{m_d.timers, m_d.script.keys(), m_d.config})
{
    // The level sensor's page refresh leads to afterLiveData, and the displays' page refresh,
    // after each configuration answer, leads to afterConfiguration.
    m_d.level.onPageRefresh = [this] { afterLiveData(); };
    m_d.displays.onPage = [this] { afterConfiguration(); };
    m_commands.onResult = [this](const QString &name, bool confirmed) { commandResult(name, confirmed); };
    // After the tracker restores, the calculator status is recomputed from the sensor state and
    // the link, then the open page is refreshed.
    m_commands.onRestored = [this] {
        UpdateFccStatus(m_d.config, m_d.level.state(), m_d.connected && m_d.connected());
        afterConfigurationPage();
    };
}

ConfigForm::~ConfigForm()
{
    // The level sensor and the displays keep lambdas that hold this. They are cleared so those
    // objects cannot call into a destroyed form.
    m_d.level.onPageRefresh = nullptr;
    m_d.displays.onPage = nullptr;
}

QString ConfigForm::text(const char *key) const { return m_d.language.text(QLatin1String(key)); }

void ConfigForm::changed()
{
    if (onChanged)
        onChanged();
}

void ConfigForm::setPage(int page, int tag)
{
    // A page outside Log..GasLevel falls back to Log. The tag is kept as given; only the range
    // page clamps it, in buildRange.
    m_page = page >= CfgPage::Log && page <= CfgPage::GasLevel ? page : CfgPage::Log;
    m_tag = tag;
}

void ConfigForm::show()
{
    // busy stays true until endFill, so the control events raised while the window fills its
    // widgets from the new view are ignored.
    busy = true;
    m_open = true;
    // The entered and sent references and the note start empty at every showing.
    m_enteredEtalon.reset();
    m_sentEtalon.reset();
    m_note.clear();
    build();
}

void ConfigForm::endFill() { busy = false; }

void ConfigForm::retext()
{
    if (!m_open)
        return;
    // Rebuilds the page already shown in the new language. The software level page is then
    // refreshed because build leaves its value as a placeholder.
    m_page = m_view.page;
    build();
    if (m_page == CfgPage::SoftwareLevel)
        refreshSoftwareLevel();
}

void ConfigForm::close()
{
    if (!m_open)
        return;
    m_open = false;
    // Read before the view is reset, because onRangeClosed is called only when the range page was
    // the one open.
    const bool range = m_view.page == CfgPage::Range;
    m_view = CfgPageView{};
    m_enteredEtalon.reset();
    if (range && onRangeClosed)
        onRangeClosed();
}

void ConfigForm::build()
{
    Language::Session texts(m_d.language);
    // The view is replaced whole, so any pointer taken earlier from control() or rowOf() no longer
    // points into the current rows.
    m_view = CfgPageView{};
    m_view.page = m_page;
    switch (m_page) {
    case CfgPage::Log: buildLog(); break;
    case CfgPage::Fuel: buildFuel(); break;
    case CfgPage::SoftwareLevel: buildSoftwareLevel(); break;
    case CfgPage::Range: buildRange(); break;
    case CfgPage::GasLevel: buildGasLevel(); break;
    default: break;
    }
}

CfgControl *ConfigForm::control(Kind kind, int tag)
{
    // Returns the first control of that kind and tag in row order, or null. The pointer points
    // into m_view.rows and holds only until the rows change.
    for (CfgRow &r : m_view.rows)
        for (CfgControl &c : r.controls)
            if (c.kind == kind && c.tag == tag)
                return &c;
    return nullptr;
}

CfgRow *ConfigForm::rowOf(Kind kind, int tag)
{
    // Returns the row holding the first control of that kind and tag, or null, with the same
    // lifetime as control().
    for (CfgRow &r : m_view.rows)
        for (const CfgControl &c : r.controls)
            if (c.kind == kind && c.tag == tag)
                return &r;
    return nullptr;
}

// ---- page 1: the data log ----

QString ConfigForm::logSwitchLabel() const
{
    // Reads as the save text followed by the on or off text in brackets, taken from LOG_Active.
    return text("CFG_LOG_Save") + QStringLiteral(" [") +
           text(m_d.settings.LOG_Active ? "Turned_On" : "Turned_Off") + QLatin1Char(']');
}

void ConfigForm::buildLog()
{
    const STS_Record &s = m_d.settings;
    m_view.header = text("CFG_LOG_file");
    // Row 0 holds switch tag 0, which switchChanged relabels. Row 1 holds spin box 0 for the
    // frequency, in whole seconds from 1 to 60.
    CfgRow on = CfgRow::labelled(logSwitchLabel());
    CfgControl sw;
    sw.kind = Kind::Switch;
    sw.widthPercent = 20;
    sw.checked = s.LOG_Active;
    on.controls.push_back(sw);
    m_view.rows.push_back(on);
    CfgRow frequency = CfgRow::labelled(text("CFG_LOG_Frequency") + QStringLiteral(", ") + text("DIM_sec"));
    frequency.controls.push_back(CfgControl::spinBox(0, s.LOG_Frequency, LogFrequencyMin, LogFrequencyMax, 1, 0));
    m_view.rows.push_back(frequency);
}

// ---- page 2: the fuel consumption calculator ----

void ConfigForm::buildFuel()
{
    const STS_Record &s = m_d.settings;
    const Config_Record &c = m_d.config;
    const bool connected = m_d.connected && m_d.connected();
    m_view.header = text("CFG_Fuel_Calc");
    // Bit 0x10 of Cut_Off_Flags selects the throttle variant. The flag is kept so afterLiveData
    // knows whether row 3 shows the unit's quantity.
    m_throttleVariant = hasBits(c.Cut_Off_Flags, 0x10);

    // Each setting is divided by its box's scale: FCC_Consump 123 shows as 12.3, FCC_Speed 250 as
    // 2.50, and FCC_RPM as it is.
    const double values[5] = {s.FCC_Consump / 10.0, s.FCC_Speed / 100.0, double(s.FCC_RPM), s.FCC_CostD / 100.0,
                              s.FCC_CostG / 100.0};
    const QString labels[8] = {text("Diesel"),
                               text("Fuel_Consumption") + QStringLiteral(", ") + text("DIM_L_m3_100km"),
                               text("CFG_FCC_Speed"),
                               text("CFG_FCC_RPM"),
                               text("CFG_FCC_Cost"),
                               text("Gas"),
                               text("CFG_FCC_Cost"),
                               QString()};
    // Rows 0 to 6 take labels 0 to 6, and rows 0 and 5 (diesel and gas) are titles. The status row
    // pushed after them becomes row 7.
    for (int r = 0; r < 7; ++r) {
        CfgRow row = CfgRow::labelled(labels[r]);
        row.title = r == 0 || r == 5;
        m_view.rows.push_back(row);
    }
    for (int t = 0; t < 5; ++t) {
        const FuelBox &b = FuelBoxes[t];
        m_view.rows[size_t(FuelSpinRows[t])].controls.push_back(
            CfgControl::spinBox(t, values[t], 0, b.maximum, b.step, b.decimals));
    }
    // The status button has tag 0 and is the only Button on this page. refreshFuel finds it by
    // that tag to set its text.
    CfgRow status;
    CfgControl statusButton = CfgControl::button(0, QString());
    statusButton.wordWrap = true;
    statusButton.topMargin = 8;
    status.controls.push_back(statusButton);
    m_view.rows.push_back(status);

    if (m_throttleVariant) {
        // The diesel consumption comes from a throttle input of a QN-M4 unit: the calibration is
        // not used, and row 3 shows the unit's quantity while the link is up.
        for (int t = 0; t < 3; ++t)
            control(Kind::SpinBox, t)->enabled = false;
        for (int r = 1; r <= 3; ++r)
            m_view.rows[size_t(r)].labelFills = true;
        if (connected) {
            m_view.rows[1].label = text("CFG_FCC_CNP_Diesel_M4_1") + QStringLiteral(" QN-M4,");
            m_view.rows[2].label = text("CFG_FCC_CNP_Diesel_M4_2") + QStringLiteral(", ") + text("DIM_L_m3_H");
            // A placeholder until afterLiveData replaces it. That happens only while labelBig is
            // set, which is only when the page was built with the link up.
            m_view.rows[3].label = QStringLiteral("100.00");
            m_view.rows[3].labelBig = true;
        }
    }
    refreshFuel();
}

void ConfigForm::refreshFuel()
{
    const bool connected = m_d.connected && m_d.connected();
    // UpdateFccStatus recomputes the calculator status from the record, the level sensor's state
    // and the link, and returns the text key the button shows.
    const QString key = UpdateFccStatus(m_d.config, m_d.level.state(), connected);
    if (CfgControl *b = control(Kind::Button, 0))
        b->text = m_d.language.text(key);
}

// ---- page 3: the software level sensor ----

void ConfigForm::buildSoftwareLevel()
{
    m_view.header = text("CFG_SWL_Sensor");
    const QString time = QStringLiteral(". ") + text("CFG_SWL_Time");
    const LevelSensor::PageView v = m_d.level.softwareLevelPage();

    CfgRow current = CfgRow::labelled(text("Current") + time);
    CfgControl value;
    value.kind = Kind::Value;
    // A placeholder until refreshSoftwareLevel writes the page view's current time into it.
    value.text = QStringLiteral("0.0000");
    current.controls.push_back(value);
    // The buttons have tags 0 to 3: clear current, clear reference, Set and the mode button.
    // softwareLevelButton dispatches on these tags.
    current.controls.push_back(CfgControl::button(0, text("Clear")));
    m_view.rows.push_back(current);

    CfgRow reference = CfgRow::labelled(text("Reference") + time);
    reference.controls.push_back(CfgControl::spinBox(0, v.reference, 0, ReferenceMaxHours, 0.1, 2));
    reference.controls.push_back(CfgControl::button(1, text("Clear")));
    m_view.rows.push_back(reference);

    CfgRow set;
    set.controls.push_back(CfgControl::button(2, text("Set")));
    m_view.rows.push_back(set);

    // This becomes row 3, and refreshSoftwareLevel writes the state text into its label by that
    // index.
    CfgRow state = CfgRow::labelled(text("Current") + QLatin1Char(' ') + text("Condition"));
    state.controls.push_back(CfgControl::button(3, m_d.level.state() == Swl::Off ? text("Set") + QStringLiteral(" ?")
                                                                   : text("Switch_Mode")));
    m_view.rows.push_back(state);
}

void ConfigForm::refreshSoftwareLevel()
{
    const LevelSensor::PageView v = m_d.level.softwareLevelPage();
    if (CfgControl *value = control(Kind::Value, 0))
        value->text = v.current;
    if (CfgControl *spin = control(Kind::SpinBox, 0))
        spin->spin.value = m_enteredEtalon ? referenceHours(*m_enteredEtalon) : v.reference;
    m_view.rows[3].label = v.state;
    if (CfgControl *mode = control(Kind::Button, 3))
        mode->text = v.modeButton;
}

// ---- page 4: the optimal-mode range of one parameter ----

void ConfigForm::buildRange()
{
    // m_tag is stored clamped, so refreshRange, rangePicture and spinChanged all use a parameter
    // from 1 to RangeCount.
    const int p = std::clamp(m_tag, 1, RangeCount);
    m_tag = p;
    m_view.header = OptimalModeList(m_d.language, m_d.settings, m_d.live).itemText(p);
    CfgRow captions;
    CfgControl min;
    min.kind = Kind::Caption;
    min.place = Place::Left;
    min.widthPercent = 50;
    min.text = QStringLiteral("Min");
    CfgControl max = min;
    max.tag = 1;
    max.place = Place::Right;
    max.text = QStringLiteral("Max");
    captions.controls = {min, max};
    m_view.rows.push_back(captions);
    CfgRow picture;
    CfgControl image;
    image.kind = Kind::Image;
    image.place = Place::Fill;
    picture.controls.push_back(image);
    m_view.rows.push_back(picture);
    CfgRow boxes;
    // The boxes are built with zero limits. refreshRange sets their value, limits, step and
    // decimals from the range editor right after.
    boxes.controls = {CfgControl::spinBox(0, 0, 0, 0, 1, 0, Place::Left, 50),
                      CfgControl::spinBox(1, 0, 0, 0, 1, 0, Place::Right, 50)};
    m_view.rows.push_back(boxes);
    refreshRange();
    // The picture is requested through a posted event after RangePictureDelayMs rather than drawn
    // here.
    if (m_d.postEvent)
        m_d.postEvent(RangePictureEvent, RangePictureDelayMs);
}

void ConfigForm::refreshRange()
{
    const RangeEditor e = rangeEditor(m_tag, m_d.settings, m_d.live);
    const RangeBox *boxes[2] = {&e.min, &e.max};
    for (int t = 0; t < 2; ++t)
        if (CfgControl *c = control(Kind::SpinBox, t))
            c->spin = CfgSpin{boxes[t]->value, boxes[t]->minimum, boxes[t]->maximum, boxes[t]->step, boxes[t]->decimals};
}

ImageDrawState ConfigForm::rangePicture(QSize size) const
{
    // The gauge is drawn as live when the link is up or a file is being viewed. When the form is
    // closed or off the range page, a default state is returned.
    const bool dataFlows = (m_d.connected && m_d.connected()) || (m_d.fileView && m_d.fileView());
    ImageDrawState state;
    if (m_open && m_view.page == CfgPage::Range)
        optimalModeGauge(m_tag, m_d.live.value(m_tag), size, m_d.settings, m_d.colours, m_d.live, dataFlows, state);
    return state;
}

void ConfigForm::drawRangePicture()
{
    if (m_open && m_view.page == CfgPage::Range && onRangePicture)
        onRangePicture();
}

// ---- page 5: the gas level sender ----

void ConfigForm::buildGasLevel()
{
    STS_Record &s = m_d.settings;
    m_view.header = text("CFG_PHL_Sensor");
    m_view.rows.push_back(CfgRow::labelled(text("CFG_PHL_Show_Dim")));

    CfgRow bar;
    CfgControl inBar;
    inBar.kind = Kind::RadioButton;
    inBar.place = Place::Fill;
    // Radio tag 0 (bar) shares row 1 with spin box 0, the voltage for 200 bar. The box shows
    // GLS_BarVolt divided by 100, so 250 shows as 2.50.
    inBar.text = text("DIM_Bar") + QStringLiteral(" 200 = ") + text("DIM_Volt");
    inBar.checked = s.GLS_Dim;
    bar.controls = {inBar, CfgControl::spinBox(0, s.GLS_BarVolt / 100.0, 0, BarVoltMax, 0.01, 2)};
    m_view.rows.push_back(bar);

    CfgRow percent;
    // Copied from the bar radio so it keeps the same kind and place; only tag, text and checked
    // differ.
    CfgControl inPercent = inBar;
    inPercent.tag = 1;
    inPercent.text = QStringLiteral("%");
    inPercent.checked = !s.GLS_Dim;
    percent.controls.push_back(inPercent);
    m_view.rows.push_back(percent);

    m_view.rows.push_back(CfgRow::labelled(text("Sensitivity")));
    // The name first: an unusable level in the settings is set back to 1 by it.
    CfgRow level = CfgRow::labelled(m_d.language.text(sensitivityKey(s.GLS_Sensitiv)));
    m_sensitivityStep = s.GLS_Sensitiv;
    level.labelLeading = true;
    level.labelFills = true;
    // This becomes row 4, and buttonClicked steps the sensitivity and rewrites this row's label.
    level.controls.push_back(CfgControl::button(0, text("Change"), Place::Right, 35));
    m_view.rows.push_back(level);
}

// ---- events ----

void ConfigForm::switchChanged(int tag, bool on)
{
    // Only switch 0 on the log page is handled.
    if (busy || !m_open || m_view.page != CfgPage::Log || tag != 0)
        return;
    // The logger takes it at its next step.
    m_d.settings.LOG_Active = on;
    Language::Session texts(m_d.language);
    m_view.rows[0].label = logSwitchLabel();
    m_view.rows[0].controls[0].checked = on;
    changed();
}

void ConfigForm::spinChanged(int tag, double value)
{
    if (busy || !m_open)
        return;
    STS_Record &s = m_d.settings;
    CfgControl *box = control(Kind::SpinBox, tag);
    if (!box)
        return;
    // A value past the box's limits (typed or pasted around them) changes nothing: the box shows
    // the stored value again.
    if (!box->enabled || !inLimits(value, box->spin.minimum, box->spin.maximum)) {
        // changed() is still reported so the window puts the stored value back into the box.
        changed();
        return;
    }
    switch (m_view.page) {
    case CfgPage::Log:
        // The int32_t cast truncates, so 2.7 stores 2, and the box is set to the stored value.
        s.LOG_Frequency = int32_t(value);
        box->spin.value = s.LOG_Frequency;
        break;
    case CfgPage::Fuel: {
        // Only fuel boxes 0 to 4 exist. tag indexes FuelBoxes and fields in the same order.
        if (tag < 0 || tag >= 5)
            return;
        // fccSetting turns the shown value into the stored integer using the box's scale. The box
        // then shows that integer divided by the scale.
        const int32_t v = fccSetting(value, FuelBoxes[tag].scale);
        int32_t *fields[5] = {&s.FCC_Consump, &s.FCC_Speed, &s.FCC_RPM, &s.FCC_CostD, &s.FCC_CostG};
        *fields[tag] = v;
        box->spin.value = double(v) / FuelBoxes[tag].scale;
        break;
    }
    case CfgPage::SoftwareLevel: {
        // Held by the page until Set sends it: the level is computed from what the ECU holds.
        // Beyond the ECU's 16-bit field nothing is taken.
        if (value * 53.644 > 65535.0) {
            // Reported so the box returns to its last value; m_enteredEtalon stays as it was.
            changed();
            return;
        }
        // The box shows the reference converted back from the stored etalon, so it shows what
        // would be sent rather than the raw entry.
        m_enteredEtalon = etalonFromHours(value);
        box->spin.value = referenceHours(*m_enteredEtalon);
        break;
    }
    case CfgPage::Range:
        // storeRange writes the bound for box tag (0 for min, 1 for max) of parameter m_tag. Both
        // boxes are then reloaded from the editor and the gauge is redrawn.
        storeRange(m_tag, tag, value, s, m_d.live);
        refreshRange();
        if (onRangePicture)
            onRangePicture();
        break;
    case CfgPage::GasLevel:
        // barVoltFromVolts gives the setting in the same hundredths that the box divides by.
        s.GLS_BarVolt = barVoltFromVolts(value);
        box->spin.value = s.GLS_BarVolt / 100.0;
        break;
    default:
        // Any other page changes nothing and reports nothing.
        return;
    }
    changed();
}

void ConfigForm::radioChanged(int tag, bool selected)
{
    // Only the newly selected button's event is handled. One change of unit is therefore handled
    // once, not again for the button that lost its check.
    if (busy || !m_open || m_view.page != CfgPage::GasLevel || !selected || (tag != 0 && tag != 1))
        return;
    STS_Record &s = m_d.settings;
    // Tag 0 means bar and tag 1 means percent. Both radios are set, so the view never shows both
    // or neither checked.
    s.GLS_Dim = tag == 0;
    control(Kind::RadioButton, 0)->checked = s.GLS_Dim;
    control(Kind::RadioButton, 1)->checked = !s.GLS_Dim;
    // The level's scale follows the unit at once, not only at the next configuration answer, so
    // that a level in bar is never drawn against the percent scale.
    m_d.live[LV_GasLevel].maximum = gasLevelMaximum(m_d.config, s);
    // The dashboard's level names carry the unit, so they are rebuilt now as well.
    if (m_d.showLabels)
        m_d.showLabels(m_d.displays.labels());
    changed();
}

void ConfigForm::buttonClicked(int tag)
{
    if (busy || !m_open)
        return;
    switch (m_view.page) {
    case CfgPage::Fuel:
        if (tag == 0) {
            const bool connected = m_d.connected && m_d.connected();
            if (!connected || m_d.config.CNP_Fuel_Calc)
                return; // the status button only offers to set the calculator up
            Language::Session texts(m_d.language);
            // Key 8 is queued, and the command counts as done once a configuration answer shows
            // CNP_Fuel_Calc set.
            sendCommand(text("CFG_Fuel_Calc"), 8, false, [this] { return m_d.config.CNP_Fuel_Calc; },
                        [this] { fccStatusClicked(true, m_d.config, m_d.script.keys()); });
        }
        break;
    case CfgPage::SoftwareLevel:
        softwareLevelButton(tag);
        break;
    case CfgPage::GasLevel:
        if (tag == 0) {
            // nextSensitivity gives the step after the current one, and the setting and row 4's
            // label follow it.
            m_sensitivityStep = nextSensitivity(m_sensitivityStep);
            m_d.settings.GLS_Sensitiv = m_sensitivityStep;
            m_view.rows[4].label = m_d.language.text(sensitivityKey(m_d.settings.GLS_Sensitiv));
            changed();
        }
        break;
    default:
        break;
    }
}

bool ConfigForm::commandsAllowed()
{
    if (m_d.connected && m_d.connected())
        return true;
    // The key queue outlives the link: a command queued now would reach the next ECU connected.
    m_d.messages.show(true, MsgKind::Notice, QString::fromLatin1(NotConnectedKey),
                      messageColour(MsgColour::Warning, m_d.colours));
    return false;
}

void ConfigForm::sendCommand(const QString &name, uint8_t key, bool byLiveData, std::function<bool()> done,
                             const std::function<void()> &queue)
{
    // Read before queue() runs, so the tracker is told whether the key was already waiting.
    const bool wasQueued = m_d.script.keys().contains(key);
    queue();
    if (!m_d.script.keys().contains(key))
        return; // the queue was full: nothing will be sent
    // A new command clears the note left by an earlier unconfirmed one.
    m_note.clear();
    // The tracker keeps the done check. byLiveData is true only for clearing the current total,
    // whose result shows in live data rather than in the configuration.
    m_commands.sent(EcuCommands::Command{name, key, byLiveData, std::move(done)}, wasQueued);
}

void ConfigForm::softwareLevelButton(int tag)
{
    // Tags outside 0..3, and any press while the ECU is not linked, end here before anything is
    // queued.
    if (tag < 0 || tag > 3 || !commandsAllowed())
        return;
    Language::Session texts(m_d.language);
    Config_Record &c = m_d.config;
    const auto post = [this](int code, int delay) {
        if (m_d.postEvent)
            m_d.postEvent(code, delay);
    };
    // The page's rules prepare the write from the record and change it (the sensor type, the
    // reference); the record goes back to what the ECU reported at once, so that nothing (the
    // level, the dashboard's units, the log) takes the request for done before the ECU shows it.
    const auto press = [this, tag, post, &c] {
        // Saved so the record can be put back after pageButton. For Set (tag 2), pageButton sees
        // the entered etalon in place of the ECU's.
        const uint8_t type = c.GLS_Type;
        const uint16_t etalon = c.SWL_Etalon;
        if (tag == 2 && m_enteredEtalon)
            c.SWL_Etalon = *m_enteredEtalon;
        m_d.level.pageButton(tag, m_d.script, post);
        c.GLS_Type = type;
        c.SWL_Etalon = etalon;
    };
    switch (tag) {
    case 0: {
        // The current total starts again: the next live-data answers show it (nearly) at zero.
        const uint32_t before = m_d.level.counter();
        // Done when the counter reads lower than it did at the press, or lower than
        // ClearedCounter.
        sendCommand(text("Clear") + QStringLiteral(" (") + text("Current") + QLatin1Char(')'), 6, true,
                    [this, before] {
                        const uint32_t now = m_d.level.counter();
                        return now < before || now < ClearedCounter;
                    },
                    press);
        break;
    }
    case 1:
        // The entry is dropped at once, so the box shows the ECU's reference again. The command is
        // done when the configuration shows etalon 0.
        m_enteredEtalon.reset();
        sendCommand(text("Clear") + QStringLiteral(" (") + text("Reference") + QLatin1Char(')'), 5, false,
                    [this] { return m_d.config.SWL_Etalon == 0; }, press);
        break;
    case 2: {
        // The box keeps the entry until the ECU's answer decides it.
        const uint16_t etalon = m_enteredEtalon.value_or(c.SWL_Etalon);
        m_sentEtalon = etalon;
        sendCommand(text("Set") + QStringLiteral(" (") + text("Reference") + QLatin1Char(')'), 5, false,
                    [this, etalon] { return m_d.config.SWL_Etalon == etalon; }, press);
        break;
    }
    case 3:
        // With the sensor on, the button switches mode and is done when the state changes. With it
        // off, it sets the sensor up and is done when GLS_Type becomes Software.
        if (m_d.level.state() != Swl::Off) {
            const uint8_t before = m_d.level.state();
            sendCommand(text("Switch_Mode"), 6, false, [this, before] { return m_d.level.state() != before; }, press);
        } else {
            sendCommand(text("CFG_SWL_Sensor") + QStringLiteral(": ") + text("Set"), 5, false,
                        [this] { return m_d.config.GLS_Type == GlsType::Software; }, press);
        }
        break;
    default:
        break;
    }
    // Refreshed now so the mode button and the box show the state right after the press.
    if (m_view.page == CfgPage::SoftwareLevel)
        refreshSoftwareLevel();
    changed();
}

void ConfigForm::commandResult(const QString &name, bool confirmed)
{
    // The reference sent is shown from the ECU's answers now (unless another one was entered since).
    if (m_sentEtalon && m_enteredEtalon == m_sentEtalon)
        m_enteredEtalon.reset();
    // Cleared whether or not the command was confirmed, so only one sent reference is tracked at a
    // time.
    m_sentEtalon.reset();
    if (confirmed) {
        m_note.clear();
    } else {
        // The note is kept even when the form is closed, and the message bar shows it with an OK
        // button.
        m_note = text(NotConfirmedKey) + QStringLiteral(": ") + name;
        m_d.messages.show(false, MsgKind::ErrorWithOk, m_note, messageColour(MsgColour::Warning, m_d.colours));
    }
    // While closed there is no view to refresh.
    if (!m_open)
        return;
    if (m_view.page == CfgPage::SoftwareLevel)
        refreshSoftwareLevel();
    changed();
}

// ---- refreshes ----

void ConfigForm::afterConfiguration()
{
    // Runs after each configuration answer through the displays. The tracker is told first, so a
    // confirmation is reported before the page is redrawn.
    m_commands.configurationAnswered();
    afterConfigurationPage();
}

void ConfigForm::afterConfigurationPage()
{
    if (!m_open)
        return;
    // Only the fuel and software level pages show configuration values; the other pages keep their
    // view.
    if (m_view.page == CfgPage::Fuel) {
        Language::Session texts(m_d.language);
        refreshFuel();
        changed();
    } else if (m_view.page == CfgPage::SoftwareLevel) {
        refreshSoftwareLevel();
        changed();
    }
}

void ConfigForm::afterLiveData()
{
    // The tracker hears every live-data answer, even while the form is closed.
    m_commands.liveDataAnswered();
    if (!m_open)
        return;
    switch (m_view.page) {
    case CfgPage::Fuel:
        // labelBig marks a page built with the link up. A dieselThrottle of 1234 shows as 12.34.
        if (m_throttleVariant && m_view.rows[3].labelBig) {
            m_view.rows[3].label = QString::number(m_d.ecu.dieselThrottle / 100.0, 'f', 2);
            changed();
        }
        break;
    case CfgPage::SoftwareLevel:
        refreshSoftwareLevel();
        changed();
        break;
    case CfgPage::Range:
        // The gauge follows the value while the page is open.
        drawRangePicture();
        break;
    default:
        break;
    }
}

// This and linkStopped only forward to the command tracker.
void ConfigForm::rereadRequested() { m_commands.rereadRequested(); }

void ConfigForm::linkStopped() { m_commands.linkStopped(); }

} // namespace qn
