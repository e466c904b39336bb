#include "dashboard/ScopeWidget.h"

#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashboardWidget.h"
#include "platform/TTimer.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "scope/Oscilloscopes.h"
#include "scope/QtTraceDrawing.h"
#include "scope/TraceGeometry.h"
#include "ui/ColourText.h"
#include "ui/Language.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QGestureEvent>
#include <QGestureRecognizer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

void setButton(QToolButton *b, bool checkable, bool down, bool enabled)
{
    if (!b)
        return;
    if (b->isCheckable() != checkable)
        b->setCheckable(checkable);
    if (b->isChecked() != down) {
        const QSignalBlocker block(b);
        b->setChecked(down);
    }
    if (b->isEnabled() != enabled)
        b->setEnabled(enabled);
}


// A tap with two fingers at once, on a touch screen what a right click is to the mouse: two
// fingers down on the diagram and both up again, neither moving further than TwoFingerSlop, and no
// third finger (ScopeWidget adds the time: within TwoFingerTapMs). Recognised by Qt's gesture
// framework from the touch events of the diagrams that grab it, which leave those events
// unaccepted: the first finger still reaches them as the mouse Qt makes of it (press, drag, long
// press) while the gesture watches.
class TwoFingerTap final : public QGesture {
public:
    bool begun = false; // the touch began with this gesture watching
    int fingers = 0;    // the most fingers down together
};

class TwoFingerTapRecognizer final : public QGestureRecognizer {
public:
    QGesture *create(QObject *) override { return new TwoFingerTap; }
    void reset(QGesture *state) override
    {
        auto *tap = static_cast<TwoFingerTap *>(state);
        tap->begun = false;
        tap->fingers = 0;
        QGestureRecognizer::reset(state);
    }
    Result recognize(QGesture *state, QObject *, QEvent *event) override
    {
        auto *tap = static_cast<TwoFingerTap *>(state);
        const QEvent::Type type = event->type();
        if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd &&
            type != QEvent::TouchCancel)
            return Ignore;
        const auto *touch = static_cast<const QTouchEvent *>(event);
        // Never consumed: the touch goes on to the diagram and, unaccepted, becomes the mouse.
        if (type == QEvent::TouchBegin) {
            reset(tap);
            tap->begun = true;
            tap->fingers = int(touch->points().size());
            if (!touch->points().isEmpty())
                tap->setHotSpot(touch->points().first().globalPosition());
            return MayBeGesture;
        }
        // A touch that began before the diagram watched it, or that was given up already.
        if (!tap->begun)
            return Ignore;
        if (type == QEvent::TouchCancel)
            return CancelGesture;
        int down = 0;
        bool moved = false;
        for (const QEventPoint &p : touch->points()) {
            if (p.state() != QEventPoint::State::Released)
                ++down;
            moved = moved || (p.globalPosition() - p.globalPressPosition()).manhattanLength() >
                                 ScopeWidget::TwoFingerSlop;
        }
        tap->fingers = std::max(tap->fingers, down);
        if (moved || tap->fingers > 2)
            return CancelGesture;
        if (type == QEvent::TouchEnd)
            return tap->fingers == 2 ? FinishGesture : CancelGesture;
        return MayBeGesture;
    }
};

// The gesture's type, registered once for the application (which owns the recognizer: Qt drops a
// recognizer that is unregistered before it made a gesture without deleting it).
Qt::GestureType twoFingerTapType()
{
    static QPointer<QCoreApplication> registeredWith;
    static Qt::GestureType type = Qt::CustomGesture;
    if (registeredWith != QCoreApplication::instance()) {
        registeredWith = QCoreApplication::instance();
        type = QGestureRecognizer::registerRecognizer(new TwoFingerTapRecognizer);
    }
    return type;
}

} // namespace

