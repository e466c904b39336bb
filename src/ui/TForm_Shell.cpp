/*
 * Builds the pop-up form frame: a borderless child panel of the main window with a header, a close
 * button and a scrolling list of clickable rows, plus its font, colour and sizing steps. ShellRow
 * draws one row and reports a left click by its tag through onClick, which TForm_Shell passes on
 * to onItemClick. showForm runs place, applyTextColour, setTexts and sizeForm in that order.
 * sizeAsList measures the header and row texts, resizes and places the form, then queues finalFit
 * through requestFinalFit or runs it at once. An event filter on the main window glues the open
 * form again whenever the main window is resized, using the natural size kept from the last final
 * fit.
 */
#include "ui/TForm_Shell.h"

#include "ui/Appearance.h"
#include "ui/STS_Record.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qn {

namespace {

constexpr int DetailPointSize = 10; // the detail line sits in the 20 pixels added below the text

// Plain text keeps row and header texts from being read as rich text. No wrapping keeps each label
// on one line, which matches the single-line widths sizeAsList measures.
QLabel *plainLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(false);
    return l;
}

} // namespace

// ---- ShellRow ----

ShellRow::ShellRow(int tag, QWidget *parent)
    : QFrame(parent), m_tag(tag), m_text(plainLabel(this, "Text")),
      m_detail(plainLabel(this, "Detail")), m_more(plainLabel(this, "More"))
{
    setObjectName(QStringLiteral("ListBoxItem_%1").arg(tag));
    // Only a starting height: sizeAsList later sets every row to the measured item height.
    setFixedHeight(subform::ItemHeight);
    setCursor(Qt::PointingHandCursor);
    QFont small = m_detail->font();
    small.setPointSize(DetailPointSize);
    m_detail->setFont(small);
    // Hidden until setDetail receives a non-empty text, so a row without a detail gives its text
    // label the whole height.
    m_detail->setVisible(false);
    m_more->setAlignment(Qt::AlignCenter);
    m_more->setMinimumWidth(16);
    // setAccessory sets both the glyph and the visibility, so the accessory label starts hidden.
    setAccessory(Accessory::None);

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(m_text, 1);
    lines->addWidget(m_detail);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(4, 0, 4, 0);
    m_layout->setSpacing(4);
    m_layout->addLayout(lines, 1);
    // m_more must stay the last item of this layout, because addSideWidget inserts at count() - 1.
    m_layout->addWidget(m_more);
}

// Each side widget lands just before the accessory. Widgets added later therefore sit between the
// earlier ones and the accessory.
void ShellRow::addSideWidget(QWidget *w) { m_layout->insertWidget(m_layout->count() - 1, w); }

void ShellRow::setText(const QString &text) { m_text->setText(text); }
QString ShellRow::text() const { return m_text->text(); }

void ShellRow::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

QString ShellRow::detail() const { return m_detail->text(); }
void ShellRow::setMore(bool on) { setAccessory(on ? Accessory::More : Accessory::None); }
bool ShellRow::more() const { return m_accessory == Accessory::More; }

void ShellRow::setAccessory(Accessory a)
{
    m_accessory = a;
    // None also gets the arrow glyph; only the visibility below tells it apart from More.
    m_more->setText(a == Accessory::Check ? QStringLiteral("\u2713") : QStringLiteral("\u203A"));
    m_more->setVisible(a != Accessory::None);
}

