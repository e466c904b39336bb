/*
 * Mirrors an open ObjectEditor model on screen and feeds pointer gestures back into it. sync()
 * rebuilds the add buttons when the object kind changes and recreates the grip frames and preview
 * widgets only when the list of frame kinds differs from m_kinds; otherwise it just repositions
 * them. Frame 0's rect is in frame-area coordinates, while element rects are relative to frame 0,
 * so frames are translated by frame 0's top-left for display and back again when resized. The
 * preview panel sits at frame 0's rect inside the preview area, so element rects serve directly as
 * preview coordinates there.
 */
#include "dashboard/ObjectEditorWidget.h"

#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashboardWidget.h"
#include "dashboard/ObjectEditor.h"
#include "dashboard/edit/GripFrameWidget.h"
#include "records/LiveValues.h"
#include "scope/QtTraceDrawing.h"
#include "ui/ColourText.h"
#include "ui/FittedTextWidget.h"
#include "ui/Language.h"
#include "ui/QtElementPainter.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qn {

namespace {

// The colour of a frame that is not selected.
const QColor NormalFrameColour(0x4d, 0xa6, 0xff);
// The add buttons are form controls: the program font, never larger than this.
constexpr int ButtonFontCap = 11;

// Rounds each coordinate to the nearest pixel and keeps width and height at least 1, so a
// vanishing frame still gets a widget; for example 10.5,3.4 sized 0.3 by 20.6 becomes 11,3 sized 1
// by 21.
QRect pixels(const QRectF &r)
{
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), std::max(1, int(std::lround(r.width()))),
                 std::max(1, int(std::lround(r.height()))));
}

} // namespace

// Lays out the add-button column on the left, then the preview area over the frame area with equal
// stretch, so both areas get the same size and share one coordinate system.
ObjectEditorWidget::ObjectEditorWidget(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("Panel_ObjectEditor"));
    m_measure = std::make_unique<QtTextMeasure>(m_deps.sts.FNT_Family, m_deps.sts.FNT_Style);
    m_accent = styleAccentColour(m_deps.sts.Style);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    m_buttonBox = new QScrollArea(this);
    m_buttonBox->setObjectName(QStringLiteral("ScrollBox_Kinds"));
    m_buttonBox->setWidgetResizable(true);
    m_buttonBox->setFrameShape(QFrame::NoFrame);
    m_buttonBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_buttonList = new QWidget(m_buttonBox);
    m_buttonLayout = new QVBoxLayout(m_buttonList);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(2);
    m_buttonBox->setWidget(m_buttonList);
    row->addWidget(m_buttonBox);

    auto *areas = new QVBoxLayout;
    areas->setSpacing(4);
    m_previewArea = new QFrame(this);
    m_previewArea->setObjectName(QStringLiteral("Panel_Preview"));
    m_previewArea->setFrameShape(QFrame::StyledPanel);
    m_frameArea = new QFrame(this);
    m_frameArea->setObjectName(QStringLiteral("Panel_Frames"));
    m_frameArea->setFrameShape(QFrame::StyledPanel);
    areas->addWidget(m_previewArea, 1);
    areas->addWidget(m_frameArea, 1);
    row->addLayout(areas, 1);

    // The object's outline just outside its box, so that no element's preview is drawn over.
    m_previewOutline = new QFrame(m_previewArea);
    m_previewOutline->setObjectName(QStringLiteral("Preview_Outline"));
    m_previewOutline->setFrameShape(QFrame::Box);
    // Named as the dashboard's object panels are, so that every style gives it their instrument
    // ground: the elements' colours read here as they will on the dashboard.
    m_previewPanel = new QFrame(m_previewArea);
    m_previewPanel->setObjectName(QStringLiteral("BoxP_Preview"));
    m_previewPanel->setContentsMargins(4, 4, 4, 4);
}

ObjectEditorWidget::~ObjectEditorWidget()
{
    freeFrames();
}

// Activating the layout first applies any pending geometry, so the size is current even before the
// widget has been shown or laid out.
QSizeF ObjectEditorWidget::areaSize() const
{
    if (layout())
        layout()->activate();
    return QSizeF(m_frameArea->size());
}

GripFrameWidget *ObjectEditorWidget::frame(int i) const
{
    return i >= 0 && size_t(i) < m_frames.size() ? m_frames[size_t(i)] : nullptr;
}

