/*
 * Builds the configuration form's widgets from the ConfigForm model's page view and keeps them in
 * step with it. buildPage makes one frame per row, holding an optional label and a strip of
 * controls ordered left, fill, right. It stores each control's index in its row as the
 * "cfgControl" property, so sizeForm and widthForControls can find its description again when they
 * fix sizes from layoutConfigPage. Control signals go to the model by tag. The model's onChanged
 * calls showValues, which walks the controls in the same order and takes the per-kind lists in
 * creation order, with the model's busy flag set.
 */
#include "config/TForm_CFG.h"

#include "config/SwitchWidget.h"
#include "ui/QtElementPainter.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qn {

namespace {

using Kind = CfgControl::Kind;
using Place = CfgControl::Place;

// The label inside a button whose text wraps.
QLabel *wrapLabel(const QPushButton *b) { return b->findChild<QLabel *>(QStringLiteral("ButtonText")); }

// Left controls first, then those that fill, then those at the right.
int placeOrder(Place p) { return p == Place::Left ? 0 : (p == Place::Fill ? 1 : 2); }

// The range gauge: painted at whatever size the row gives it, from the model's picture of that
// size, so that it never stretches and never holds the row wider than the form.
class RangePicture final : public QWidget {
public:
    RangePicture(QWidget *parent, std::function<ImageDrawState(QSize)> source)
        : QWidget(parent), m_source(std::move(source))
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumSize(1, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Each paint asks the model for a picture of the current size; a null picture leaves the
        // area unpainted.
        const QImage picture = QtElementPainter::paint(m_source(size()));
        if (picture.isNull())
            return;
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }

private:
    std::function<ImageDrawState(QSize)> m_source;
};

} // namespace

TForm_CFG::TForm_CFG(ConfigForm &model, QWidget *mainWindow, const STS_Record &settings)
    : TForm_Shell(subform::KindCFG, mainWindow, settings), m_model(model)
{
    setObjectName(QStringLiteral("TForm_CFG"));
    // The model reports every change here; only an open form has rows to update, so a closed one
    // ignores it.
    m_model.onChanged = [this] {
        if (isOpen())
            showValues();
    };
    m_model.onRangePicture = [this] { drawPicture(); };
}

TForm_CFG::~TForm_CFG()
{
    // The callbacks capture this form, so they are cleared first; the model then cannot call into
    // a destroyed form.
    m_model.onChanged = nullptr;
    m_model.onRangePicture = nullptr;
    // Destroyed while open: the page is freed as by closing.
    if (m_model.isOpen())
        m_model.close();
}

QString TForm_CFG::buttonText(const QPushButton *b)
{
    if (!b)
        return QString();
    const QLabel *l = wrapLabel(b);
    return l ? l->text() : b->text();
}

// ---- the control factory ----

