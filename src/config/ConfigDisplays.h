#pragma once
// What follows every configuration answer of the ECU: the displays that depend on its
// configuration. The gas level's maximum (bar or percent), the fuel consumption calculator's
// status, and the unit in the names of the dashboard's gas level and consumption objects. The
// configuration form's open page joins through onPage.

#include <QString>
#include <functional>
#include <vector>

namespace qn {

class DashboardModel;
class Language;
class LiveTable;
struct Config_Record;
struct STS_Record;

// A new text for a long-name or short-name element (text list index).
struct NameLabel {
    int text = -1;
    QString label;
};

// ", " and the level's unit: bar while it is shown in bar, "%" otherwise.
QString levelUnitSuffix(const Config_Record &c, const STS_Record &s, const Language &language);

// UpdateLevelLabels: the names of every gas level object (kind 15) with the level's unit.
std::vector<NameLabel> levelLabels(const DashboardModel &board, const Config_Record &c, const STS_Record &s,
                                   const Language &language);
// UpdateConsumptionLabels: the names of every consumption object (kinds 17..19) with the unit per
// 100 km or per hour.
std::vector<NameLabel> consumptionLabels(const DashboardModel &board, const Config_Record &c,
                                         const Language &language);

struct ConfigDisplays {
    Config_Record &config;
    STS_Record &settings;
    LiveTable &live;
    const DashboardModel &board;
    Language &language;

    // The joining page refresh of the configuration form, later.
    std::function<void()> onPage;

    // After every configuration answer: live value 15's maximum, CNP_Fuel_Calc (from the software
    // level sensor's state swlState), then the name labels, which the window shows. connected: the
    // link is up (the calculator page's status text).
    std::vector<NameLabel> RefreshAfterConfiguration(uint8_t swlState, bool connected);
    // The labels alone (after the dashboard has been built).
    std::vector<NameLabel> labels() const;
};

} // namespace qn
