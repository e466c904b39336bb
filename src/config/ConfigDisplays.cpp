/*
 * Works out what changes on screen after a configuration answer: the gas level's maximum, the fuel
 * calculator's status, and the name labels of the dashboard's level and consumption objects with
 * their unit appended. RefreshAfterConfiguration does these in that order, lets the configuration
 * form's open page refresh through onPage, and returns the labels for the window to apply.
 * labels() builds the same labels alone, for callers that only need the names.
 */
#include "config/ConfigDisplays.h"

#include "config/FuelCalc.h"
#include "config/LevelSensor.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

namespace qn {

namespace {

// The long and short names of the objects of the given kinds, with the unit.
std::vector<NameLabel> names(const DashboardModel &board, int firstKind, int lastKind, const QString &suffix,
                             const Language &language)
{
    // Null objects and objects of a kind outside firstKind..lastKind are skipped. Each long-name
    // or short-name entry in an object's content gives one label keyed by its text index, and
    // other entries give none. An object with both entries gives two labels, and an empty board
    // gives an empty list.
    std::vector<NameLabel> out;
    for (const auto &obj : board.objects) {
        if (!obj || obj->kind < firstKind || obj->kind > lastKind)
            continue;
        for (const ContentEntry &e : parseContentList(obj->content)) {
            if (e.kind == ElementKind::LongName)
                out.push_back({e.index, longName(obj->kind, language) + suffix});
            else if (e.kind == ElementKind::ShortName)
                out.push_back({e.index, shortName(obj->kind, language) + suffix});
        }
    }
    return out;
}

} // namespace

QString levelUnitSuffix(const Config_Record &c, const STS_Record &s, const Language &language)
{
    // Either way the suffix starts with a comma and a space, so a level in percent reads ", %".
    return QStringLiteral(", ") + (levelShownInBar(c, s) ? language.ready().DIM_Bar : QStringLiteral("%"));
}

std::vector<NameLabel> levelLabels(const DashboardModel &board, const Config_Record &c, const STS_Record &s,
                                   const Language &language)
{
    return names(board, LV_GasLevel, LV_GasLevel, levelUnitSuffix(c, s, language), language);
}

std::vector<NameLabel> consumptionLabels(const DashboardModel &board, const Config_Record &c,
                                         const Language &language)
{
    return names(board, LV_GasConsumption, LV_DieselOnGas,
                 QStringLiteral(", ") + consumptionUnit(c, language.ready()), language);
}

std::vector<NameLabel> ConfigDisplays::labels() const
{
    // Level labels come first, then consumption labels, with all texts looked up within one
    // language session.
    Language::Session session(language);
    std::vector<NameLabel> out = levelLabels(board, config, settings, language);
    std::vector<NameLabel> more = consumptionLabels(board, config, language);
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

std::vector<NameLabel> ConfigDisplays::RefreshAfterConfiguration(uint8_t swlState, bool connected)
{
    // The level's maximum and the calculator status are updated before onPage runs, so the open
    // page refreshes from the new values.
    live[LV_GasLevel].maximum = gasLevelMaximum(config, settings);
    UpdateFccStatus(config, swlState, connected);
    if (onPage)
        onPage();
    return labels();
}

} // namespace qn
