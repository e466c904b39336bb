/*
 * Shows the SelectionModel's current list as radio buttons, a plain list or a colour list, sizes
 * the form to it and passes each choice back through the model to onChoice. setTexts rebuilds the
 * list for the model's current selector and sub-index. buildList replaces the old list widgets,
 * applies the font and marks the model's state. sizeForm measures the list through the subform
 * helpers, and afterFinalFit then scrolls the selected entry into view. m_busy is true while the
 * code itself changes buttons or rows, so the signals this raises are not taken as a choice.
 */
#include "app/TForm_SEL.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace qn {

namespace {

// Each list item carries its entry's tag and, in colour lists, its colour; the click handlers read
// these back instead of using the row index.
constexpr int TagRole = Qt::UserRole;
constexpr int ColourRole = Qt::UserRole + 1;

// Entries that open something carry the "more" arrow at their right edge.
class MoreDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The standard item is painted first, then the arrow is drawn over it, right-aligned 6 pixels
    // in from the edge; save and restore keep the pen change away from later items.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        p->save();
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("\u203A"));
        p->restore();
    }
};

// A 28 by 14 swatch filled with the ARGB colour and framed in grey; buildList sets the list's icon
// size to the same 28 by 14.
QPixmap swatch(uint32_t argb)
{
    QPixmap pm(28, 14);
    pm.fill(QColor::fromRgba(argb));
    QPainter p(&pm);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return pm;
}

} // namespace

TForm_SEL::TForm_SEL(QWidget *mainWindow, const STS_Record &settings, SelectionModel &model)
    : TForm_Shell(subform::KindSEL, mainWindow, settings), m_model(model)
{
    setObjectName(QStringLiteral("TForm_SEL"));
}

void TForm_SEL::showSelection(int selector, int subIndex)
{
    m_model.show(selector, subIndex);
    showForm();
}

void TForm_SEL::setTexts()
{
    // Showing, or texts anew while shown: the list is built from the model's current choice.
    m_busy = true;
    // The scroll position is read before the rebuild and restored after it, so new texts on a
    // shown form keep the user's place.
    const int scroll = ScrollBox->verticalScrollBar()->value();
    m_model.show(m_model.selector(), m_model.subIndex());
    setHeader(m_model.header());
    buildList();
    ScrollBox->verticalScrollBar()->setValue(scroll);
    m_busy = false;
}

double TForm_SEL::rowHeight() const { return subform::rowHeight(measure(), fontSize()); }

// The radio buttons and the list widget are children of m_host, so deleting the host frees them
// and only the pointers are cleared here.
void TForm_SEL::freeLists()
{
    // Deleted later: the control that reported the choice may still be on the stack.
    if (m_host) {
        listLayout()->removeWidget(m_host);
        m_host->hide();
        m_host->deleteLater();
    }
    m_host = nullptr;
    m_radios.clear();
    m_listWidget = nullptr;
}

void TForm_SEL::buildList()
{
    freeLists();
    const SelectionList &list = m_model.list();
    // With no list, m_host stays null and the form shows only its header.
    if (list.kind == ListKind::None)
        return;
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("Panel_List"));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    if (list.kind == ListKind::Radio) {
        for (const ListEntry &e : list.entries) {
            auto *b = new QRadioButton(e.text, host);
            b->setObjectName(QStringLiteral("RadioButton_%1").arg(e.tag));
            const int tag = e.tag;
            // toggled fires both for the button going on and for the one going off; the handler
            // ignores the off half.
            connect(b, &QRadioButton::toggled, this, [this, tag](bool on) { onChange_SEL_RadioBtn(tag, on); });
            layout->addWidget(b);
            m_radios.push_back(b);
        }
    } else {
        m_listWidget = new QListWidget(host);
        m_listWidget->setObjectName(list.kind == ListKind::Colour ? QStringLiteral("ColorListBox")
                                                                  : QStringLiteral("ListBox_SEL"));
        // The form's scroll box scrolls; the list shows all its entries.
        m_listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_listWidget->setUniformItemSizes(true);
        m_listWidget->setFrameShape(QFrame::NoFrame);
        if (list.more)
            m_listWidget->setItemDelegate(new MoreDelegate(m_listWidget));
        for (const ListEntry &e : list.entries) {
            auto *item = new QListWidgetItem(e.text, m_listWidget);
            item->setData(TagRole, e.tag);
            if (list.kind == ListKind::Colour) {
                item->setData(ColourRole, QVariant::fromValue(quint32(e.colour)));
                item->setIcon(QIcon(swatch(e.colour)));
            }
            // Ticked by a click on the entry, as the list shows it; not a box of its own.
            if (list.checks)
                item->setFlags(Qt::ItemIsEnabled);
        }
        m_listWidget->setIconSize(QSize(28, 14));
        if (list.kind == ListKind::Colour)
            connect(m_listWidget, &QListWidget::itemClicked, this, &TForm_SEL::onClick_SEL_ColorBox);
        else
            connect(m_listWidget, &QListWidget::itemClicked, this, &TForm_SEL::onClick_SEL_ListBox);
        layout->addWidget(m_listWidget);
    }
    m_host = host;
    // The font is applied once the widgets exist, and the selection is shown last, while m_busy is
    // still set by the caller or by showSelectionState itself.
    appendToList(host);
    applyFont();
    showSelectionState();
}