ScopeWidget::ScopeWidget(Oscilloscopes &scopes, const DashboardModel &board, DashboardWidget &dashboard,
                         const STS_Record &sts, const ColourTables &colours, QObject *parent)
    : QObject(parent), m_scopes(scopes), m_board(board), m_dashboard(dashboard), m_sts(sts), m_colours(colours),
      m_measure(std::make_unique<QtTextMeasure>(sts.FNT_Family, sts.FNT_Style)),
      m_twoFingerTap(twoFingerTapType())
{
    m_scopes.setMeasure(m_measure.get());
    m_scopes.onChanged = [this] { sync(); };
    connect(&dashboard, &DashboardWidget::buttonClicked, this,
            [this](int index, bool down) { m_scopes.buttonClick(index, down); });
    connect(&dashboard, &DashboardWidget::trackChanged, this,
            [this](int index, int value) { m_scopes.trackChange(index, value); });
    connect(&dashboard, &DashboardWidget::built, this, [this] { afterBuild(); });
    connect(&dashboard, &DashboardWidget::textsApplied, this, [this] { retext(); });
    connect(&dashboard, &DashboardWidget::objectResized, this, [this](int object) { drawObject(object); });
}

ScopeWidget::~ScopeWidget()
{
    m_scopes.onChanged = nullptr;
    m_scopes.setMeasure(nullptr);
    removeLabels();
}

void ScopeWidget::removeLabels()
{
    delete m_time;
    delete m_popup;
    for (auto &l : m_yardsticks)
        delete l;
}

QLabel *ScopeWidget::timeLabel() const { return m_time; }
QLabel *ScopeWidget::popupLabel() const { return m_popup; }

QLabel *ScopeWidget::yardstickLabel(int scope) const
{
    return scope >= 0 && size_t(scope) < m_yardsticks.size() ? m_yardsticks[size_t(scope)].data() : nullptr;
}

void ScopeWidget::afterBuild()
{
    // The old controls are gone with their labels.
    m_measure = std::make_unique<QtTextMeasure>(m_sts.FNT_Family, m_sts.FNT_Style);
    m_scopes.setMeasure(m_measure.get());
    m_yardsticks.assign(size_t(m_scopes.count()), nullptr);
    for (int o = 0; o < m_scopes.count(); ++o) {
        const OSC_Record &rec = *m_scopes.scope(o);
        std::vector<int> images(rec.Img.begin(), rec.Img.end());
        images.push_back(rec.Osc);
        for (int i : m_board.findElements(rec.Box, ElementKind::OscLine))
            images.push_back(i);
        for (int i : images)
            if (DashImageWidget *img = m_dashboard.image(i)) {
                img->setMouseTracking(true);
                img->installEventFilter(this);
            }
        // The diagram watches its touches for the two-finger tap; left unaccepted, they still
        // reach it as the mouse.
        if (DashImageWidget *diagram = m_dashboard.image(rec.Osc)) {
            diagram->setAttribute(Qt::WA_AcceptTouchEvents);
            diagram->grabGesture(m_twoFingerTap);
        }
        drawObject(rec.Box);
    }
    m_scopes.boardRebuilt();
}

void ScopeWidget::retext()
{
    m_measure = std::make_unique<QtTextMeasure>(m_sts.FNT_Family, m_sts.FNT_Style);
    m_scopes.setMeasure(m_measure.get());
    // Made again by the next sync, in the new font and colour.
    removeLabels();
    // Fitting the fonts cleared every picture: the ruled backgrounds here, the scales and
    // diagrams with the captions.
    for (int o = 0; o < m_scopes.count(); ++o)
        for (int i : m_board.findElements(m_scopes.scope(o)->Box, ElementKind::OscLine))
            drawRuled(i);
    m_scopes.retext();
}

void ScopeWidget::drawObject(int object)
{
    const DashObject *o = m_board.object(object);
    if (!o || o->kind != ObjectKind::Oscilloscope)
        return;
    for (int i : m_board.findElements(object, ElementKind::OscLine))
        drawRuled(i);
    const int scope = readAttributeInt(o->attributes, 6);
    if (const OSC_Record *rec = m_scopes.scope(scope)) {
        for (size_t p = 0; p < rec->Img.size(); ++p)
            drawScale(scope, p);
        drawDiagram(scope);
    }
}

