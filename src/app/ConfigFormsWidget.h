#pragma once
// The configuration form and the list of optimal-mode ranges in the window: both forms made over
// their models, joined to the other secondary forms (registry, final fit), and led to from the
// settings menu: its "Optimal_Mode" row opens the list of ranges, its "Configuration" row the
// selection form's list of configuration pages, whose choice opens the configuration form.

#include "data/OptimalModeRange.h"

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace qn {

class AppCore;
class SecondaryForms;
class TForm_CFG;
class TForm_OMR;

class ConfigForms final : public QObject {
    Q_OBJECT
public:
    // refreshDashboard: the dashboard drawn again with the current values (the range gauges take
    // the new ranges when the list closes).
    ConfigForms(AppCore &core, QWidget *mainWindow, SecondaryForms &forms, std::function<void()> refreshDashboard);
    ~ConfigForms() override;

    // Shows the configuration form on a page (and, for page 4, the parameter); an open form is
    // closed and built again.
    void openPage(int page, int tag = 0);
    void openRangeList();

    TForm_CFG *configurationForm() const { return m_cfg.get(); }
    TForm_OMR *rangeList() const { return m_omr.get(); }

private:
    AppCore &m_core;
    SecondaryForms &m_forms;
    OptimalModeList m_list;
    std::unique_ptr<TForm_CFG> m_cfg;
    std::unique_ptr<TForm_OMR> m_omr;
};

} // namespace qn
