/*
 * Builds and keeps up to date the Qt controls of a DashboardModel. build frees the old controls,
 * creates a panel for each object on its page and a widget for each content entry, places them by
 * their scaled design geometry, and then fits their fonts. m_exact holds each panel's rectangle in
 * floating point, while the model keeps rounded pixel rectangles, so repeated rescales do not pile
 * up rounding. refresh runs refreshDashboard into m_state, and applyRefresh pushes only the
 * changed texts, bars, captions and images into the widgets. m_textShown caches each text's colour
 * and font size so that unchanged values cause no work.
 */
#include "dashboard/DashboardWidget.h"

#include "dashboard/DashButtonWidget.h"
#include "records/LiveValues.h"
#include "ui/FittedTextWidget.h"
#include "ui/Language.h"
#include "ui/QtElementPainter.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// The layout files let the boxes of a name and its value touch: each text keeps this much room at
// its sides, so that the two never run into each other.
constexpr int TextSidePadding = 2;

// Values that are not finite give 1. Others are capped at 1e6 so that the int conversion cannot
// overflow, then rounded, and never go below 1. For example, 0.4 rounds to 0 and becomes 1.
int atLeastOnePixel(double v)
{
    if (!std::isfinite(v))
        return 1;
    return std::max(1, int(std::lround(std::min(v, 1.0e6))));
}

// NaN and infinities give 0. Other values are clamped to ±1e6 and then rounded half away from
// zero, so 12.5 gives 13 and -12.5 gives -13.
int pixel(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
}

QRect toPixels(const QRectF &r)
{
    // The position may be negative, but the width and height are always at least one pixel.
    return QRect(pixel(r.x()), pixel(r.y()), atLeastOnePixel(r.width()), atLeastOnePixel(r.height()));
}

// A control never gets a size of nothing, whatever the model holds.
QRect sane(const QRect &r)
{
    return QRect(r.x(), r.y(), std::max(1, r.width()), std::max(1, r.height()));
}

} // namespace

DashboardWidget::DashboardWidget(DashboardModel &model, const LiveTable &live, const STS_Record &sts,
                                 Language &language, const Pages &pages, QObject *parent)
    : QObject(parent), m_model(model), m_live(live), m_sts(sts), m_language(language), m_pages(pages),
      m_fonts(live, sts)
{
}

// The controls are freed here. The model is left as it is.
DashboardWidget::~DashboardWidget() { freeControls(); }

void DashboardWidget::setPicturePath(const QString &path)
{
    m_picturePath = path;
    // The picture is loaded lazily by the next drawPicture, which reads the new path.
    m_pictureLoaded = false;
    m_picture = QImage();
}

void DashboardWidget::freeControls()
{
    m_fuelTimers.clear();
    m_c.free();
    m_textShown.clear();
    m_exact.clear();
    // The last draw state is reset together with the controls, so the next refresh starts from an
    // empty state.
    m_state = DashboardDrawState{};
}

void DashboardWidget::clear()
{
    freeControls();
    // The controls go first, while the model still describes them.
    m_model.clear();
}

void DashboardWidget::build()
{
    freeControls();
    // The font cache is reset before any control is given a font.
    m_fonts.reset();
    m_c.assign(m_model);
    // These lists are sized to match the model, because content entry indices are used directly as
    // their indices.
    m_textShown.assign(m_model.texts.size(), TextShown{});
    m_exact.assign(m_model.objects.size(), QRectF());
    m_fuelTimers.assign(m_model.timers.size());

    {
        // Every name and caption of the build is looked up within one language session.
        Language::Session session(m_language);
        for (size_t a = 0; a < m_model.objects.size(); ++a)
            buildObject(int(a));
    }
    // Fonts are fitted in a second pass, after every object and element has been created and
    // placed.
    for (size_t a = 0; a < m_model.objects.size(); ++a)
        if (m_c.objects[a])
            fitObjectFonts(int(a), false);
    emit built();
}