void ScopeWidget::drawRuled(int i)
{
    if (DashImageWidget *img = m_dashboard.image(i))
        if (const QImage ruled = ruledImage(i, 1); !ruled.isNull())
            img->setBitmap(ruled);
}

void ScopeWidget::drawScale(int scope, size_t position)
{
    const OSC_Record *rec = m_scopes.scope(scope);
    if (!rec || position >= rec->Img.size())
        return;
    if (DashImageWidget *img = m_dashboard.image(rec->Img[position]))
        if (const QImage scale = scaleImage(scope, position, 1); !scale.isNull())
            img->setBitmap(scale);
}

void ScopeWidget::drawDiagram(int scope)
{
    const OSC_Record *rec = m_scopes.scope(scope);
    if (DashImageWidget *img = rec ? m_dashboard.image(rec->Osc) : nullptr)
        img->setBitmap(diagramImage(scope, 1));
}

QImage ScopeWidget::ruledImage(int i, int pixelRatio) const
{
    const DashImageWidget *img = m_dashboard.image(i);
    if (!img || size_t(i) >= m_board.images.size() || !m_board.images[size_t(i)])
        return QImage();
    return QtTraceDrawing::ruledBackground(img->size(), m_board.images[size_t(i)]->colour(), false, 0, pixelRatio);
}

QImage ScopeWidget::scaleImage(int scope, size_t position, int pixelRatio) const
{
    const OSC_Record *rec = m_scopes.scope(scope);
    if (!rec || position >= rec->Img.size() || position >= rec->Num.size())
        return QImage();
    const DashImageWidget *img = m_dashboard.image(rec->Img[position]);
    if (!img)
        return QImage();
    const int group = rec->Num[position];
    const uint32_t colour = validScaleGroup(group) ? m_colours.scale[size_t(group)] : 0;
    return QtTraceDrawing::scale(img->size(), group, rec->range(group), colour, *m_measure, m_sts.FNT_Size,
                                 pixelRatio);
}

QImage ScopeWidget::diagramImage(int scope, int pixelRatio) const
{
    const OSC_Record *rec = m_scopes.scope(scope);
    const DashImageWidget *img = rec ? m_dashboard.image(rec->Osc) : nullptr;
    if (!img)
        return QImage();
    QtTraceDrawing::DiagramLook look;
    look.meter = m_sts.OSC_Meter;
    look.grid = m_sts.OSC_Grid;
    look.yardstick = rec->ui.startDown && rec->ui.loadDown;
    return QtTraceDrawing::diagram(img->size(), *rec, m_scopes.formatOf(scope), look, m_colours, pixelRatio);
}

QImage ScopeWidget::drawnImage(int scope, int i, int pixelRatio) const
{
    const OSC_Record *rec = m_scopes.scope(scope);
    if (!rec || i < 0 || size_t(i) >= m_board.images.size() || !m_board.images[size_t(i)])
        return QImage();
    if (i == rec->Osc)
        return diagramImage(scope, pixelRatio);
    for (size_t p = 0; p < rec->Img.size(); ++p)
        if (rec->Img[p] == i)
            return scaleImage(scope, p, pixelRatio);
    if (m_board.images[size_t(i)]->kind == ElementKind::OscLine)
        return ruledImage(i, pixelRatio);
    return QImage();
}

QPoint ScopeWidget::timeLabelPos(const OSC_Record &rec, const QWidget *diagram, QSize label) const
{
    int top = Oscilloscopes::TimeLabelTop;
    // A track bar shown over the top of the diagram would hide the label: it goes below.
    const QSlider *track = m_dashboard.track(rec.Track);
    if (track && track->isVisibleTo(diagram->parentWidget()) && track->parentWidget() == diagram->parentWidget()) {
        const QRect bar = track->geometry().translated(-diagram->pos());
        if (bar.intersects(QRect(diagram->width() - label.width(), top, label.width(), label.height())))
            top = bar.bottom() + 1;
    }
    return QPoint(diagram->width() - label.width(), top);
}

