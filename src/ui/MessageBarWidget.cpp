/*
 * Shows the state of a MessageBar as a frame laid over the client widget, kept current through the
 * bar's onChanged callback, which the constructor takes and the destructor clears. sync compares
 * the bar's serial with the one it last showed: a new serial rebuilds text, colour, countdown and
 * button row, while the same serial only updates the countdown value, the buttons' enabling and
 * captions, and the label when its text changed. Geometry comes from layoutMessageBar, measured in
 * the settings font, and is redone whenever the client is resized while the panel shows. Button
 * clicks go back to the bar through press with each button's code.
 */
#include "ui/MessageBarWidget.h"

#include "ui/FittedTextWidget.h"
#include "ui/MessageBar.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolButton>

namespace qn {

namespace {

// Builds a style-sheet colour with every channel in 0..255, so 0xFFFFFFFF gives "rgba(255, 255,
// 255, 255)".
QString cssColour(uint32_t argb)
{
    const QColor c = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

MessageBarWidget::MessageBarWidget(MessageBar &bar, const STS_Record &sts, QWidget *client)
    : QFrame(client), m_bar(bar), m_sts(sts), m_client(client)
{
    setObjectName(QStringLiteral("Panel_MSG"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    m_label = new FittedTextWidget(this);
    m_label->setObjectName(QStringLiteral("Label_MSG"));
    // Messages carry device and file names: drawn as plain text, wrapped as measured.
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);

    m_countdown = new QProgressBar(this);
    m_countdown->setObjectName(QStringLiteral("ProgressBar_MSG"));
    m_countdown->setTextVisible(false);
    m_countdown->hide();

    // With the filter installed, eventFilter sees the client's resizes; without a client, relayout
    // returns early and the panel is never placed.
    if (m_client)
        m_client->installEventFilter(this);
    // The bar holds a single onChanged, so this assignment replaces any earlier receiver.
    m_bar.onChanged = [this] { sync(); };
    hide();
    // Hiding first and then syncing rebuilds a message that was already visible before this widget
    // existed.
    sync();
}

MessageBarWidget::~MessageBarWidget()
{
    // Cleared so the bar cannot call sync on a destroyed widget.
    m_bar.onChanged = nullptr;
}

bool MessageBarWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden panel is skipped here; rebuild lays it out again when the next message arrives.
    if (watched == m_client && event->type() == QEvent::Resize && !isHidden())
        relayout();
    return QFrame::eventFilter(watched, event);
}

void MessageBarWidget::sync()
{
    if (!m_bar.visible()) {
        // Resetting the serial makes whatever message shows next go through rebuild.
        m_shownSerial = 0;
        hide();
        return;
    }
    // The serial grows with every message, so a different serial means a new message even when its
    // text and kind are the same.
    if (m_bar.serial() != m_shownSerial) {
        m_shownSerial = m_bar.serial();
        rebuild();
        return;
    }
    m_countdown->setValue(m_bar.countdownValue());
    // Once answered, the buttons are disabled until the close event, so a second click does not
    // reach press.
    for (QToolButton *b : m_buttons)
        b->setEnabled(!m_bar.answered());
    // The same message in another language.
    const std::vector<MessageBar::Button> &buttons = m_bar.buttons();
    // The index is bounded by both lists, so it stays inside the shorter one.
    for (qsizetype i = 0; i < m_buttons.size() && size_t(i) < buttons.size(); ++i)
        m_buttons[i]->setText(buttons[size_t(i)].caption);
    // A new text may wrap to another height, so the layout is computed again.
    if (m_label->text() != m_bar.text()) {
        m_label->setText(m_bar.text());
        relayout();
    }
}

void MessageBarWidget::rebuild()
{
    m_label->setText(m_bar.text());
    m_label->setColour(QColor::fromRgba(m_bar.colour()));

    m_countdown->setVisible(m_bar.hasCountdown());
    // The range is set before the value, because QProgressBar ignores a value outside its current
    // range.
    m_countdown->setRange(0, m_bar.countdownMax());
    m_countdown->setValue(m_bar.countdownValue());

    // The clicked button may be the sender of the change that brought us here: the old row goes
    // when control is back in the event loop.
    if (m_buttonRow) {
        m_buttonRow->hide();
        m_buttonRow->deleteLater();
        m_buttonRow = nullptr;
    }
    // The old row's buttons are about to be deleted, so their pointers are dropped at once.
    m_buttons.clear();
    if (!m_bar.buttons().empty()) {
        m_buttonRow = new QWidget(this);
        auto *row = new QHBoxLayout(m_buttonRow);
        row->setContentsMargins(0, 5, 0, 5);
        row->setSpacing(5);
        // The buttons always use the fixed size MessageBar::FontSize, not the label's fitted size;
        // the settings are read again at each message.
        const QFont font = QtTextMeasure::makeFont(m_sts.FNT_Family, m_sts.FNT_Style, MessageBar::FontSize);
        const QString style = QStringLiteral("color: %1;").arg(cssColour(m_sts.FNT_Color));
        for (const MessageBar::Button &b : m_bar.buttons()) {
            auto *button = new QToolButton(m_buttonRow);
            button->setText(b.caption);
            button->setFont(font);
            button->setStyleSheet(style);
            button->setProperty("code", b.code);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            const int code = b.code;
            // The code is captured by value, and the connection ends with this widget.
            connect(button, &QToolButton::clicked, this, [this, code] { m_bar.press(code); });
            row->addWidget(button);
            m_buttons.append(button);
        }
        m_buttonRow->show();
    }
    // Laid out before show, so the panel appears with its final geometry; raise puts it over the
    // client's other children.
    relayout();
    show();
    raise();
}

void MessageBarWidget::relayout()
{
    if (!m_client)
        return;
    const QtTextMeasure measure(m_sts.FNT_Family, m_sts.FNT_Style);
    const MessageBarGeometry g = layoutMessageBar(m_client->width(), m_client->height(), m_bar.text(),
                                                  m_bar.hasCountdown(), !m_bar.buttons().empty(), measure);
    setGeometry(g.outer);
    // The label takes the fitted size from the layout, 20 or smaller when a short text gets the 80
    // pixel label.
    m_label->setFont(QtTextMeasure::makeFont(m_sts.FNT_Family, m_sts.FNT_Style, g.fontSize));
    m_label->setGeometry(g.label);
    if (m_bar.hasCountdown())
        m_countdown->setGeometry(g.countdown);
    if (m_buttonRow)
        m_buttonRow->setGeometry(g.buttons);
}

} // namespace qn