void DashboardWidget::applyTexts()
{
    using namespace ElementKind;
    // The font cache is reset here, just as build resets it before any font is fitted again.
    m_fonts.reset();
    {
        Language::Session session(m_language);
        for (size_t i = 0; i < m_c.texts.size() && i < m_model.texts.size(); ++i) {
            FittedTextWidget *label = m_c.texts[i];
            const auto &e = m_model.texts[i];
            if (!label || !e)
                continue;
            // A long name also gets the short name as a brief alternative. fitName shows the brief
            // text when the full one does not fit.
            if (e->kind == LongName) {
                label->setText(longNameWithUnit(e->objectKind, m_language, m_perHundredKm));
                label->setBriefText(shortNameWithUnit(e->objectKind, m_language, m_perHundredKm));
            } else if (e->kind == ShortName)
                label->setText(shortNameWithUnit(e->objectKind, m_language, m_perHundredKm));
            label->setColour(QColor::fromRgba(e->colour()));
            // The colour is cached so that applyRefresh does not set the same colour again.
            m_textShown[i].colour = e->colour();
        }
        for (size_t i = 0; i < m_c.buttons.size() && i < m_model.buttons.size(); ++i)
            if (DashButtonWidget *b = m_c.buttons[i]; b && m_model.buttons[i]) {
                b->setText(buttonCaption(*m_model.buttons[i], m_model, m_language));
                b->setCaptionColour(QColor::fromRgba(m_model.buttons[i]->colour()));
            }
    }
    // The texts have changed, so every panel refits its fonts as a first fit, starting from the
    // base size.
    for (size_t a = 0; a < m_c.objects.size(); ++a)
        if (m_c.objects[a])
            fitObjectFonts(int(a), false);
    emit textsApplied();
}

void DashboardWidget::buildObject(int a)
{
    DashObject *o = m_model.object(a);
    if (!o)
        return;
    // An object whose page is null gets no panel. Its slot stays empty, and the lookups for it
    // return nullptr.
    QWidget *page = m_pages[size_t(o->shownPage())];
    if (!page)
        return;
    auto *panel = new QFrame(page);
    panel->setObjectName(controlName(DashList::Objects, a));
    panel->setContentsMargins(DashboardModel::InnerMargin, DashboardModel::InnerMargin, DashboardModel::InnerMargin,
                              DashboardModel::InnerMargin);
    // The model's rect is made at least 1 x 1 before it becomes the exact rect and the panel's
    // geometry.
    o->rect = sane(o->rect);
    m_exact[size_t(a)] = QRectF(o->rect);
    panel->setGeometry(o->rect);
    // Mouse events on the panel go to eventFilter, which reports them as pointer signals for this
    // object.
    forwardPointers(panel);
    m_c.objects[size_t(a)] = panel;

    // Each content entry creates its control, and placeElements then gives all of them their
    // geometry.
    for (const ContentEntry &entry : parseContentList(o->content))
        createElement(entry, panel);
    placeElements(a);
    panel->show();
}

