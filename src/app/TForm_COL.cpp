#include "app/TForm_COL.h"

#include <QLabel>
#include <QPushButton>

namespace qn {

TForm_COL::TForm_COL(QWidget *mainWindow, const STS_Record &settings, ColourForm &form)
    : TForm_Shell(subform::KindCOL, mainWindow, settings), m_form(form)
{
    setObjectName(QStringLiteral("TForm_COL"));
    Button_SetAll = new QPushButton(this);
    Button_SetAll->setObjectName(QStringLiteral("Button_SetAll"));
    Button_SetAll->hide();
    connect(Button_SetAll, &QPushButton::clicked, this, [this] {
        if (onSetAll)
            onSetAll();
    });
}

void TForm_COL::setTexts()
{
    setHeader(m_form.header());
    setRows(m_form.rows());
    Button_SetAll->setText(m_form.setAllText());
    placeButton();
}

void TForm_COL::applyFont()
{
    TForm_Shell::applyFont();
    // Smaller than the rows' texts, so that it fits beside the row's own text.
    QFont f = measure().font(std::max(8, fontSize() * 2 / 3));
    Button_SetAll->setFont(f);
}

void TForm_COL::afterFinalFit() { placeButton(); }

void TForm_COL::placeButton()
{
    ShellRow *row0 = item(0);
    if (!row0) {
        Button_SetAll->hide();
        return;
    }
    // In the first row, right of its text; the row's text stays readable beside it. The button
    // lives on the list itself, which outlives its rows, and scrolls with them.
    if (Button_SetAll->parentWidget() != ListBox)
        Button_SetAll->setParent(ListBox);
    Button_SetAll->adjustSize();
    const int h = std::min(Button_SetAll->sizeHint().height(), std::max(16, row0->height() - 6));
    const int w = Button_SetAll->sizeHint().width();
    const int x = std::max(row0->textLabel()->x() + row0->textLabel()->sizeHint().width() + 8, row0->width() - w - 60);
    Button_SetAll->setGeometry(QRect(row0->mapTo(ListBox, QPoint(x, 3)), QSize(w, h)));
    Button_SetAll->show();
    Button_SetAll->raise();
}

} // namespace qn