void ScopeWidget::sync()
{
    for (int o = 0; o < m_scopes.count(); ++o)
        syncScope(o);

    const Oscilloscopes::TimeLabel &time = m_scopes.timeLabel();
    const OSC_Record *timeScope = m_scopes.scope(time.scope);
    QWidget *timeParent = timeScope ? m_dashboard.image(timeScope->Osc) : nullptr;
    if (QLabel *l = showLabel(m_time, timeParent, timeParent ? time.text : QString()))
        l->move(timeLabelPos(*timeScope, timeParent, l->size()));

    const Oscilloscopes::Popup &popup = m_scopes.popup();
    const OSC_Record *popupScope = m_scopes.scope(popup.scope);
    QWidget *popupParent = popupScope ? m_dashboard.image(popupScope->Osc) : nullptr;
    if (QLabel *l = showLabel(m_popup, popupParent, popupParent ? popup.text : QString())) {
        l->setWordWrap(true);
        l->setGeometry(popup.rect.toRect());
    }
}

void ScopeWidget::syncScope(int o)
{
    OSC_Record &rec = *m_scopes.scope(o);
    ScopeControls &ui = rec.ui;
    if (QToolButton *start = m_dashboard.button(rec.Start)) {
        setButton(start, true, ui.startDown, ui.startEnabled);
        if (!ui.startCaption.isEmpty())
            m_dashboard.setButtonCaption(rec.Start, m_scopes.startCaptionText(rec));
    }
    // The load button stays pressed only while it shows a file.
    setButton(m_dashboard.button(rec.Load), ui.loadDown, ui.loadDown, ui.loadEnabled);
    if (QSlider *track = m_dashboard.track(rec.Track)) {
        const QSignalBlocker block(track);
        track->setRange(0, ui.trackMax);
        track->setValue(ui.trackPos);
        track->setVisible(ui.trackVisible);
        if (ui.trackVisible)
            track->raise();
    }
    for (size_t p = 0; p < ui.scaleCaptions.size() && p < rec.Btn.size(); ++p)
        m_dashboard.setButtonCaption(rec.Btn[p], ui.scaleCaptions[p]);
    for (size_t p = 0; p < ui.scaleDirty.size(); ++p) {
        if (!ui.scaleDirty[p])
            continue;
        ui.scaleDirty[p] = false;
        drawScale(o, p);
    }
    if (ui.diagramDirty) {
        ui.diagramDirty = false;
        drawDiagram(o);
    }
    if (size_t(o) < m_yardsticks.size()) {
        QWidget *diagram = m_dashboard.image(rec.Osc);
        const bool shown = diagram && ui.startDown && ui.loadDown && !rec.Line.isEmpty();
        if (QLabel *l = showLabel(m_yardsticks[size_t(o)], diagram, shown ? rec.Line : QString()))
            l->move(diagram->width() - l->width(), diagram->height() - l->height());
    }
}

void ScopeWidget::styleLabel(QLabel &label) const
{
    // Names and values from a file: never markup. The pointer keeps working the diagram.
    label.setTextFormat(Qt::PlainText);
    label.setAttribute(Qt::WA_TransparentForMouseEvents);
    label.setFont(m_measure->font(m_sts.FNT_Size));
    label.setAutoFillBackground(false);
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(m_sts.FNT_Color));
    label.setPalette(pal);
}

QLabel *ScopeWidget::showLabel(QPointer<QLabel> &label, QWidget *parent, const QString &text)
{
    if (text.isEmpty() || !parent) {
        delete label;
        label = nullptr;
        return nullptr;
    }
    if (label && label->parentWidget() != parent) {
        delete label;
        label = nullptr;
    }
    if (!label) {
        label = new QLabel(parent);
        styleLabel(*label);
        label->show();
    }
    if (label->text() != text) {
        label->setText(text);
        label->adjustSize();
    }
    label->raise();
    return label;
}