void DashboardWidget::createElement(const ContentEntry &entry, QFrame *panel)
{
    using namespace ElementKind;
    DashElement *e = m_model.element(entry);
    if (!e)
        return;
    const int i = entry.index;
    const int kind = entry.kind;
    const QString name = controlName(listOf(e->cls), i);
    // Every control starts with the base font size. fitObjectFonts sets the fitted size later.
    const QFont font = m_fonts.font(m_sts.FNT_Size);

    switch (e->cls) {
    case ControlClass::Text: {
        // A slot that is already filled, or an index past the list, skips creation, so a duplicate
        // entry keeps the first control.
        if (!m_c.control(listOf(e->cls), i) && size_t(i) < m_c.texts.size()) {
            auto *label = new FittedTextWidget(panel);
            label->setObjectName(name);
            label->setSidePadding(TextSidePadding);
            // Only long names wrap. Short names and values stay on one line.
            label->setWordWrap(kind == LongName);
            label->setFont(font);
            label->setColour(QColor::fromRgba(e->colour()));
            // Records the colour and font size the label starts with, for later comparisons.
            m_textShown[size_t(i)] = {e->colour(), m_sts.FNT_Size};
            if (kind == LongName) {
                label->setText(longNameWithUnit(e->objectKind, m_language, m_perHundredKm));
                label->setBriefText(shortNameWithUnit(e->objectKind, m_language, m_perHundredKm));
            } else if (kind == ShortName)
                label->setText(shortNameWithUnit(e->objectKind, m_language, m_perHundredKm));
            forwardPointers(label);
            label->show();
            m_c.texts[size_t(i)] = label;
        }
        break;
    }
    case ControlClass::Button: {
        if (!m_c.control(listOf(e->cls), i) && size_t(i) < m_c.buttons.size()) {
            auto *b = new DashButtonWidget(panel);
            b->setObjectName(name);
            b->setFont(font);
            b->setCaptionColour(QColor::fromRgba(e->colour()));
            const bool scope = e->objectKind == ObjectKind::Oscilloscope;
            // An oscilloscope button whose kind springs back is not checkable. Every other button,
            // including each non-scope one, stays down until clicked again.
            b->setCheckable(!(scope && scopeButtonWithoutHold(kind)));
            b->setAutoRepeat(scope && scopeButtonRepeats(kind));
            b->setText(buttonCaption(*e, m_model, m_language));
            // The slot index and the checked state are forwarded with each click.
            connect(b, &QToolButton::clicked, this, [this, i](bool down) { emit buttonClicked(i, down); });
            b->show();
            m_c.buttons[size_t(i)] = b;
        }
        break;
    }
    case ControlClass::ProgressBar: {
        if (!m_c.control(listOf(e->cls), i) && size_t(i) < m_c.bars.size()) {
            auto *bar = new QProgressBar(panel);
            bar->setObjectName(name);
            bar->setTextVisible(false);
            bar->setOrientation(kind == BarVertical ? Qt::Vertical : Qt::Horizontal);
            // A range of 0..0 would turn the bar into a busy indicator.
            const int maximum = LiveTable::inRange(e->objectKind) ? m_live[e->objectKind].maximum : 0;
            // A parameter out of range, or one with a maximum of 0, gives the range 0..1.
            bar->setRange(0, std::max(1, maximum));
            bar->setValue(0);
            forwardPointers(bar);
            bar->show();
            m_c.bars[size_t(i)] = bar;
        }
        break;
    }
    case ControlClass::Image: {
        if (!m_c.control(listOf(e->cls), i) && size_t(i) < m_c.images.size()) {
            auto *img = new DashImageWidget(panel);
            img->setObjectName(name);
            forwardPointers(img);
            img->show();
            m_c.images[size_t(i)] = img;
        }
        break;
    }
    case ControlClass::TrackBar: {
        if (!m_c.control(listOf(e->cls), i) && size_t(i) < m_c.tracks.size()) {
            auto *t = new QSlider(Qt::Horizontal, panel);
            t->setObjectName(name);
            // Track bars get no pointer forwarding and take their visibility from the model.
            connect(t, &QSlider::valueChanged, this, [this, i](int v) { emit trackChanged(i, v); });
            t->setVisible(e->visible);
            m_c.tracks[size_t(i)] = t;
        }
        break;
    }
    case ControlClass::Timer:
        // A timer gets no widget. It is created only when a timer host has been set.
        if (m_timerHost)
            m_fuelTimers.create(i, *m_timerHost);
        break;
    case ControlClass::None:
        break;
    }
}

