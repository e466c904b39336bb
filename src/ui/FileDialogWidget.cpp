/*
 * Builds the on-screen panel for FileDialog and keeps it in step with the model. The constructor
 * makes the child widgets, connects their signals to the model's methods and installs itself as
 * the model's onChanged, so every model change calls sync. sync copies the labels, name and list
 * from the model, and shows and places the panel while the model is open. Resizes of the client
 * area and of the list's viewport come in through eventFilter, which places the panel again or
 * reshortens the list entries to the new width.
 */
#include "ui/FileDialogWidget.h"

#include "ui/FileDialog.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qn {

namespace {

// Makes a label with an object name for styling or lookup, owned by parent through Qt's
// parent-child ownership.
QLabel *plainLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Folder and file names come from the disk: never interpreted as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

FileDialogWidget::FileDialogWidget(FileDialog &model, const STS_Record &sts, QWidget *client)
    : QFrame(client), m_model(model), m_sts(sts), m_client(client)
{
    setObjectName(QStringLiteral("Panel_DLG"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    m_ext = new QToolButton(this);
    m_ext->setObjectName(QStringLiteral("Button_DLG_Ext"));
    m_ext->setProperty("tag", 1);
    m_ext->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("Button_DLG_Up"));
    m_up->setProperty("tag", 2);
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    m_dir = plainLabel(this, "Label_DLG_Dir");
    m_path = plainLabel(this, "Label_DLG_Path");
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox_DLG"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cap = plainLabel(this, "Label_DLG_Cap");
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit_DLG_Name"));
    // A fixed height: the font is fitted to the box, not the box to the font.
    m_name->setFixedHeight(40);
    m_btn = new QToolButton(this);
    m_btn->setObjectName(QStringLiteral("Button_DLG_Btn"));
    m_btn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *top = new QHBoxLayout;
    top->addWidget(m_ext);
    top->addWidget(m_up);
    top->addWidget(m_dir, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(top);
    column->addWidget(m_path);
    column->addWidget(m_list, 1);
    column->addWidget(m_cap);
    column->addWidget(m_name);
    column->addWidget(m_btn);

    connect(m_ext, &QToolButton::clicked, this, [this] { m_model.exit(); });
    connect(m_up, &QToolButton::clicked, this, [this] { m_model.up(); });
    connect(m_btn, &QToolButton::clicked, this, [this] { m_model.act(); });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setName(text); });
    // Navigating rebuilds the list: the click is handled once the list has finished with its item.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        // Remembers the path of the first click so that the double-click handler can check that
        // both clicks hit the same entry.
        m_clicked = item->data(Qt::UserRole).toString();
        QMetaObject::invokeMethod(this, [this, row] { m_model.clickItem(row); }, Qt::QueuedConnection);
    });
    // A double click opens the file it is on. Its first click has been handled already: when that
    // entered a folder, the item now under the pointer is one of the folder's own, never clicked.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const QString path = item->data(Qt::UserRole).toString();
        // An empty path or a path other than m_clicked means the list changed between the two
        // clicks, so nothing is opened.
        if (!path.isEmpty() && path == m_clicked)
            QMetaObject::invokeMethod(this, [this, path] { m_model.openItem(path); }, Qt::QueuedConnection);
    });

    // Both filters only act on Resize events, in eventFilter.
    m_list->viewport()->installEventFilter(this);
    if (m_client)
        m_client->installEventFilter(this);
    // Must be set before the first sync so that later model changes reach the widget; the
    // destructor clears it again.
    m_model.onChanged = [this] { sync(); };
    hide();
    // If the model is already open, this first sync shows and places the panel at once.
    sync();
}

// Clears the callback so the model never calls sync on a destroyed widget.
FileDialogWidget::~FileDialogWidget() { m_model.onChanged = nullptr; }

bool FileDialogWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // A hidden panel is not placed; sync places it when it is next shown.
        if (watched == m_client && !isHidden())
            place();
        else if (watched == m_list->viewport())
            fillList();
    }
    return QFrame::eventFilter(watched, event);
}

void FileDialogWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The name box's width may have changed, so the font size is fitted again.
    fitNameFont();
}

void FileDialogWidget::place()
{
    if (m_client)
        setGeometry(FileDialog::placeIn(m_client->width(), m_client->height()));
}

void FileDialogWidget::sync()
{
    // A closed model hides the panel and skips every other update.
    if (!m_model.isOpen()) {
        hide();
        return;
    }
    m_dir->setText(m_model.dirLabel());
    m_path->setText(m_model.pathLabel());
    m_cap->setText(m_model.nameCaption());
    m_btn->setText(m_model.actionCaption());
    m_btn->setProperty("tag", m_model.action() == FileDialog::Action::Save ? 3 : 4);
    // Writing the same text again would reset the cursor while the user is typing, so the box is
    // only set when the model holds a different name.
    if (m_name->text() != m_model.name())
        m_name->setText(m_model.name());
    // The notice is shown as placeholder text, so it shows only while the box is empty and is
    // never read back as a name.
    m_name->setPlaceholderText(m_model.notice());
    fillList();
    fitNameFont();
    if (isHidden()) {
        place();
        show();
    }
    // Keeps the panel above the client's other children, which may have been created after it.
    raise();
}

void FileDialogWidget::fillList()
{
    const auto &entries = m_model.entries();
    const QFontMetricsF fm(m_list->font());
    // The item's own margins and the frame of the text.
    const double width = m_list->viewport()->width() - 8.0;
    const auto measure = [&fm](const QString &t) { return fm.horizontalAdvance(t); };
    // Items are only rebuilt when the count changes; otherwise the existing items are reused and
    // only their text and data are updated.
    if (m_list->count() != static_cast<int>(entries.size())) {
        m_list->clear();
        for (size_t i = 0; i < entries.size(); ++i)
            m_list->addItem(QString());
    }
    // After the rebuild the list has exactly entries.size() rows, so i always indexes a valid
    // entry.
    for (int i = 0; i < m_list->count(); ++i) {
        const FileDialog::Entry &e = entries[static_cast<size_t>(i)];
        QListWidgetItem *item = m_list->item(i);
        // The shown text is the full path with its middle shortened to fit the width, while the
        // data and tooltip keep the whole path for clicks and hovering.
        item->setText(shortenMiddle(e.path, width, measure));
        item->setData(Qt::UserRole, e.path);
        item->setToolTip(e.path);
    }
}

void FileDialogWidget::fitNameFont()
{
    // With no name typed, the notice in the placeholder decides the font size, so it fits the box
    // as well.
    const QString text = m_name->text().isEmpty() ? m_name->placeholderText() : m_name->text();
    const QtTextMeasure measure(m_sts.FNT_Family, m_sts.FNT_Style);
    // The size is what boxFit returns for this text in the box's current width and height, given
    // the program's font size FNT_Size.
    const int size = boxFit(text, m_name->width(), m_name->height(), m_sts.FNT_Size, measure);
    m_name->setFont(QtTextMeasure::makeFont(m_sts.FNT_Family, m_sts.FNT_Style, size));
}

} // namespace qn