void TForm_SEL::showSelectionState()
{
    const SelectionList &list = m_model.list();
    // The earlier value is kept, so a call made during setTexts leaves m_busy true until setTexts
    // clears it.
    const bool wasBusy = std::exchange(m_busy, true);
    if (list.kind == ListKind::Radio) {
        for (size_t i = 0; i < m_radios.size(); ++i)
            m_radios[i]->setChecked(int(i) == list.selected);
    } else if (m_listWidget) {
        // Bounded by both the widget's row count and the model's entry count.
        for (int i = 0; i < m_listWidget->count() && size_t(i) < list.entries.size(); ++i) {
            QListWidgetItem *item = m_listWidget->item(i);
            if (list.checks)
                item->setCheckState(list.entries[size_t(i)].checked ? Qt::Checked : Qt::Unchecked);
        }
        // A negative or out-of-range selection leaves no current row.
        if (list.selected >= 0 && list.selected < m_listWidget->count())
            m_listWidget->setCurrentRow(list.selected);
        else
            m_listWidget->setCurrentRow(-1);
    }
    m_busy = wasBusy;
}

void TForm_SEL::applyFont()
{
    TForm_Shell::applyFont();
    for (QRadioButton *b : m_radios)
        applyFontTo(b);
    if (m_listWidget) {
        // The colour list keeps its small rows; the other lists take the settings font.
        if (m_model.list().kind == ListKind::Colour) {
            // The colour list's font size is capped at 11: a settings size of 14 gives 11, while 9
            // stays 9.
            QFont f = measure().font(std::min(fontSize(), 11));
            m_listWidget->setFont(f);
        } else {
            applyFontTo(m_listWidget);
        }
    }
}

void TForm_SEL::sizeForm()
{
    const SelectionList &list = m_model.list();
    const QtTextMeasure m = measure();
    const int size = fontSize();
    const double headerWidth = m.width(Label_Header->text(), size);
    const double h = rowHeight();
    subform::ListSize s;
    switch (list.kind) {
    case ListKind::Radio: {
        std::vector<double> widths;
        for (QRadioButton *b : m_radios)
            widths.push_back(m.width(b->text(), size) + b->iconSize().width());
        s = subform::sizeRadioList(headerWidth, widths, h);
        for (QRadioButton *b : m_radios)
            b->setFixedHeight(int(std::lround(s.itemHeight)));
        break;
    }
    case ListKind::ListBox: {
        std::vector<double> widths;
        for (const ListEntry &e : list.entries)
            widths.push_back(m.width(e.text, size) + (list.checks ? 24 : 0));
        s = subform::sizeAsList(subform::KindSEL, headerWidth, widths, h);
        break;
    }
    case ListKind::Colour:
        s = subform::sizeColourList(headerWidth, int(list.entries.size()));
        break;
    case ListKind::None:
        // No list is sized as a colour list with zero entries.
        s = subform::sizeColourList(headerWidth, 0);
        break;
    }
    if (m_listWidget) {
        const int rowH = int(std::lround(s.itemHeight));
        for (int i = 0; i < m_listWidget->count(); ++i)
            m_listWidget->item(i)->setSizeHint(QSize(0, rowH));
        // Every row gets the rounded item height; the list is fixed at the rounded list height
        // plus the frame on both sides, so a list height of 120.4 gives 120 plus twice
        // frameWidth().
        m_listWidget->setFixedHeight(int(std::lround(s.listHeight)) + 2 * m_listWidget->frameWidth());
    }
    resize(s.clientWidth, s.clientHeight);
    place();
    // The radio list is fitted at once, the others after the toolkit has laid them out.
    if (list.kind == ListKind::Radio)
        finalFit();
    else
        queueFinalFit();
}

void TForm_SEL::afterFinalFit()
{
    const int selected = m_model.list().selected;
    if (selected < 0)
        return;
    // The layout is activated first so that widget positions are current before scrolling.
    ListBox->layout()->activate();
    // In list kinds m_radios is empty, so this test fails and the list branch runs instead.
    if (size_t(selected) < m_radios.size()) {
        ScrollBox->ensureWidgetVisible(m_radios[size_t(selected)], 0, 0);
    } else if (m_listWidget && selected < m_listWidget->count()) {
        const QRect r = m_listWidget->visualItemRect(m_listWidget->item(selected));
        // The item's centre is mapped from the list's viewport into ListBox coordinates, which is
        // what ScrollBox scrolls.
        const QPoint at = m_listWidget->viewport()->mapTo(ListBox, r.center());
        ScrollBox->ensureVisible(at.x(), at.y(), 0, r.height());
    }
}

void TForm_SEL::closeForm()
{
    TForm_Shell::closeForm();
    // The lists are freed after the shell has closed, so the next showing builds them again.
    freeLists();
}

void TForm_SEL::deliver(const SelectionModel::Outcome &o)
{
    // When the outcome reports Resized or FontChanged, the marks are set again from the model
    // before the choice is passed on.
    if (o.has(SelectionModel::Resized) || o.has(SelectionModel::FontChanged))
        showSelectionState();
    if (onChoice)
        onChoice(o);
}

void TForm_SEL::onChange_SEL_RadioBtn(int tag, bool checked)
{
    // Unchecked buttons and changes made while busy are ignored.
    if (m_busy || !checked)
        return;
    deliver(m_model.choose(tag));
}

void TForm_SEL::onClick_SEL_ListBox(QListWidgetItem *item)
{
    if (m_busy || !item)
        return;
    const SelectionModel::Outcome o = m_model.choose(item->data(TagRole).toInt());
    // The marks are set again from the model before delivery, so ticks and the current row show
    // the model's result rather than the click.
    showSelectionState();
    deliver(o);
}

void TForm_SEL::onClick_SEL_ColorBox(QListWidgetItem *item)
{
    if (m_busy || !item)
        return;
    // The colour comes from the item's ColourRole data, not from its tag.
    deliver(m_model.chooseColour(uint32_t(item->data(ColourRole).value<quint32>())));
}

} // namespace qn