QLabel *TForm_CFG::makeLabel(QWidget *row, const CfgRow &r)
{
    auto *l = new QLabel(r.label, row);
    l->setObjectName(QStringLiteral("Text"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    // A leading label sits at the left, vertically centred; any other is centred both ways.
    l->setAlignment(r.labelLeading ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    applyFontTo(l);
    m_controls.push_back(l);
    return l;
}

QLabel *TForm_CFG::makePlainText(QWidget *row, const QString &text)
{
    auto *l = new QLabel(text, row);
    l->setObjectName(QStringLiteral("Text"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(false);
    l->setAlignment(Qt::AlignCenter);
    applyFontTo(l);
    m_controls.push_back(l);
    // Value and caption texts are also kept in creation order, the order in which showValues hands
    // them their new texts.
    m_texts.push_back(l);
    return l;
}

QDoubleSpinBox *TForm_CFG::makeSpinBox(QWidget *row, const CfgControl &c)
{
    auto *s = new QDoubleSpinBox(row);
    s->setObjectName(QStringLiteral("SpinBox_%1").arg(c.tag));
    s->setAlignment(Qt::AlignCenter);
    // A value counts when it is complete (Enter, leaving the box, the arrows), not at every key.
    s->setKeyboardTracking(false);
    // A value that is not valid when editing ends falls back to the previous one.
    s->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    s->setDecimals(c.spin.decimals);
    s->setRange(c.spin.minimum, c.spin.maximum);
    s->setSingleStep(c.spin.step);
    s->setValue(c.spin.value);
    s->setEnabled(c.enabled);
    applyFontTo(s);
    const int tag = c.tag;
    // setValue calls from showValues emit this signal too; they run with the model's busy flag
    // set.
    connect(s, &QDoubleSpinBox::valueChanged, this, [this, tag](double v) { TForm_CFG_OnChange_SpinBox(tag, v); });
    m_controls.push_back(s);
    m_spins.push_back(s);
    return s;
}

QPushButton *TForm_CFG::makeButton(QWidget *row, const CfgControl &c)
{
    auto *b = new QPushButton(row);
    b->setObjectName(QStringLiteral("Button_%1").arg(c.tag));
    b->setEnabled(c.enabled);
    if (c.wordWrap) {
        // A push button does not wrap its caption: a label inside it does.
        auto *inner = new QLabel(c.text, b);
        inner->setObjectName(QStringLiteral("ButtonText"));
        inner->setTextFormat(Qt::PlainText);
        inner->setWordWrap(true);
        inner->setAlignment(Qt::AlignCenter);
        // Clicks pass through the label to the button, and the clear background keeps the button's
        // face visible.
        inner->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->setStyleSheet(QStringLiteral("background: transparent;"));
        auto *l = new QHBoxLayout(b);
        l->setContentsMargins(6, 2, 6, 2);
        l->addWidget(inner);
        applyFontTo(inner);
        m_controls.push_back(inner);
    } else {
        b->setText(c.text);
    }
    // The accessible name carries the caption in both cases, including the wrapping one where the
    // button's own text stays empty.
    b->setAccessibleName(c.text);
    applyFontTo(b);
    const int tag = c.tag;
    connect(b, &QPushButton::clicked, this, [this, tag] { TForm_CFG_OnClick_Button(tag); });
    m_controls.push_back(b);
    m_buttons.push_back(b);
    return b;
}

QRadioButton *TForm_CFG::makeRadioButton(QWidget *row, const CfgControl &c)
{
    auto *r = new QRadioButton(c.text, row);
    r->setObjectName(QStringLiteral("RadioButton_%1").arg(c.tag));
    // One exclusive group serves the whole page, made at the first radio button and deleted by
    // freePage; each button's id is its tag.
    if (!m_radioGroup) {
        // The two buttons of the group sit in different rows.
        m_radioGroup = new QButtonGroup(this);
        m_radioGroup->setExclusive(true);
    }
    m_radioGroup->addButton(r, c.tag);
    r->setChecked(c.checked);
    applyFontTo(r);
    const int tag = c.tag;
    // When the choice moves, both buttons emit toggled: the one left with false, the one chosen
    // with true.
    connect(r, &QRadioButton::toggled, this, [this, tag](bool on) { TForm_CFG_OnChange_RadioButton(tag, on); });
    m_controls.push_back(r);
    m_radios.push_back(r);
    return r;
}

SwitchWidget *TForm_CFG::makeSwitch(QWidget *row, const CfgControl &c)
{
    auto *s = new SwitchWidget(row);
    s->setObjectName(QStringLiteral("Switch_%1").arg(c.tag));
    s->setChecked(c.checked);
    s->setEnabled(c.enabled);
    const int tag = c.tag;
    connect(s, &SwitchWidget::toggled, this, [this, tag](bool on) { TForm_CFG_OnSwitch_Switch(tag, on); });
    // Switches stay out of the font list: they show no text.
    m_switches.push_back(s);
    return s;
}

QWidget *TForm_CFG::makeImage(QWidget *row)
{
    // The gauge holds no picture of its own; each paint asks the model for one of the size it has
    // then.
    auto *w = new RangePicture(row, [this](QSize size) { return m_model.rangePicture(size); });
    w->setObjectName(QStringLiteral("Image_%1").arg(m_images.size()));
    m_images.push_back(w);
    return w;
}

// ---- building, sizing, freeing ----

int TForm_CFG::formWidth() const { return m_formWidth; }

// The width left for rows: the form's width less the panel margin on both sides.
int TForm_CFG::listWidth() const { return m_formWidth - 2 * subform::PanelMargin; }

void TForm_CFG::buildPage()
{
    // Freeing first lets a rebuild, such as after a language change, start from an empty list.
    freePage();
    const CfgPageView &view = m_model.view();
    setHeader(view.header);
    for (size_t i = 0; i < view.rows.size(); ++i) {
        const CfgRow &r = view.rows[i];
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("CfgRow_%1").arg(i));
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QLabel *label = r.hasLabel ? makeLabel(row, r) : nullptr;
        // Every row gets an entry, nullptr without a label, so index i here matches view.rows[i]
        // in sizeForm, fitBigLabel and showValues.
        m_labels.push_back(label);
        auto *strip = new QHBoxLayout;
        strip->setContentsMargins(0, 0, 0, 0);
        strip->setSpacing(CfgControlSpacing);
        // A filling label takes the strip's stretch beside the controls; any other label sits on
        // its own line above the strip.
        if (label && r.labelFills)
            strip->addWidget(label, 1);
        else if (label)
            column->addWidget(label);
        std::vector<const CfgControl *> ordered;
        for (const CfgControl &c : r.controls)
            ordered.push_back(&c);
        // The stable sort keeps the model's order within each place: controls listed as Right A,
        // Left B, Fill C are laid out B, C, A.
        std::stable_sort(ordered.begin(), ordered.end(), [](const CfgControl *a, const CfgControl *b) {
            return placeOrder(a->place) < placeOrder(b->place);
        });
        // Controls at the right stay at the right edge when nothing fills the row.
        const bool fills = (label && r.labelFills) ||
                           std::any_of(ordered.begin(), ordered.end(), [](const CfgControl *c) { return c->place == Place::Fill; });
        bool rightSide = false;
        for (const CfgControl *c : ordered) {
            // One stretch goes before the first right-hand control only when nothing fills; a
            // filling label or control already pushes them to the right edge.
            if (!fills && !rightSide && c->place == Place::Right) {
                strip->addStretch(1);
                rightSide = true;
            }
            QWidget *w = nullptr;
            switch (c->kind) {
            case Kind::Switch: w = makeSwitch(row, *c); break;
            case Kind::SpinBox: w = makeSpinBox(row, *c); break;
            case Kind::Button: w = makeButton(row, *c); break;
            case Kind::RadioButton: w = makeRadioButton(row, *c); break;
            case Kind::Value:
            case Kind::Caption: w = makePlainText(row, c->text); break;
            case Kind::Image: w = makeImage(row); break;
            }
            // The stored index is the control's position in r.controls, not its sorted position,
            // so r.controls.at() finds the same description later.
            w->setProperty("cfgControl", int(c - r.controls.data()));
            strip->addWidget(w, c->place == Place::Fill ? 1 : 0, c->kind == Kind::Switch ? Qt::AlignRight : Qt::Alignment());
        }
        // A row whose label sits above and that has no controls leaves its strip empty; that strip
        // is deleted rather than added.
        if (strip->count() > 0)
            column->addLayout(strip, 1);
        else
            delete strip;
        m_rows.push_back(row);
        appendToList(row);
    }
    // The note is made at every build, after the rows, in bold; it is hidden while the model's
    // note is empty.
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("Text"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    QFont bold = measure().font(fontSize());
    bold.setBold(true);
    m_note->setFont(bold);
    appendToList(m_note);
    m_note->setText(m_model.note());
    m_note->setVisible(!m_model.note().isEmpty());
}

void TForm_CFG::freePage()
{
    clearList();
    m_rows.clear();
    m_labels.clear();
    m_switches.clear();
    m_spins.clear();
    m_buttons.clear();
    m_radios.clear();
    m_images.clear();
    m_texts.clear();
    m_controls.clear();
    m_rowHeights.clear();
    m_note = nullptr;
    // The radio group belongs to the form, not to a row, so it is deleted here and the next build
    // makes a fresh one.
    delete m_radioGroup;
    m_radioGroup = nullptr;
}

CfgLayout TForm_CFG::measureRows() const
{
    const QtTextMeasure m = measure();
    const int size = fontSize();
    // A text's height is its wrapped height at the given width less 8 px of padding (at least 1
    // px), plus 8: a 100 px cell wraps at 92 px.
    return layoutConfigPage(m_model.view(), listWidth(), [&m, size](const QString &text, double width) {
        return m.wrappedHeight(text, size, std::max(1.0, width - 8)) + 8;
    });
}

void TForm_CFG::sizeForm()
{
    applyFont();
    // The form's width, or wider when the header would not fit beside the close button.
    const int header = int(measure().width(Label_Header->text(), fontSize())) + 2 + subform::CloseButtonWidth +
                       2 * subform::HeaderMargin + 2 * subform::PanelMargin;
    // The widest of the four wins.
    m_formWidth = std::max({ConfigForm::FormWidth, header, m_coverWidth, widthForControls()});
    if (mainWindow())
        m_formWidth = std::min(m_formWidth, std::max(ConfigForm::FormWidth, mainWindow()->width()));

    const CfgLayout l = measureRows();
    m_rowHeights = l.rows;
    // B is the height of one control line, used for every control except the gauge and those with
    // a top margin.
    const int B = l.controlHeight;
    const CfgPageView &view = m_model.view();
    for (size_t i = 0; i < m_rows.size() && i < l.rows.size(); ++i) {
        const int h = l.rows[i];
        const CfgRow &r = view.rows[i];
        m_rows[i]->setFixedHeight(h);
        if (QLabel *label = m_labels[i])
            label->setFixedHeight(r.labelFills || r.controls.empty() ? h : std::max(1, h - B));
        for (QWidget *w : m_rows[i]->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->property("cfgControl").isValid())
                continue;
            const CfgControl &c = r.controls.at(size_t(w->property("cfgControl").toInt()));
            // Filling controls take whatever the row leaves; the others get a fixed width from
            // controlWidth.
            if (c.place != Place::Fill)
                w->setFixedWidth(controlWidth(c, listWidth()));
            // The gauge is two control lines high; the status button takes the row below its
            // margin; every other control is B high.
            w->setFixedHeight(c.kind == Kind::Image || c.topMargin > 0 ? std::max(1, h - c.topMargin) : B);
            if (c.topMargin > 0)
                m_rows[i]->layout()->setContentsMargins(0, c.topMargin, 0, 0);
        }
    }
    int client = l.clientHeight;
    // The note sized for is remembered, so that showValues can tell when a new note needs a new
    // layout.
    m_noteSized = m_model.note();
    if (m_note && !m_model.note().isEmpty()) {
        const int h = int(measure().wrappedHeight(m_note->text(), fontSize(), listWidth() - 8)) + 8;
        m_note->setFixedHeight(h);
        // The note's height plus 1 px goes below the rows; the form's height is capped at
        // MaxClientHeight.
        client += h + 1;
    }
    resize(m_formWidth, std::min(client, subform::MaxClientHeight));
    place();
    fitBigLabel();
    queueFinalFit();
}

int TForm_CFG::widthForControls() const
{
    // A longer caption (another language, a larger font) widens the form; the shares stay.
    int width = 0;
    const CfgPageView &view = m_model.view();
    for (size_t i = 0; i < m_rows.size() && i < view.rows.size(); ++i) {
        for (QWidget *w : m_rows[i]->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->property("cfgControl").isValid())
                continue;
            const CfgControl &c = view.rows[i].controls.at(size_t(w->property("cfgControl").toInt()));
            if (c.place == Place::Fill || c.widthPercent <= 0)
                continue;
            int need = 0;
            if (qobject_cast<QAbstractSpinBox *>(w)) {
                need = w->minimumSizeHint().width(); // its widest value and its arrows
            } else if (auto *b = qobject_cast<QPushButton *>(w)) {
                if (const QLabel *inner = wrapLabel(b)) {
                    // A wrapping caption needs its longest word on a line, within the margins.
                    const QFontMetrics fm(inner->font());
                    int word = 0;
                    for (const QString &part : inner->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        word = std::max(word, fm.horizontalAdvance(part));
                    // The inner label's margins, then the button's own frame and padding.
                    QStyleOptionButton o;
                    o.initFrom(b);
                    need = b->style()->sizeFromContents(QStyle::CT_PushButton, &o, QSize(word + 2 * 6, fm.height()), b).width();
                } else {
                    need = b->sizeHint().width();
                }
            } else {
                continue;
            }
            // A control taking half or more needs twice its width plus the spacing; a smaller
            // share is scaled up to the whole list, rounded up: need 91 at 30 % gives (9100 + 29)
            // / 30 = 304.
            const int list = c.widthPercent >= 50 ? 2 * need + CfgControlSpacing : (need * 100 + c.widthPercent - 1) / c.widthPercent;
            // The panel margins on both sides turn the list width into a form width; the widest
            // requirement of all controls wins.
            width = std::max(width, list + 2 * subform::PanelMargin);
        }
    }
    return width;
}

void TForm_CFG::fitBigLabel()
{
    const CfgPageView &view = m_model.view();
    for (size_t i = 0; i < m_labels.size() && i < view.rows.size(); ++i) {
        if (!m_labels[i] || !view.rows[i].labelBig)
            continue;
        // The quantity as large as its place allows: the row beside the (disabled) box, 44 high.
        int used = 0;
        for (const CfgControl &c : view.rows[i].controls)
            used += controlWidth(c, listWidth()) + CfgControlSpacing;
        const QtTextMeasure m = measure();
        // The size is chosen for the sample text "100.00" in the room left by the controls, 44 px
        // high.
        const int size = boxFit(QStringLiteral("100.00"), listWidth() - used, 44, fontSize(), m);
        m_labels[i]->setFont(m.font(size));
    }
}

void TForm_CFG::applyFont()
{
    // After the base class, each control gets the settings font; the note keeps its bold face, and
    // the big label is fitted again.
    TForm_Shell::applyFont();
    for (QWidget *w : m_controls)
        applyFontTo(w);
    if (m_note) {
        QFont bold = measure().font(fontSize());
        bold.setBold(true);
        m_note->setFont(bold);
    }
    fitBigLabel();
}

void TForm_CFG::drawPicture()
{
    // update only schedules a repaint; each gauge then asks the model for a fresh picture.
    if (isOpen())
        for (QWidget *image : m_images)
            image->update();
}

// ---- lifecycle ----

void TForm_CFG::showForm()
{
    // FormShow: busy and open, the page's rows built, its texts set, the rows laid out.
    m_model.show();
    TForm_Shell::showForm();
    m_model.endFill();
}

void TForm_CFG::setTexts()
{
    // Showing builds the page; a new language while open builds it again with the new texts.
    const bool filling = m_model.busy;
    m_model.busy = true;
    if (!filling)
        m_model.retext();
    buildPage();
    m_model.busy = filling;
}

void TForm_CFG::closeForm()
{
    // The model is closed only if the form was open; the page is freed before the shell closes.
    const bool wasOpen = isOpen();
    if (wasOpen)
        m_model.close();
    freePage();
    TForm_Shell::closeForm();
}

void TForm_CFG::showValues()
{
    const CfgPageView &view = m_model.view();
    // A view whose row count differs from the built rows cannot be matched control by control, so
    // nothing is updated until the page is built again.
    if (view.rows.size() != m_rows.size())
        return;
    const bool filling = m_model.busy;
    m_model.busy = true;
    // One counter per kind: the nth control of a kind in sorted order belongs to the nth widget of
    // that list, since buildPage made them in the same order.
    size_t spin = 0, button = 0, radio = 0, sw = 0, text = 0;
    for (size_t i = 0; i < view.rows.size(); ++i) {
        const CfgRow &r = view.rows[i];
        if (m_labels[i] && m_labels[i]->text() != r.label)
            m_labels[i]->setText(r.label);
        std::vector<const CfgControl *> ordered;
        for (const CfgControl &c : r.controls)
            ordered.push_back(&c);
        std::stable_sort(ordered.begin(), ordered.end(), [](const CfgControl *a, const CfgControl *b) {
            return placeOrder(a->place) < placeOrder(b->place);
        });
        for (const CfgControl *c : ordered) {
            switch (c->kind) {
            case Kind::SpinBox:
                if (spin < m_spins.size()) {
                    QDoubleSpinBox *s = m_spins[spin++];
                    s->setRange(c->spin.minimum, c->spin.maximum);
                    // Not while the user works in it: what is typed counts when it is complete.
                    if (!s->hasFocus() && s->value() != c->spin.value)
                        s->setValue(c->spin.value);
                    s->setEnabled(c->enabled);
                }
                break;
            case Kind::Button:
                if (button < m_buttons.size()) {
                    QPushButton *b = m_buttons[button++];
                    if (QLabel *inner = wrapLabel(b))
                        inner->setText(c->text);
                    else
                        b->setText(c->text);
                    b->setAccessibleName(c->text);
                    b->setEnabled(c->enabled);
                }
                break;
            case Kind::RadioButton:
                if (radio < m_radios.size())
                    m_radios[radio++]->setChecked(c->checked);
                break;
            case Kind::Switch:
                if (sw < m_switches.size())
                    m_switches[sw++]->setChecked(c->checked);
                break;
            case Kind::Value:
            case Kind::Caption:
                if (text < m_texts.size())
                    m_texts[text++]->setText(c->text);
                break;
            case Kind::Image:
                // The gauges need no value set: they repaint from the model through drawPicture.
                break;
            }
        }
    }
    if (m_note) {
        m_note->setText(m_model.note());
        m_note->setVisible(!m_model.note().isEmpty());
    }
    // The flag is restored before any re-sizing below, so events from later changes reach the
    // model again.
    m_model.busy = filling;
    // A longer text (a state, the status) may need another line, the note a place: the rows and
    // the form follow.
    if (measureRows().rows != m_rowHeights || m_model.note() != m_noteSized)
        sizeForm();
}

// ---- events ----

void TForm_CFG::TForm_CFG_OnSwitch_Switch(int tag, bool on) { m_model.switchChanged(tag, on); }

// Each handler passes its control's tag to the model, which decides what the change does.
void TForm_CFG::TForm_CFG_OnChange_SpinBox(int tag, double value) { m_model.spinChanged(tag, value); }

void TForm_CFG::TForm_CFG_OnClick_Button(int tag) { m_model.buttonClicked(tag); }

void TForm_CFG::TForm_CFG_OnChange_RadioButton(int tag, bool selected) { m_model.radioChanged(tag, selected); }

} // namespace qn