void DashboardWidget::placeElements(int a)
{
    DashObject *o = m_model.object(a);
    if (!o)
        return;
    // activeSet 2 selects the second geometry set, and any other value selects the first.
    const int s = m_model.activeSet == 2 ? 2 : 1;
    const Geometry od = readGeometry(o->attributes, s);
    // Without a usable design size the elements keep their design geometry.
    const QSizeF now = m_exact[size_t(a)].size();
    const QSizeF design = od.width > 0 && od.height > 0 ? QSizeF(od.width, od.height) : now;
    // The scale maps the object's design size onto its current exact size.
    const ElementScale scale = elementScale(design, now);
    for (const ContentEntry &entry : parseContentList(o->content)) {
        DashElement *e = m_model.element(entry);
        QWidget *w = control(listOf(controlClassOf(entry.kind)), entry.index);
        if (!e || !w)
            continue;
        const Geometry ed = readGeometry(e->attributes, s);
        // An element without a positive design size in its attributes uses its current model rect
        // instead.
        const QRectF designRect = ed.width > 0 && ed.height > 0 ? QRectF(ed.rect()) : QRectF(sane(e->rect));
        // The scaled result is rounded into the model's rect and then applied to the control.
        e->rect = toPixels(scaleElement(designRect, scale));
        w->setGeometry(e->rect);
    }
}

int DashboardWidget::fitName(FittedTextWidget *label, int start) const
{
    // nameSize searches down from start and reports both the size and whether the brief text has
    // to be shown instead of the full one.
    const QtElementFonts::NameFit fit =
        m_fonts.nameSize(label->fullText(), label->briefText(), label->textBox().size(), start, label->wordWrap());
    label->showBrief(fit.brief);
    return fit.size;
}

void DashboardWidget::fitObjectFonts(int a, bool afterRescale)
{
    using namespace ElementKind;
    const DashObject *o = m_model.object(a);
    // Nothing is fitted before the fonts are ready, so build and applyTexts do no fitting until
    // then.
    if (!o || !m_fonts.ready())
        return;
    for (const ContentEntry &entry : parseContentList(o->content)) {
        const DashElement *e = m_model.element(entry);
        if (!e)
            continue;
        const double W = e->rect.width(), H = e->rect.height();
        switch (e->cls) {
        case ControlClass::Text:
            if (FittedTextWidget *label = text(entry.index)) {
                // Names fill their box; value texts are sized for the widest value of their
                // parameter, so that they keep their size while the value changes.
                const bool name = entry.kind == LongName || entry.kind == ShortName;
                const QSizeF box = label->textBox().size();
                // After a rescale the search starts from the size last shown. Otherwise it starts
                // from the base size.
                const int start = afterRescale ? m_textShown[entry.index].fontSize : m_sts.FNT_Size;
                const int size = name ? fitName(label, start)
                                      : m_fonts.valueSize(*e, label->text(), box.width(), box.height(),
                                                          label->wordWrap());
                // A first fit always sets the font. A rescale sets it only when the size has
                // changed.
                if (size != m_textShown[entry.index].fontSize || !afterRescale) {
                    label->setFont(m_fonts.font(size));
                    m_textShown[entry.index].fontSize = size;
                }
            }
            break;
        case ControlClass::Button:
            if (DashButtonWidget *b = button(entry.index))
                fitButtonFont(b, W, H);
            break;
        case ControlClass::Image:
            if (DashImageWidget *img = image(entry.index)) {
                // Pictures are always redrawn from the file. Other images are cleared on a first
                // fit and repainted only after a rescale.
                if (entry.kind == Picture) {
                    drawPicture(img);
                } else if (!afterRescale) {
                    img->clearBitmap();
                } else if (size_t(entry.index) < m_state.images.size() &&
                           m_state.images[size_t(entry.index)].kind != ImageKind::None) {
                    // Painted anew at the new size from what the last refresh drew, so that lines
                    // and frames keep their width instead of being stretched.
                    ImageDrawState &drawn = m_state.images[size_t(entry.index)];
                    drawn = scaledImageState(drawn, img->size());
                    QImage painted = QtElementPainter::paint(drawn);
                    if (!painted.isNull())
                        img->setBitmap(std::move(painted));
                }
            }
            break;
        default:
            break;
        }
    }
}

void DashboardWidget::fitButtonFont(DashButtonWidget *b, double W, double H)
{
    // The caption size is chosen from the button's text and the given width and height.
    b->setFont(m_fonts.font(m_fonts.captionSize(b->text(), W, H)));
}