bool ScopeWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *img = dynamic_cast<DashImageWidget *>(watched);
    const int index = img ? indexFromName(img->objectName()) : -1;
    if (index < 0 || m_scopes.scopeOfElement(DashList::Images, index) < 0)
        return QObject::eventFilter(watched, event);
    const bool diagram = size_t(index) < m_board.images.size() && m_board.images[size_t(index)] &&
                         m_board.images[size_t(index)]->kind == ElementKind::OscDiagram;
    const int scope = m_scopes.scopeOfElement(DashList::Images, index);
    const OSC_Record *rec = m_scopes.scope(scope);
    // The menu of a shown file's diagram; in the editor a press belongs to the editor alone.
    const bool menu = diagram && rec && rec->showsFile() && !(m_scopes.editorActive && m_scopes.editorActive());
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (!menu)
            break;
        showMenu(scope, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::TouchBegin:
        // Left unaccepted (the diagram's own handling), so that Qt makes the mouse of it.
        m_touchBeganMs = m_scopes.timers().nowMs();
        if (diagram)
            m_scopes.touchBegan(scope);
        break;
    case QEvent::Gesture: {
        auto *ge = static_cast<QGestureEvent *>(event);
        QGesture *tap = ge->gesture(m_twoFingerTap);
        if (!tap)
            break;
        ge->accept(tap);
        // A tap is quick, measured in the oscilloscopes' time (virtual in tests).
        if (tap->state() != Qt::GestureFinished || !menu ||
            m_scopes.timers().nowMs() - m_touchBeganMs > TwoFingerTapMs)
            return true;
        // The tap is the menu, as a right click is, and no press: what the mouse Qt made of its
        // first finger did (a yardstick line, the cursor, a dragged window) is undone.
        m_scopes.undoTouch(scope);
        // Opened after the touch is done: Qt still makes a mouse release of a lifted finger, which
        // must not fall on the open menu.
        QMetaObject::invokeMethod(
            this,
            [this, scope, at = tap->hotSpot().toPoint()] {
                const OSC_Record *shown = m_scopes.scope(scope);
                if (shown && shown->showsFile() && !(m_scopes.editorActive && m_scopes.editorActive()))
                    showMenu(scope, at);
            },
            Qt::QueuedConnection);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: { // a quick second press or tap is a press all the same
        auto *me = static_cast<QMouseEvent *>(event);
        // A right click opens the menu, and is no press for the page or the yardstick.
        if (me->button() == Qt::RightButton && menu)
            return true;
        if (me->button() == Qt::LeftButton) {
            img->setCursor(Qt::PointingHandCursor);
            m_scopes.pointerPress(index, me->position());
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!(me->buttons() & Qt::LeftButton))
            img->setCursor(diagram ? Qt::ArrowCursor : Qt::SizeVerCursor);
        m_scopes.pointerMove(index, me->position());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton && menu)
            return true;
        img->setCursor(Qt::ArrowCursor);
        m_scopes.pointerRelease(index);
        break;
    case QEvent::Leave:
        img->setCursor(Qt::ArrowCursor);
        m_scopes.pointerLeave(index);
        break;
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        m_scopes.wheel(index, we->angleDelta().y());
        // Always handled: the page under the oscilloscope does not scroll.
        return true;
    }
    default:
        break;
    }
    // The dashboard sees the mouse too (the editor, the page gestures).
    return QObject::eventFilter(watched, event);
}

QMenu *ScopeWidget::contextMenu() const { return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr; }

void ScopeWidget::showMenu(int scope, const QPoint &globalPos)
{
    delete m_menu;
    const auto text = [this](const char *key) {
        return m_language ? m_language->text(QLatin1String(key)) : QString::fromLatin1(key);
    };
    m_menu = new QMenu(m_dashboard.objectPanel(m_scopes.scope(scope)->Box));
    m_menu->setObjectName(QStringLiteral("ScopeMenu"));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // The program's font, at the size of the desktop's menus.
    m_menu->setFont(QtTextMeasure::makeFont(m_sts.FNT_Family, m_sts.FNT_Style,
                                            std::max(QFontInfo(m_menu->font()).pointSize(), 10)));
    m_menu->addAction(text("OSC_Statistics"), this, [this, scope] {
        if (openStatistics)
            openStatistics(scope);
    });
    m_menu->addAction(text("OSC_Save_Picture"), this, [this, scope] {
        if (savePicture)
            savePicture(scope, 1);
    });
    m_menu->addAction(text("OSC_Save_Picture_Large"), this, [this, scope] {
        if (savePicture)
            savePicture(scope, 2);
    });
    m_menu->popup(globalPos);
}

