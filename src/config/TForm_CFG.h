#pragma once
// The configuration form: the shell's header and scroll box, holding the rows of the page that
// ConfigForm describes. At every showing the rows and their controls are made anew by the control
// factory below and laid out by the page's row rule; their events go to the model, and the model's
// changes (live values, the ECU's answers) are shown in place.

#include "config/ConfigForm.h"
#include "ui/TForm_Shell.h"

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qn {

class SwitchWidget;

class TForm_CFG final : public TForm_Shell {
    Q_OBJECT
public:
    TForm_CFG(ConfigForm &model, QWidget *mainWindow, const STS_Record &settings);
    ~TForm_CFG() override;

    ConfigForm &model() { return m_model; }

    // FormShow: the page built from scratch and laid out; FormClose: the page freed.
    void showForm() override;
    void closeForm() override;
    void setTexts() override;
    void sizeForm() override;

    // The control lists of the open page; a control's tag is its index in its list.
    const std::vector<QLabel *> &labels() const { return m_labels; } // by row, nullptr without one
    const std::vector<SwitchWidget *> &switches() const { return m_switches; }
    const std::vector<QDoubleSpinBox *> &spinBoxes() const { return m_spins; }
    const std::vector<QPushButton *> &buttons() const { return m_buttons; }
    const std::vector<QRadioButton *> &radioButtons() const { return m_radios; }
    const std::vector<QWidget *> &images() const { return m_images; }
    const std::vector<QLabel *> &texts() const { return m_texts; } // value texts and captions
    const std::vector<QFrame *> &rows() const { return m_rows; }
    // The text a button shows (the status button wraps its text in a label of its own).
    static QString buttonText(const QPushButton *b);
    // The line under the rows that says a command was not confirmed (hidden otherwise).
    QLabel *note() const { return m_note; }
    // At least this wide at the next showing (0: the form's own width): a form shown over another
    // at the main window's top right covers it, rather than leaving a strip of its texts cut.
    void setCoverWidth(int width) { m_coverWidth = width; }

    // The form's event handlers; each does nothing while the form fills itself.
    void TForm_CFG_OnSwitch_Switch(int tag, bool on);
    void TForm_CFG_OnChange_SpinBox(int tag, double value);
    void TForm_CFG_OnClick_Button(int tag);
    void TForm_CFG_OnChange_RadioButton(int tag, bool selected);

protected:
    void applyFont() override;

private:
    // ---- the control factory: each control in its row, at its place, in the settings font ----
    QLabel *makeLabel(QWidget *row, const CfgRow &r);
    QLabel *makePlainText(QWidget *row, const QString &text);
    QDoubleSpinBox *makeSpinBox(QWidget *row, const CfgControl &c);
    QPushButton *makeButton(QWidget *row, const CfgControl &c);
    QRadioButton *makeRadioButton(QWidget *row, const CfgControl &c);
    SwitchWidget *makeSwitch(QWidget *row, const CfgControl &c);
    QWidget *makeImage(QWidget *row);

    void buildPage();
    void freePage();
    void showValues();
    void drawPicture();
    CfgLayout measureRows() const;
    int listWidth() const;
    // The form's width at which every control that takes a share of it shows its caption or its
    // widest value whole.
    int widthForControls() const;
    int formWidth() const;
    void fitBigLabel();

    ConfigForm &m_model;
    std::vector<QFrame *> m_rows;
    std::vector<QLabel *> m_labels;
    std::vector<SwitchWidget *> m_switches;
    std::vector<QDoubleSpinBox *> m_spins;
    std::vector<QPushButton *> m_buttons;
    std::vector<QRadioButton *> m_radios;
    std::vector<QWidget *> m_images;
    std::vector<QLabel *> m_texts;
    std::vector<QWidget *> m_controls; // every control, for the font
    QButtonGroup *m_radioGroup = nullptr;
    QLabel *m_note = nullptr;
    std::vector<int> m_rowHeights;
    QString m_noteSized; // the note the form was last sized for
    int m_formWidth = ConfigForm::FormWidth;
    int m_coverWidth = 0;
};

} // namespace qn