QWidget *ObjectEditorWidget::preview(int element) const
{
    return element >= 1 && size_t(element) < m_previews.size() ? m_previews[size_t(element)].widget : nullptr;
}

QToolButton *ObjectEditorWidget::addButton(int kind) const
{
    for (QToolButton *b : m_addButtons)
        if (b->property("elementKind").toInt() == kind)
            return b;
    return nullptr;
}

// Rebuilds only when the edited object's kind changes; m_buttonsFor starts at -1, so the first
// call always builds. Each button's enabled state is read from the model when the button is built.
void ObjectEditorWidget::buildButtons()
{
    const int kind = m_deps.objects.objectKind();
    if (kind == m_buttonsFor)
        return;
    m_buttonsFor = kind;
    for (QToolButton *b : m_addButtons)
        delete b;
    m_addButtons.clear();
    // The button font is the program font at its configured size, capped at ButtonFontCap points.
    const QFont font = m_measure->font(std::min(m_deps.sts.FNT_Size, ButtonFontCap));
    int widest = 0;
    Language::Session texts(m_deps.language);
    for (int k : m_deps.objects.addableKinds()) {
        auto *b = new QToolButton(m_buttonList);
        b->setObjectName(QStringLiteral("Button_Kind_") + QString::number(k));
        b->setProperty("elementKind", k);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFont(font);
        b->setText(m_deps.language.text(elementKindKey(k)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setEnabled(m_deps.objects.kindEnabled(k));
        // A click only changes the model; the frames and previews follow from the next sync.
        connect(b, &QToolButton::clicked, this, [this, k] { m_deps.objects.addElement(k); });
        m_buttonLayout->addWidget(b);
        m_addButtons.push_back(b);
        widest = std::max(widest, b->sizeHint().width());
    }
    m_buttonLayout->addStretch(1);
    // The column is as wide as its longest caption: no caption is cut.
    m_buttonBox->setFixedWidth(widest + m_buttonBox->verticalScrollBar()->sizeHint().width() + 4);
}

// Clearing m_kinds makes the next sync see a different kind list and rebuild. Frames are deleted
// from last to first.
void ObjectEditorWidget::freeFrames()
{
    for (GuideLineWidget *g : m_guides)
        delete g;
    m_guides.clear();
    for (size_t i = m_frames.size(); i-- > 0;)
        delete m_frames[i];
    m_frames.clear();
    m_kinds.clear();
    for (Preview &p : m_previews)
        delete p.widget;
    m_previews.clear();
}

void ObjectEditorWidget::rebuildFrames()
{
    freeFrames();
    const auto &frames = m_deps.objects.frames();
    // Previews are indexed by frame number; slot 0 stays empty because frame 0 has no preview.
    m_previews.resize(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        // Each callback captures its own index and checks it against the model's frames, since the
        // model can lose frames before the widgets are rebuilt.
        const int index = int(i);
        auto *f = new GripFrameWidget(m_frameArea, GripFrameWidget::Body::Drag, ObjectEditor::GripSize);
        f->setObjectName(QStringLiteral("Frame_") + QString::number(i));
        f->setMinimumFrameSize(ObjectEditor::MinFrameSize);
        // From press to release a drag is one step to take back, however many moves it makes.
        f->pressed = [this, index](QPointF pos) {
            m_press = pos;
            m_deps.objects.beginGesture();
            m_deps.objects.select(index);
        };
        f->released = [this] { m_deps.objects.endGesture(); };
        // A grip press only opens the gesture; the frame is selected by the resizing callback
        // below.
        f->gripPressed = [this] { m_deps.objects.beginGesture(); };
        f->resizeEnded = [this] { m_deps.objects.endGesture(); };
        f->dragged = [this, index](QPointF pos) {
            const auto &fr = m_deps.objects.frames();
            if (size_t(index) >= fr.size())
                return;
            m_deps.objects.moveFrame(index, fr[size_t(index)].rect.topLeft() + (pos - m_press));
        };
        f->resizing = [this, index](const QRectF &rect) {
            const auto &fr = m_deps.objects.frames();
            if (size_t(index) >= fr.size())
                return;
            m_deps.objects.select(index);
            // Frame 0 is resized in frame-area coordinates; an element's grip rect is made
            // relative to frame 0. For example, with frame 0 at 100,50, a grip rect of 130,70
            // sized 40 by 20 becomes 30,20 sized 40 by 20.
            m_deps.objects.resizeFrame(index, index == 0 ? rect : rect.translated(-fr.front().rect.topLeft()));
        };
        m_frames.push_back(f);
        m_kinds.push_back(frames[i].kind);
        if (i == 0)
            continue;
        Preview &p = m_previews[i];
        p.kind = frames[i].kind;
        // A kind with no preview class leaves the widget null, so refreshPreview and preview()
        // skip it.
        switch (previewClass(p.kind)) {
        case PreviewClass::Text: {
            auto *t = new FittedTextWidget(m_previewPanel);
            t->setWordWrap(p.kind == ElementKind::LongName);
            t->setSidePadding(2);
            p.widget = t;
            break;
        }
        case PreviewClass::Button:
            p.widget = new DashButtonWidget(m_previewPanel);
            break;
        case PreviewClass::ProgressBar: {
            // The bar shows a fixed half-full sample, since the editor has no value to show.
            auto *bar = new QProgressBar(m_previewPanel);
            bar->setTextVisible(false);
            bar->setOrientation(p.kind == ElementKind::BarVertical ? Qt::Vertical : Qt::Horizontal);
            bar->setRange(0, 100);
            bar->setValue(50);
            p.widget = bar;
            break;
        }
        case PreviewClass::TrackBar:
            p.widget = new QSlider(Qt::Horizontal, m_previewPanel);
            break;
        case PreviewClass::Image:
            p.widget = new DashImageWidget(m_previewPanel);
            break;
        case PreviewClass::None:
            break;
        }
        if (p.widget) {
            // Previews never take the pointer; all editing goes through the frames below.
            p.widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            p.widget->setObjectName(QStringLiteral("Preview_") + QString::number(i));
            p.widget->show();
        }
    }
    // Elements above the object's frame, later ones above earlier ones.
    for (GripFrameWidget *f : m_frames)
        f->raise();
}

// The geometry is always updated. Font fitting and picture painting are redone only when forced,
// or when the rounded size or the colour attribute has changed since the last refresh.
void ObjectEditorWidget::refreshPreview(size_t i, bool force)
{
    Preview &p = m_previews[i];
    const ObjectEditor::Frame &f = m_deps.objects.frames()[i];
    if (!p.widget)
        return;
    const QRect r = pixels(f.rect);
    // Attribute 1 is read as a signed int and reinterpreted as a 32-bit ARGB colour.
    const uint32_t colour = uint32_t(int32_t(readAttributeInt(f.attributes, 1)));
    p.widget->setGeometry(r);
    if (!force && p.size == r.size() && p.colour == colour)
        return;
    p.size = r.size();
    p.colour = colour;
    const int objectKind = m_deps.objects.objectKind();
    const int start = m_deps.sts.FNT_Size;
    switch (previewClass(p.kind)) {
    case PreviewClass::Text: {
        auto *t = static_cast<FittedTextWidget *>(p.widget);
        t->setText(previewText(p.kind, objectKind, m_deps.language, m_deps.language.ready()));
        t->setColour(QColor::fromRgba(colour));
        const QSizeF box = t->textBox().size();
        // The font grows from the program size only as far as the text fits the widget's text box,
        // with wrapping as set for long names.
        t->setFont(m_measure->font(textFit(t->text(), box.width(), box.height(), start, *m_measure, t->wordWrap())));
        break;
    }
    case PreviewClass::Button: {
        auto *b = static_cast<DashButtonWidget *>(p.widget);
        b->setText(previewCaption(p.kind, m_deps.language));
        b->setCaptionColour(QColor::fromRgba(colour));
        b->setFont(m_measure->font(captionFit(b->text(), r.width(), r.height(), start, *m_measure)));
        break;
    }
    case PreviewClass::Image: {
        auto *img = static_cast<DashImageWidget *>(p.widget);
        QImage picture;
        // An oscilloscope line shows only the ruled trace background in its colour. Other image
        // kinds are painted as the dashboard would paint them, with editorOpen set.
        if (p.kind == ElementKind::OscLine) {
            picture = QtTraceDrawing::ruledBackground(r.size(), colour, true, m_accent);
        } else {
            RefreshInputs in;
            in.live = &m_deps.live;
            in.sts = &m_deps.sts;
            in.colours = &m_deps.colours;
            in.texts = &m_deps.language.ready();
            in.accent = m_accent;
            in.editorOpen = true;
            picture = QtElementPainter::paint(
                previewImage(f.kind, f.rect, f.attributes, objectKind, in, m_deps.picturePath));
        }
        // A null picture clears the old bitmap, so a stale image is not left in place.
        if (picture.isNull())
            img->clearBitmap();
        else
            img->setBitmap(std::move(picture));
        break;
    }
    default:
        break;
    }
}

void ObjectEditorWidget::placeGuides()
{
    const ObjectEditor &oe = m_deps.objects;
    const int s = oe.selected();
    // Guides appear only when the guide setting is on and an element, not frame 0, is selected;
    // otherwise they are deleted.
    const bool show = m_deps.sts.GEN_Guide && s > 0 && size_t(s) < oe.frames().size();
    if (!show) {
        for (GuideLineWidget *g : m_guides)
            delete g;
        m_guides.clear();
        return;
    }
    // The four guide lines are created once and then reused by each later placement.
    while (m_guides.size() < 4) {
        auto *g = new GuideLineWidget(m_frameArea);
        g->setColour(QColor::fromRgba(m_deps.sts.FNT_Color));
        m_guides.push_back(g);
    }
    // Around the selected element, across the edited object's box.
    const QRectF box = oe.frames().front().rect;
    // The selected element is moved into frame-area coordinates. Its left and right edges become
    // vertical lines spanning frame 0's height, and its top and bottom edges become horizontal
    // lines spanning frame 0's width.
    const QRectF e = oe.frames()[size_t(s)].rect.translated(box.topLeft());
    m_guides[0]->place(QRectF(e.left(), box.top(), 1, box.height()));
    m_guides[1]->place(QRectF(e.right(), box.top(), 1, box.height()));
    m_guides[2]->place(QRectF(box.left(), e.top(), box.width(), 1));
    m_guides[3]->place(QRectF(box.left(), e.bottom(), box.width(), 1));
    for (GuideLineWidget *g : m_guides)
        g->raise();
}

void ObjectEditorWidget::placeFrames()
{
    const ObjectEditor &oe = m_deps.objects;
    const auto &frames = oe.frames();
    if (frames.empty())
        return;
    const QRectF f0 = frames.front().rect;
    // The outline is one pixel larger on every side, so it frames the panel without covering any
    // element preview.
    m_previewPanel->setGeometry(pixels(f0));
    m_previewOutline->setGeometry(pixels(f0).adjusted(-1, -1, 1, 1));
    for (size_t i = 0; i < frames.size(); ++i) {
        m_frames[i]->setFrameRect(i == 0 ? f0 : frames[i].rect.translated(f0.topLeft()));
        // Only the selected frame is drawn in SelectedColour; every other frame uses
        // NormalFrameColour.
        m_frames[i]->setColour(int(i) == oe.selected() ? QColor::fromRgba(ObjectEditor::SelectedColour)
                                                       : NormalFrameColour);
        if (i > 0)
            refreshPreview(i, false);
    }
    placeGuides();
}

// When the editor is closed, every frame, preview and guide is freed. Otherwise the kind list
// decides what happens: adding, deleting or clearing elements changes it and triggers a rebuild,
// while moves, resizes and colour changes only reposition the existing widgets.
void ObjectEditorWidget::sync()
{
    const ObjectEditor &oe = m_deps.objects;
    if (!oe.isOpen()) {
        freeFrames();
        return;
    }
    buildButtons();
    std::vector<int> kinds;
    for (const auto &f : oe.frames())
        kinds.push_back(f.kind);
    const bool rebuild = kinds != m_kinds;
    if (rebuild)
        rebuildFrames();
    placeFrames();
    // After a rebuild, every new preview is redrawn in full without the size and colour check.
    if (rebuild)
        for (size_t i = 1; i < m_previews.size(); ++i)
            refreshPreview(i, true);
}

void ObjectEditorWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout is activated so the frame area already has its new size when the model re-centres
    // frame 0 in it.
    if (m_deps.objects.isOpen() && layout()) {
        layout()->activate();
        m_deps.objects.setArea(QSizeF(m_frameArea->size()));
    }
}

} // namespace qn