QImage ScopeWidget::picture(int scope, int factor) const
{
    const OSC_Record *rec = m_scopes.scope(scope);
    QWidget *panel = rec ? m_dashboard.objectPanel(rec->Box) : nullptr;
    if (!panel || factor < 1)
        return QImage();
    // The shown traces' names in their colours, in lines as wide as the object.
    const QFont font = m_measure->font(m_sts.FNT_Size);
    const QFontMetricsF metrics(font);
    const double line = metrics.height() * 1.4;
    const QSize shown = panel->size();
    struct Name {
        QString text;
        QColor colour;
        QPointF at;
    };
    std::vector<Name> names;
    const TraceFormat &f = rec->showsFile() ? rec->file : TraceFormat::standard();
    QPointF at(4, shown.height());
    for (int c = 1; c <= f.channels && c < int(m_colours.trace.size()); ++c) {
        if (!channelShown(*rec, f, c))
            continue;
        const QString text = m_language ? shortName(f.parameterOf(c), *m_language) : QString::number(c);
        const double w = metrics.horizontalAdvance(text);
        if (at.x() > 4 && at.x() + w > shown.width()) {
            at = QPointF(4, at.y() + line);
        }
        names.push_back({text, QColor::fromRgba(m_colours.trace[size_t(c)] | 0xFF000000u), at});
        at.rx() += w + line;
    }
    const double height = shown.height() + (names.empty() ? 0 : at.y() - shown.height() + line);
    QImage img(shown.width() * factor, int(std::ceil(height * factor)), QImage::Format_ARGB32_Premultiplied);
    img.fill(panel->palette().color(panel->backgroundRole()));
    img.setDevicePixelRatio(factor);
    QPainter p(&img);
    // The object's own ground and frame, then its controls in their order on screen: the
    // oscilloscope's pictures (ruled background, scales, diagram) drawn anew at the picture's size,
    // the others (buttons, track bar) as they draw themselves.
    panel->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (QObject *child : panel->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || !w->isVisibleTo(panel))
            continue;
        auto *image = dynamic_cast<DashImageWidget *>(w);
        const int index = image ? indexFromName(image->objectName()) : -1;
        const QImage drawn = image ? drawnImage(scope, index, factor) : QImage();
        if (drawn.isNull()) {
            w->render(&p, w->pos(), QRegion(), QWidget::DrawChildren);
            continue;
        }
        p.drawImage(QRectF(w->geometry()), drawn);
        // Its labels: the hover readout and the yardstick as shown; the time label, which goes
        // a second after the user lets go of the diagram, always.
        for (QObject *c : w->children()) {
            auto *label = qobject_cast<QLabel *>(c);
            if (label && label != m_time && label->isVisibleTo(w))
                label->render(&p, w->pos() + label->pos(), QRegion(), QWidget::DrawChildren);
        }
        if (index == rec->Osc && rec->showsFile() && !rec->ui.windowEnd.isEmpty()) {
            QLabel time(w); // never shown: drawn into the picture only
            styleLabel(time);
            time.setText(rec->ui.windowEnd);
            time.adjustSize();
            time.render(&p, w->pos() + timeLabelPos(*rec, w, time.size()), QRegion(), QWidget::DrawChildren);
        }
    }
    p.setFont(font);
    for (const Name &n : names) {
        p.setPen(n.colour);
        p.drawText(QRectF(n.at, QSizeF(metrics.horizontalAdvance(n.text) + 1, line)), Qt::AlignVCenter | Qt::AlignLeft,
                   n.text);
    }
    p.end();
    return img;
}

} // namespace qn
