/*
 * Binds the settings form's shell rows to an OscForm model. The constructor installs the model's
 * four callbacks and the destructor clears them, so the model never calls into a destroyed form.
 * showPage closes any open form, has the model build the page, creates the rows and shows the
 * form. makeRows gives each shell row a check-mark label kept in m_checks by row index. fillRows
 * copies each model row's text, detail, more flag, enabled state and check visibility.
 */
#include "scope/TForm_OSC.h"

#include <QHBoxLayout>
#include <QLabel>

namespace qn {

TForm_OSC::TForm_OSC(OscForm &model, QWidget *mainWindow, const STS_Record &settings)
    : TForm_Shell(subform::KindOSC, mainWindow, settings), m_model(model)
{
    setObjectName(QStringLiteral("TForm_OSC"));
    // A click may show another page, which frees the row being clicked: it runs once the row has
    // finished with its event.
    onItemClick = [this](int tag) {
        QMetaObject::invokeMethod(this, [this, tag] { m_model.click(tag); }, Qt::QueuedConnection);
    };
    m_model.showPage = [this](int tag) { showPage(tag); };
    m_model.closeForm = [this] { closeForm(); };
    m_model.onChanged = [this] { fillRows(); };
    m_model.onRebuilt = [this] { rowsRebuilt(); };
}

TForm_OSC::~TForm_OSC()
{
    m_model.showPage = nullptr;
    m_model.closeForm = nullptr;
    m_model.onChanged = nullptr;
    m_model.onRebuilt = nullptr;
}

void TForm_OSC::showPage(int tag, int scope)
{
    if (isOpen())
        closeForm();
    m_model.show(tag, scope);
    makeRows();
    showForm();
}

void TForm_OSC::makeRows()
{
    // listItems takes the last row index, so five model rows give listItems(4) and closeForm's -1
    // empties the list.
    listItems(int(m_model.rows().size()) - 1);
    m_checks.assign(m_model.rows().size(), nullptr);
    for (int i = 0; i < itemCount(); ++i) {
        ShellRow *row = item(i);
        auto *check = new QLabel(row);
        check->setObjectName(QStringLiteral("Check"));
        check->setText(QStringLiteral("\u2713"));
        check->setAlignment(Qt::AlignCenter);
        check->setFixedWidth(24);
        // The label is parented to the row in either case, but only a QHBoxLayout row places it in
        // its layout.
        if (auto *layout = qobject_cast<QHBoxLayout *>(row->layout()))
            layout->addWidget(check);
        m_checks[size_t(i)] = check;
    }
}

void TForm_OSC::rowsRebuilt()
{
    if (!isOpen())
        return;
    // The shell rows are remade only when the number of rows changed. Otherwise the existing rows
    // are refilled.
    if (int(m_model.rows().size()) != itemCount())
        makeRows();
    fillRows();
    // Texts of another length need the form sized to them again.
    sizeForm();
}

void TForm_OSC::setTexts()
{
    // The page is rebuilt in the current language only when the shell rows still match the model.
    if (m_model.shown() && int(m_model.rows().size()) == itemCount())
        m_model.rebuild();
    fillRows();
    // Texts of another length (another language) need the form sized to them again.
    if (isOpen())
        sizeForm();
}

void TForm_OSC::fillRows()
{
    setHeader(m_model.header());
    const auto &rows = m_model.rows();
    // The loop is bounded by both counts, so a mismatch never indexes past either list.
    for (int i = 0; i < itemCount() && size_t(i) < rows.size(); ++i) {
        const OscForm::Row &r = rows[size_t(i)];
        ShellRow *row = item(i);
        setItem(i, r.text, r.detail);
        row->setMore(r.more);
        row->setEnabled(r.enabled);
        if (QLabel *check = checkMark(i))
            check->setVisible(r.checkable && r.checked);
    }
}

QLabel *TForm_OSC::checkMark(int i) const
{
    return i >= 0 && size_t(i) < m_checks.size() ? m_checks[size_t(i)] : nullptr;
}

void TForm_OSC::closeForm()
{
    TForm_Shell::closeForm();
    // The base form closes first, then the model. The labels in m_checks belonged to the rows, so
    // their pointers are dropped with them.
    m_model.close();
    listItems(-1);
    m_checks.clear();
}

} // namespace qn
