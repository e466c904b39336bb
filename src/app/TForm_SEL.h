#pragma once
// The selection form: one form, filled at every showing by a selector, that offers a radio list, a
// list box or a colour list and passes the choice to its model. The controls of a list live from
// the showing to the close.

#include "app/Selection.h"
#include "ui/TForm_Shell.h"

#include <QPointer>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QRadioButton;

namespace qn {

class TForm_SEL final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_SEL(QWidget *mainWindow, const STS_Record &settings, SelectionModel &model);

    // Shows the form for a selector and sub-index (the caller closes it first when it is open).
    void showSelection(int selector, int subIndex = 0);
    SelectionModel &model() const { return m_model; }

    void setTexts() override;
    void sizeForm() override;
    void closeForm() override;

    // The controls of the list shown (for tests and the font rule).
    const std::vector<QRadioButton *> &radioButtons() const { return m_radios; }
    QListWidget *listWidget() const { return m_listWidget; }

    // A choice was made; the program carries out its outcome.
    std::function<void(const SelectionModel::Outcome &)> onChoice;

protected:
    void applyFont() override;
    // The chosen entry in view once the form has its size.
    void afterFinalFit() override;

private:
    void buildList();
    void freeLists();
    void showSelectionState();
    void onChange_SEL_RadioBtn(int tag, bool checked);
    void onClick_SEL_ListBox(QListWidgetItem *item);
    void onClick_SEL_ColorBox(QListWidgetItem *item);
    void deliver(const SelectionModel::Outcome &o);
    double rowHeight() const;

    SelectionModel &m_model;
    QPointer<QWidget> m_host; // holds the list's controls
    std::vector<QRadioButton *> m_radios;
    QListWidget *m_listWidget = nullptr;
    bool m_busy = false;
};

} // namespace qn