void ShellRow::setRow(const FormRow &row)
{
    setText(row.text);
    setDetail(row.detail);
    setAccessory(row.accessory);
    setEnabled(row.enabled);
    // Qt delivers no mouse presses to a disabled widget, so the arrow cursor just shows that the
    // row will not react.
    setCursor(row.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ShellRow::mousePressEvent(QMouseEvent *event)
{
    // A press with any other button clears the flag, so a later left release over the row is not
    // taken as a click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ShellRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Press and release must both be the left button, and the release must fall inside the row.
    // For a row 30 high, pressing at (10, 5) and releasing at (10, 40) gives no click.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && onClick)
        onClick(m_tag);
}

// ---- TForm_Shell ----

TForm_Shell::TForm_Shell(int kind, QWidget *mainWindow, const STS_Record &settings)
    : QFrame(mainWindow), m_kind(kind), m_main(mainWindow), m_settings(settings)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    // Stays hidden until showForm.
    setVisible(false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    outer->addWidget(Panel);

    auto *panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(subform::PanelMargin, subform::PanelMargin,
                                    subform::PanelMargin, subform::PanelMargin);
    panelLayout->setSpacing(0);

    Panel_Header = new QFrame(Panel);
    Panel_Header->setObjectName(QStringLiteral("Panel_Header"));
    Panel_Header->setFixedHeight(subform::HeaderHeight);
    auto *headerLayout = new QHBoxLayout(Panel_Header);
    headerLayout->setContentsMargins(subform::HeaderMargin, subform::HeaderMargin,
                                     subform::HeaderMargin, subform::HeaderMargin);
    headerLayout->setSpacing(0);
    Label_Header = plainLabel(Panel_Header, "Label_Header");
    Label_Header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Button_Close = new QToolButton(Panel_Header);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    Button_Close->setText(QStringLiteral("\u00D7"));
    Button_Close->setAutoRaise(true);
    Button_Close->setFixedWidth(subform::CloseButtonWidth);
    Button_Close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    headerLayout->addWidget(Label_Header, 1);
    headerLayout->addWidget(Button_Close);
    panelLayout->addWidget(Panel_Header);

    ScrollBox = new QScrollArea(Panel);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, and with the horizontal bar off, rows never scroll
    // sideways.
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No parent here: setWidget reparents the list into the scroll area.
    ListBox = new QWidget;
    ListBox->setObjectName(QStringLiteral("ListBox"));
    m_listLayout = new QVBoxLayout(ListBox);
    // One pixel between rows and one below the last: a list of n rows of height a is n * a + n.
    m_listLayout->setContentsMargins(0, 0, 0, 1);
    m_listLayout->setSpacing(1);
    // This stretch must stay the layout's last item. clearList keeps it, and appendToList and
    // listItems insert before it.
    m_listLayout->addStretch(1);
    ScrollBox->setWidget(ListBox);
    panelLayout->addWidget(ScrollBox, 1);

    connect(Button_Close, &QToolButton::clicked, this, [this] { closeForm(); });
    // Lets followMainWindow run on the main window's resizes; the destructor removes the filter
    // again.
    if (m_main)
        m_main->installEventFilter(this);
}

TForm_Shell::~TForm_Shell()
{
    if (m_main)
        m_main->removeEventFilter(this);
}

void TForm_Shell::setHeader(const QString &text) { Label_Header->setText(text); }

void TForm_Shell::clearList()
{
    // The pointers are dropped first, because the loop below deletes the row widgets they point
    // to.
    m_rows.clear();
    // Everything but the closing stretch.
    while (m_listLayout->count() > 1) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        // Items without a widget, such as a nested layout, give nullptr here, and deleting that
        // does nothing.
        delete item->widget();
        delete item;
    }
}

void TForm_Shell::appendToList(QWidget *w)
{
    // setParent hides a widget in Qt, hence the show() after inserting.
    w->setParent(ListBox);
    m_listLayout->insertWidget(m_listLayout->count() - 1, w);
    w->show();
}

void TForm_Shell::setRows(const std::vector<FormRow> &rows)
{
    // The list is rebuilt when the row count differs, or when the layout holds more than the rows
    // and the stretch. For example, three rows plus one appendToList control give a count of 5
    // instead of 4. listItems(n) makes n + 1 rows, hence size - 1; an empty model gives
    // listItems(-1), which only clears.
    if (rows.size() != m_rows.size() || m_listLayout->count() != int(m_rows.size()) + 1)
        listItems(int(rows.size()) - 1);
    for (size_t i = 0; i < rows.size(); ++i)
        m_rows[i]->setRow(rows[i]);
}

void TForm_Shell::listItems(int n)
{
    clearList();
    // Tags run from 0 to n inclusive, so each tag is also the row's index in m_rows.
    for (int tag = 0; tag <= n; ++tag) {
        auto *r = new ShellRow(tag, ListBox);
        r->setMore(true);
        // onItemClick is read at click time, so the owner may set it after the list was built.
        r->onClick = [this](int t) {
            if (onItemClick)
                onItemClick(t);
        };
        // Before the closing stretch, so the rows stay at the top.
        m_listLayout->insertWidget(m_listLayout->count() - 1, r);
        m_rows.push_back(r);
    }
    // New rows get the settings font on their text labels.
    applyFont();
}

ShellRow *TForm_Shell::item(int i) const
{
    // Out-of-range indices give nullptr, which setItem ignores.
    return i >= 0 && i < itemCount() ? m_rows[static_cast<size_t>(i)] : nullptr;
}

void TForm_Shell::setItem(int i, const QString &text, const QString &detail)
{
    if (ShellRow *r = item(i)) {
        r->setText(text);
        r->setDetail(detail);
    }
}

QtTextMeasure TForm_Shell::measure() const
{
    // A new measurer is built from the current settings on each call, so a changed font family or
    // style is picked up without rebuilding.
    return QtTextMeasure(m_settings.FNT_Family, m_settings.FNT_Style);
}

int TForm_Shell::fontSize() const { return m_settings.FNT_Size; }

void TForm_Shell::applyFontTo(QWidget *w) const { w->setFont(measure().font(fontSize())); }

void TForm_Shell::applyFont()
{
    const QFont f = measure().font(fontSize());
    Label_Header->setFont(f);
    // Detail labels are left out and keep the DetailPointSize font from the ShellRow constructor.
    for (ShellRow *r : m_rows)
        r->textLabel()->setFont(f);
}

void TForm_Shell::applyTextColour(bool force)
{
    // Working the colour out re-polishes the form: only when the style or the font colour changed.
    const QString appSheet = qApp->styleSheet();
    // The cached key is the font colour plus the application style sheet. An invalid m_textColour
    // means the colour was never worked out, so it is always worked out then.
    if (!force && m_colourFor == m_settings.FNT_Color && m_colourSheet == appSheet && m_textColour.isValid())
        return;
    m_colourFor = m_settings.FNT_Color;
    m_colourSheet = appSheet;
    // The style's own ground and text colour, without the form's override.
    setStyleSheet(QString());
    ensurePolished();
    ListBox->ensurePolished();
    Label_Header->ensurePolished();
    const QColor ground = ListBox->palette().color(QPalette::Window);
    const QColor styleText = Label_Header->palette().color(QPalette::WindowText);
    // readableTextColour picks the settings colour or the style's text colour against the list's
    // ground.
    m_textColour = QColor::fromRgba(readableTextColour(m_settings.FNT_Color, ground.rgba(), styleText.rgba()));
    // A sheet of the form's own outranks the style's for its texts; disabled texts keep the
    // style's dimmed colour, the detail lines their own.
    const QString c = QStringLiteral("rgba(%1, %2, %3, %4)")
                          .arg(m_textColour.red())
                          .arg(m_textColour.green())
                          .arg(m_textColour.blue())
                          .arg(m_textColour.alpha());
    // Text and More are ShellRow's label names. Detail is not listed, so detail lines keep the
    // style's colour.
    setStyleSheet(QStringLiteral("QLabel#Label_Header, QLabel#Text:enabled, QLabel#More:enabled, "
                                 "QLabel#Line, QRadioButton:enabled, QListWidget { color: %1; }")
                      .arg(c));
}

void TForm_Shell::retext()
{
    setTexts();
    // A closed form is sized at its next showForm anyway.
    if (m_open)
        sizeForm();
}

// Bypasses the cache, so the colour is worked out again even when the font colour and application
// sheet are unchanged.
void TForm_Shell::restyle() { applyTextColour(true); }

void TForm_Shell::refont()
{
    applyFont();
    applyTextColour(false);
    if (m_open)
        sizeForm();
}

void TForm_Shell::sizeForm() { sizeAsList(); }

subform::Rect TForm_Shell::mainRect() const
{
    // A child of the main window: its coordinates are the main window's client coordinates.
    if (!m_main)
        return subform::Rect{};
    // The origin is 0, 0 because the form's coordinates are relative to the main window.
    return subform::Rect{0, 0, m_main->width(), m_main->height()};
}

void TForm_Shell::showForm()
{
    m_open = true;
    // This places the form at its old size; sizeAsList places it again after resizing.
    place();
    applyTextColour(false);
    setTexts();
    sizeForm();
    setVisible(true);
    raise(); // above the dashboard and every other child of the main window
}

void TForm_Shell::closeForm()
{
    // Closing an already closed form hides it but does not call onClosed again.
    const bool wasOpen = m_open;
    m_open = false;
    setVisible(false);
    if (wasOpen && onClosed)
        onClosed();
}

void TForm_Shell::place()
{
    // Only the left and top of the result are used; the size is set by sizeForm.
    const subform::Rect r = subform::place(mainRect(), subform::Rect{x(), y(), width(), height()});
    move(r.left, r.top);
}

void TForm_Shell::sizeAsList()
{
    applyFont();
    const QtTextMeasure m = measure();
    const int size = fontSize();
    std::vector<double> widths;
    widths.reserve(m_rows.size());
    for (ShellRow *r : m_rows)
        widths.push_back(m.width(r->text(), size));
    const subform::ListSize s =
        subform::sizeAsList(m_kind, m.width(Label_Header->text(), size), widths,
                            subform::rowHeight(m, size), bluetoothItemHidden());
    // Rounded to whole pixels, so a height of 23.5 becomes 24.
    const int itemHeight = static_cast<int>(std::lround(s.itemHeight));
    for (ShellRow *r : m_rows)
        r->setFixedHeight(itemHeight);
    resize(s.clientWidth, s.clientHeight);
    // Keep the right edge on the main window's while the final fit is pending.
    place();
    queueFinalFit();
}

void TForm_Shell::queueFinalFit()
{
    // The owner receives the kind and is expected to call finalFit once the queued event arrives.
    if (requestFinalFit) {
        requestFinalFit(m_kind);
        return;
    }
    // Nobody to post the event to: the fit needs no finished layout, so it runs now.
    finalFit();
}

void TForm_Shell::finalFit()
{
    // Kinds without a final fit keep the size sizeAsList gave them.
    if (!subform::hasFinalFit(m_kind))
        return;
    // The list's viewport is the form's height less the margins, the header and the scroll box's
    // frame; the list needs its scroll bar while its rows are taller than that.
    const int overhead =
        2 * subform::PanelMargin + subform::HeaderHeight + 2 * ScrollBox->frameWidth();
    // Activating the layout first makes its size hint count rows that were just added or resized.
    m_listLayout->activate();
    const int content = m_listLayout->sizeHint().height();
    subform::FinalFitInput in;
    in.clientWidth = width();
    in.clientHeight = height();
    // For example, with an overhead of 38 and content 300, a client height of 330 leaves 292 and
    // needs the bar, while 338 does not.
    in.needsScrollBar = [overhead, content](int clientHeight) {
        return content > clientHeight - overhead;
    };
    in.scrollBarWidth = ScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                        ScrollBox->verticalScrollBar());
    // Positive when the list's minimum width exceeds the viewport width, meaning the form width
    // less the margins and the frame.
    in.rowsShortfall = m_listLayout->minimumSize().width() - (width() - 2 * subform::PanelMargin - 2 * ScrollBox->frameWidth());
    in.main = mainRect();
    in.mainClientWidth = in.main.width;
    in.mainClientHeight = in.main.height;
    const subform::FinalFitResult r = subform::finalFit(in);
    m_naturalWidth = r.naturalWidth;
    m_naturalHeight = r.naturalHeight;
    // Keeps the current top; the final fit decides only the left edge and the size.
    setGeometry(r.left, y(), r.clientWidth, r.clientHeight);
    afterFinalFit();
}

void TForm_Shell::followMainWindow()
{
    if (!m_open || !m_main)
        return;
    // Before the first final fit the natural size is 0, so the current size is used.
    const int w = m_naturalWidth > 0 ? m_naturalWidth : width();
    const int h = m_naturalHeight > 0 ? m_naturalHeight : height();
    const subform::Rect r = subform::followMainWindow(mainRect(), w, h);
    setGeometry(r.left, r.top, r.width, r.height);
}

bool TForm_Shell::eventFilter(QObject *watched, QEvent *event)
{
    // Moving the main window carries its children along; a new size needs the form glued again.
    if (watched == m_main && event->type() == QEvent::Resize)
        followMainWindow();
    // The base filter does not stop the event, so the main window still gets its resize.
    return QFrame::eventFilter(watched, event);
}

} // namespace qn