void DashboardWidget::setButtonCaption(int i, const QString &caption)
{
    DashButtonWidget *b = button(i);
    // An unchanged caption returns early, so no font is refitted.
    if (!b || b->text() == caption)
        return;
    b->setText(caption);
    if (m_fonts.ready())
        fitButtonFont(b, b->width(), b->height());
}

void DashboardWidget::drawPicture(DashImageWidget *img)
{
    // The file is read at most once per path. A failed load leaves the picture null and is not
    // retried until setPicturePath is called.
    if (!m_pictureLoaded) {
        m_pictureLoaded = true;
        if (!m_picturePath.isEmpty())
            m_picture.load(m_picturePath);
    }
    if (m_picture.isNull()) {
        // Without a picture, an existing bitmap is kept. Only a null bitmap is replaced by a
        // transparent one.
        if (img->bitmap().isNull())
            img->clearBitmap();
        return;
    }
    // Stretched over the whole image, averaged over every line it takes in: a painter's smooth
    // drawing samples a few lines of a picture made many times smaller and drops the rest (the
    // top of a word in it, for one).
    QImage bmp = m_picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     .scaled(std::max(1, img->width()), std::max(1, img->height()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    img->setBitmap(std::move(bmp));
}

void DashboardWidget::deleteObject(int a)
{
    const DashObject *o = m_model.object(a);
    if (!o)
        return;
    for (const ContentEntry &entry : parseContentList(o->content)) {
        // Timers are released from the fuel timers, and every other class from the control lists.
        const ControlClass cls = controlClassOf(entry.kind);
        if (cls == ControlClass::Timer)
            m_fuelTimers.release(entry.index);
        else
            m_c.release(cls, entry.index);
    }
    // The controls are released before the model deletes the object, because the entries are read
    // from its content.
    m_c.releaseObject(a);
    m_model.deleteObject(a);
}

RescaleFactors DashboardWidget::rescale(WindowSizes &remembered, const WindowSizes &now)
{
    std::vector<Box> boxes;
    for (size_t a = 0; a < m_model.objects.size(); ++a)
        if (const DashObject *o = m_model.object(int(a)))
            boxes.push_back(Box{int(a), o->page(), a < m_exact.size() && m_c.objects[a] ? m_exact[a] : QRectF(o->rect)});
    // The loop below takes the rects that rescaleToWindow leaves in boxes.
    const RescaleFactors f = rescaleToWindow(boxes, remembered, now);
    for (const Box &b : boxes) {
        if (objectPanel(b.id)) {
            m_exact[size_t(b.id)] = b.rect;
            rescaleObject(b.id);
        } else if (DashObject *o = m_model.object(b.id)) {
            o->rect = toPixels(b.rect); // no controls (no page to show it on): the model follows
        }
    }
    return f;
}

void DashboardWidget::setObjectRect(int a, const QRect &rect)
{
    if (!m_model.object(a) || !objectPanel(a))
        return;
    // The new rect becomes the exact rect, and rescaleObject then repositions the panel, its
    // elements and its fonts.
    m_exact[size_t(a)] = QRectF(sane(rect));
    rescaleObject(a);
}

void DashboardWidget::rescaleObject(int a)
{
    DashObject *o = m_model.object(a);
    QFrame *panel = objectPanel(a);
    if (!o || !panel)
        return;
    // Only the model gets rounded pixels. m_exact keeps the fractions for the next rescale.
    o->rect = toPixels(m_exact[size_t(a)]);
    panel->setGeometry(o->rect);
    placeElements(a);
    fitObjectFonts(a, true);
    emit objectResized(a);
}

void DashboardWidget::moveObject(int a)
{
    DashObject *o = m_model.object(a);
    QFrame *panel = objectPanel(a);
    if (!o || !panel)
        return;
    // A size change needs the full rescale. A pure move leaves the elements and fonts as they are.
    if (o->rect.size() != panel->size()) {
        setObjectRect(a, o->rect);
        return;
    }
    // Only the position changes, so the fractional size of the exact rect is kept.
    m_exact[size_t(a)].moveTopLeft(QPointF(o->rect.topLeft()));
    panel->move(o->rect.topLeft());
}

void DashboardWidget::movePanelToPage(int a)
{
    const DashObject *o = m_model.object(a);
    QFrame *panel = objectPanel(a);
    if (!o || !panel)
        return;
    QWidget *page = m_pages[size_t(o->shownPage())];
    // setParent hides a widget, so the panel is shown again after it moves to the new page.
    if (page && panel->parentWidget() != page) {
        panel->setParent(page);
        panel->show();
    }
    moveObject(a);
}

QWidget *DashboardWidget::pageOf(int a) const
{
    const DashObject *o = m_model.object(a);
    // Returns nullptr for a missing object. Otherwise it returns the page entry, which may itself
    // be null.
    return o ? m_pages[size_t(o->shownPage())] : nullptr;
}

QFrame *DashboardWidget::objectPanel(int a) const { return m_c.object(a); }
FittedTextWidget *DashboardWidget::text(int i) const { return m_c.text(i); }
DashButtonWidget *DashboardWidget::button(int i) const { return m_c.button(i); }
QProgressBar *DashboardWidget::bar(int i) const { return m_c.bar(i); }
DashImageWidget *DashboardWidget::image(int i) const { return m_c.image(i); }
QSlider *DashboardWidget::track(int i) const { return m_c.track(i); }
QWidget *DashboardWidget::control(DashList list, int i) const { return m_c.control(list, i); }

bool DashboardWidget::buttonDown(int i) const
{
    const QToolButton *b = button(i);
    // A missing button reads as not down.
    return b && b->isChecked();
}

void DashboardWidget::setElementText(int i, const QString &t)
{
    if (FittedTextWidget *label = text(i))
        label->setText(t);
}

void DashboardWidget::setNameText(int i, const QString &t)
{
    FittedTextWidget *label = text(i);
    if (!label || label->text() == t)
        return;
    label->setText(t);
    // The font is refitted only when the fonts are ready and the text has a cached slot.
    if (!m_fonts.ready() || size_t(i) >= m_textShown.size())
        return;
    // The search starts from the base size, not from the size currently shown.
    const int size = fitName(label, m_sts.FNT_Size);
    if (size != m_textShown[size_t(i)].fontSize) {
        label->setFont(m_fonts.font(size));
        m_textShown[size_t(i)].fontSize = size;
    }
}

void DashboardWidget::setBarValue(int i, int value, int maximum)
{
    QProgressBar *b = bar(i);
    if (!b)
        return;
    // The maximum is at least 1. With a maximum of 100, a value of 150 shows as 100, and a value
    // of -5 shows as 0.
    const int m = std::max(1, maximum);
    if (b->maximum() != m)
        b->setRange(0, m);
    // A value outside the range would be dropped by the bar and leave the old one showing.
    const int v = std::clamp(value, 0, m);
    if (b->value() != v)
        b->setValue(v);
}

bool DashboardWidget::fuelTimerRunning(int i) const { return m_fuelTimers.running(i); }
int DashboardWidget::fuelTimerSeconds(int i) const { return m_fuelTimers.seconds(i); }

void DashboardWidget::refresh(RefreshInputs in)
{
    // Button states are read from the live widgets while the refresh runs.
    in.buttonDown = [this](int i) { return buttonDown(i); };
    in.fuelTimerSeconds = 0;
    // Only the first timer present in the model is reported. Without one, the seconds stay 0.
    for (size_t i = 0; i < m_model.timers.size(); ++i)
        if (m_model.timers[i]) {
            in.fuelTimerSeconds = fuelTimerSeconds(int(i));
            break;
        }
    // refreshDashboard updates m_state, which also keeps the image state that rescaling repaints
    // from.
    refreshDashboard(m_model, in, m_state);
    applyRefresh(m_state);
}

void DashboardWidget::applyRefresh(const DashboardDrawState &state)
{
    const size_t nt = std::min(state.texts.size(), m_c.texts.size());
    for (size_t i = 0; i < nt; ++i) {
        const TextDrawState &s = state.texts[i];
        FittedTextWidget *label = m_c.texts[i];
        // Entries that have not changed and empty slots are skipped.
        if (!s.changed || !label)
            continue;
        const bool textChanged = label->text() != s.text;
        if (textChanged)
            label->setText(s.text);
        if (label->wordWrap() != s.wordWrap)
            label->setWordWrap(s.wordWrap);
        TextShown &shown = m_textShown[i];
        if (shown.colour != s.colour) {
            label->setColour(QColor::fromRgba(s.colour));
            shown.colour = s.colour;
        }
        // The font is refitted only when the text itself has changed.
        if (!textChanged || !m_fonts.ready())
            continue;
        const double W = label->textBox().width(), H = label->textBox().height();
        int size = shown.fontSize;
        // Texts flagged fitFont get a fresh size. Every other text keeps its size unless the new
        // text no longer fits.
        if (s.fitFont) {
            size = m_fonts.statusSize(s.text, W, H, s.wordWrap);
        } else if (!fitsBox(s.text, W, H, size, m_fonts.measure())) {
            // A value wider than the one the font was fitted to (a counter beyond its full scale, a
            // fuel text): the font shrinks so that nothing is cut; it grows back at the next fit.
            size = boxFit(s.text, W, H, size, m_fonts.measure());
        }
        if (size != shown.fontSize) {
            label->setFont(m_fonts.font(size));
            shown.fontSize = size;
        }
    }
    const size_t nb = std::min(state.bars.size(), m_c.bars.size());
    for (size_t i = 0; i < nb; ++i)
        if (state.bars[i].changed)
            setBarValue(int(i), state.bars[i].value, state.bars[i].maximum);
    const size_t nbt = std::min(state.buttons.size(), m_c.buttons.size());
    for (size_t i = 0; i < nbt; ++i) {
        DashButtonWidget *b = m_c.buttons[i];
        // Only the caption is updated here. Unlike setButtonCaption, this does not refit the
        // button's font.
        if (state.buttons[i].changed && b && b->text() != state.buttons[i].text)
            b->setText(state.buttons[i].text);
    }
    const size_t ni = std::min(state.images.size(), m_c.images.size());
    for (size_t i = 0; i < ni; ++i) {
        DashImageWidget *img = m_c.images[i];
        if (!state.images[i].changed || !img)
            continue;
        QImage painted = QtElementPainter::paint(state.images[i]);
        // A null result leaves the previous bitmap showing.
        if (!painted.isNull())
            img->setBitmap(std::move(painted));
    }
    // The timers take their state from the same refresh.
    m_fuelTimers.apply(state.timers);
}

void DashboardWidget::forwardPointers(QWidget *w)
{
    // Each forwarded control reports its mouse events to eventFilter.
    w->installEventFilter(this);
}

bool DashboardWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Events other than presses, moves and releases pass through to the default handling.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    const QString name = watched->objectName();
    const int index = indexFromName(name);
    DashList list = DashList::Objects;
    bool known = false;
    // Only panels, texts, bars and images are recognised by their name prefix. Any other name
    // passes through.
    for (DashList l : {DashList::Objects, DashList::Texts, DashList::Bars, DashList::Images}) {
        if (name.startsWith(listPrefix(l))) {
            list = l;
            known = true;
            break;
        }
    }
    // A name that is unknown or has no valid index leaves the event to the default handling.
    if (!known || index < 0)
        return QObject::eventFilter(watched, event);
    // The position is global, so receivers can compare points across different panels.
    const QPointF global = static_cast<QMouseEvent *>(event)->globalPosition();
    if (type == QEvent::MouseButtonPress)
        emit pointerPressed(list, index, global);
    else if (type == QEvent::MouseMove)
        emit pointerMoved(list, index, global);
    else
        emit pointerReleased(list, index, global);
    // Handled here, so that the panel under a text does not report the same press again.
    return true;
}

} // namespace qn
