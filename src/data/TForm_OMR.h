#pragma once
// The list of the fourteen optimal-mode ranges: each row a parameter with its range as the detail;
// a click opens the range editor page of the configuration form for that parameter. Closing the
// list lets the dashboard's range gauges show the new ranges.

#include "data/OptimalModeRange.h"
#include "ui/TForm_Shell.h"

#include <functional>

namespace qn {

class TForm_OMR final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_OMR(OptimalModeList &list, QWidget *mainWindow, const STS_Record &settings);

    void showForm() override;
    void setTexts() override;
    // The details again from the ranges (the editor page has closed).
    void refreshDetails();

    // A row was clicked: the parameter (1 .. 14) whose range is to be edited.
    std::function<void(int parameter)> onEditRange;

private:
    OptimalModeList &m_list;
    bool m_busy = false;
};

} // namespace qn
