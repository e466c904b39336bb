/*
 * Implements the dashboard model's rules. Element kinds are mapped to control classes and lists,
 * control names are built and read back, and " n: value" attribute strings and "[kind:index]"
 * content lists are parsed and written. Objects and elements live in vectors of optional slots.
 * Deleting only empties a slot, so the indexes in names, attributes and content lists of the
 * remaining controls keep pointing at the same slots. addObject and addElement write the page or
 * owning object and both layout sets' geometry into attributes, and register oscilloscope parts in
 * scopes, which scopeOf later finds by Box.
 */
#include "records/DashboardModel.h"

#include <QLocale>
#include <algorithm>

namespace qn {

ControlClass controlClassOf(int k)
{
    using namespace ElementKind;
    if (k < 0 || k > 255)
        return ControlClass::None;
    switch (k) {
    case LongName: case ShortName: case Current: case Minimum: case Maximum:
    case FuelLabel: case FuelShares: case FuelAmounts:
        return ControlClass::Text;
    case Averaging: case FuelAveraging: case OscButton: case OscExpand: case OscSqueeze:
    case OscStart: case OscLoad: case OscShow:
        return ControlClass::Button;
    case BarHorizontal: case BarVertical:
        return ControlClass::ProgressBar;
    case OscTrack:
        return ControlClass::TrackBar;
    case FuelTimer:
        return ControlClass::Timer;
    case Picture: case FixHorizontal: case FixVertical: case Trend: case OptimalMode:
    case FuelSplit: case OscDiagram: case OscLine: case OscScale:
        return ControlClass::Image;
    default:
        return ControlClass::None;
    }
}

DashList listOf(ControlClass cls)
{
    switch (cls) {
    case ControlClass::Text: return DashList::Texts;
    case ControlClass::Button: return DashList::Buttons;
    case ControlClass::ProgressBar: return DashList::Bars;
    case ControlClass::TrackBar: return DashList::Tracks;
    case ControlClass::Timer: return DashList::Timers;
    case ControlClass::Image: return DashList::Images;
    case ControlClass::None: break;
    }
    // None falls through to Objects, and elements(Objects) hands back an empty scratch list.
    return DashList::Objects;
}

QString listPrefix(DashList list)
{
    switch (list) {
    case DashList::Objects: return QStringLiteral("BoxP_");
    case DashList::Texts: return QStringLiteral("Name_");
    case DashList::Bars: return QStringLiteral("BarP_");
    case DashList::Images: return QStringLiteral("Imag_");
    case DashList::Timers: return QStringLiteral("Timr_");
    case DashList::Buttons: return QStringLiteral("Butt_");
    case DashList::Tracks: return QStringLiteral("BarT_");
    }
    // Reached only for a value outside the seven enumerators; it gives an empty prefix.
    return {};
}

QString controlName(DashList list, int index)
{
    return listPrefix(list) + QString::number(index);
}

// Every prefix has five characters, so the index starts at position 5 and the prefix itself is not
// checked. "Butt_12" gives 12, while "Butt_" and "Butt_x" give -1.
int indexFromName(const QString &name)
{
    if (name.size() <= 5)
        return -1;
    bool ok = false;
    const int v = name.mid(5).toInt(&ok);
    return ok ? v : -1;
}

// For example, a stored page of 7 or -1 shows on page 2, and a stored 5 shows on page 5.
int shownPage(int storedPage)
{
    return storedPage >= 0 && storedPage < PageCount ? storedPage : 2;
}

namespace {

// The leading blank keeps attribute 1 from matching inside attribute 11, because " 1: " is no
// substring of " 11: ".
QString attributeKey(int number)
{
    return QLatin1Char(' ') + QString::number(number) + QStringLiteral(": ");
}

} // namespace

// Only the first " n: " counts, and its value runs to the next blank. With "," or "." the value is
// read as a double after "," becomes ".", so " 5: 2,5" gives 2.5; otherwise it must be an integer.
// A missing or unreadable value gives -1, the same as a stored -1.
double readAttribute(const QString &attributes, int number)
{
    const QString key = attributeKey(number);
    const qsizetype at = attributes.indexOf(key);
    if (at < 0)
        return -1;
    const qsizetype start = at + key.size();
    // When no blank follows, end is -1 and mid takes the rest of the string.
    const qsizetype end = attributes.indexOf(QLatin1Char(' '), start);
    QString value = attributes.mid(start, end < 0 ? -1 : end - start);
    bool ok = false;
    if (value.contains(QLatin1Char('.')) || value.contains(QLatin1Char(','))) {
        value.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = value.toDouble(&ok);
        return ok ? d : -1;
    }
    const int i = value.toInt(&ok);
    return ok ? double(i) : -1;
}

int readAttributeInt(const QString &attributes, int number)
{
    const double d = readAttribute(attributes, number);
    // The negated test also fails for NaN. Values outside int range give -1, and int() truncates
    // fractions toward zero, so 2.7 gives 2.
    if (!(d > -2147483648.0 && d < 2147483648.0))
        return -1;
    return int(d);
}

namespace {

// Replaces the value of the first " n: " pair in place, or appends the pair when n is absent.
// Writing 7 as attribute 1 into " 0: 3 1: 5 11: 2" finds " 1: ", keeps the tail " 11: 2", and
// gives " 0: 3 1: 7 11: 2".
void writeAttributeText(QString &attributes, int number, const QString &value)
{
    const QString key = attributeKey(number);
    const QString pair = key + value;
    const qsizetype at = attributes.indexOf(key);
    if (at < 0) {
        attributes += pair;
        return;
    }
    const qsizetype end = attributes.indexOf(QLatin1Char(' '), at + key.size());
    const QString tail = end < 0 ? QString() : attributes.mid(end);
    attributes = attributes.left(at) + pair + tail;
}

} // namespace

void writeAttribute(QString &attributes, int number, int value)
{
    writeAttributeText(attributes, number, QString::number(value));
}

void writeFractionalAttribute(QString &attributes, int number, double value)
{
    // Shortest 'f' form, so 2.5 is written as "2.5" and 3.0 as "3", which readAttribute then reads
    // back as an integer.
    writeAttributeText(attributes, number, QString::number(value, 'f', QLocale::FloatingPointShortest));
}

Geometry readGeometry(const QString &attributes, int set)
{
    // Any field that is missing reads as -1, the same as a default Geometry field.
    return {readAttributeInt(attributes, attributeOfSet(set, 0)), readAttributeInt(attributes, attributeOfSet(set, 1)),
            readAttributeInt(attributes, attributeOfSet(set, 2)), readAttributeInt(attributes, attributeOfSet(set, 3))};
}

void writeGeometry(QString &attributes, int set, const Geometry &g)
{
    writeAttribute(attributes, attributeOfSet(set, 0), g.width);
    writeAttribute(attributes, attributeOfSet(set, 1), g.height);
    writeAttribute(attributes, attributeOfSet(set, 2), g.x);
    writeAttribute(attributes, attributeOfSet(set, 3), g.y);
}

// Each pass searches for the next "[", ":" and "]" from pos and requires them in that order.
// "[3:0][7:1]" yields (3,0) and then (7,1). Text between entries is skipped, because the search
// starts anywhere after pos.
std::vector<ContentEntry> parseContentList(const QString &text)
{
    std::vector<ContentEntry> out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        const qsizetype colon = text.indexOf(QLatin1Char(':'), pos);
        const qsizetype close = text.indexOf(QLatin1Char(']'), pos);
        if (open < 0 || colon < 0 || close < 0 || !(open < colon && colon < close))
            break;
        bool okKind = false;
        bool okIndex = false;
        const int kind = text.mid(open + 1, colon - open - 1).toInt(&okKind);
        const int index = text.mid(colon + 1, close - colon - 1).toInt(&okIndex);
        if (!okKind || !okIndex || kind < 0 || kind > 255 || index < 0 || index > 255)
            break;
        out.push_back({uint8_t(kind), uint8_t(index)});
        pos = close + 1;
    }
    return out;
}

// For in-range entries this is the inverse of parseContentList: {3,0},{7,1} gives "[3:0][7:1]".
QString buildContentList(const std::vector<ContentEntry> &entries)
{
    QString out;
    for (const ContentEntry &e : entries)
        appendContentEntry(out, e.kind, e.index);
    return out;
}

void appendContentEntry(QString &text, int kind, int index)
{
    // No range check is made here. A kind or index above 255 is written, but it ends the list when
    // the text is parsed.
    text += QLatin1Char('[') + QString::number(kind) + QLatin1Char(':') + QString::number(index) + QLatin1Char(']');
}

int findKind(const std::vector<ContentEntry> &entries, int kind)
{
    // The result is a position in entries, not a class-list index; entries[i].index gives the
    // latter.
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        if (entries[size_t(i)].kind == kind)
            return i;
    return -1;
}

std::vector<std::optional<DashElement>> &DashboardModel::elements(DashList list)
{
    switch (list) {
    case DashList::Texts: return texts;
    case DashList::Bars: return bars;
    case DashList::Images: return images;
    case DashList::Timers: return timers;
    case DashList::Buttons: return buttons;
    case DashList::Tracks: return tracks;
    case DashList::Objects: break;
    }
    // Objects has no element list here, so a static scratch vector is returned, cleared on each
    // such call.
    static std::vector<std::optional<DashElement>> none;
    none.clear();
    return none;
}

const std::vector<std::optional<DashElement>> &DashboardModel::elements(DashList list) const
{
    return const_cast<DashboardModel *>(this)->elements(list);
}

int DashboardModel::addObject(int kind, int page, const std::array<Geometry, 2> &geometry,
                              const std::optional<ScopePart> &scope)
{
    // The cap counts deleted slots too, since they stay in objects. MaxObjects and isFull are not
    // checked here.
    if (objects.size() >= size_t(MaxListSize) || kind < 0 || kind > 255)
        return -1;
    const int index = int(objects.size());
    DashObject o;
    o.kind = uint8_t(kind);
    // Any activeSet other than 2 means set 1. geometry[0] belongs to set 1 and geometry[1] to set
    // 2. The active set's rectangle becomes rect, and both sets go into attributes.
    const int s = activeSet == 2 ? 2 : 1;
    o.rect = geometry[size_t(s - 1)].rect();
    writeAttribute(o.attributes, 0, page);
    writeGeometry(o.attributes, s, geometry[size_t(s - 1)]);
    writeGeometry(o.attributes, otherSet(s), geometry[size_t(otherSet(s) - 1)]);
    if (kind == ObjectKind::Oscilloscope) {
        // Attribute 6 holds the part's position in scopes, for example 0 for the first
        // oscilloscope. Deleted parts stay in scopes, so later positions do not shift.
        writeAttribute(o.attributes, 6, int(scopes.size()));
        ScopePart p = scope ? *scope : ScopePart::defaults();
        p.Box = index;
        // The new object has no elements yet, so the control links and the Num, Img and Btn lists
        // start empty; addElement fills them. Box ties the part to this object for scopeOf.
        p.Start = p.Load = p.Show = p.Track = p.Osc = -1;
        p.Num.clear();
        p.Img.clear();
        p.Btn.clear();
        scopes.push_back(std::move(p));
    }
    objects.push_back(std::move(o));
    return index;
}

int DashboardModel::addElement(int objectIndex, const ElementInit &init)
{
    using namespace ElementKind;
    DashObject *o = object(objectIndex);
    const ControlClass cls = controlClassOf(init.kind);
    if (!o || cls == ControlClass::None)
        return -1;
    auto &list = elements(listOf(cls));
    // Both limits keep indexes and counts within 8 bits. They are checked before anything is
    // written, so a refusal leaves the model unchanged.
    if (list.size() >= size_t(MaxListSize) || parseContentList(o->content).size() >= size_t(MaxElementsPerObject))
        return -1;
    const int index = int(list.size());
    const int s = activeSet == 2 ? 2 : 1;

    DashElement e;
    e.kind = uint8_t(init.kind);
    e.cls = cls;
    if (cls == ControlClass::Timer) {
        // A timer has no place of its own; it only ticks for its button.
        list.push_back(std::move(e));
        // The timer still gets a content entry, so deleteObject frees it along with its object.
        appendContentEntry(o->content, init.kind, index);
        return index;
    }
    e.objectKind = o->kind;
    e.rect = init.geometry[size_t(s - 1)].rect();
    // Attribute 0 links the element back to its object; DashElement::object reads it.
    writeAttribute(e.attributes, 0, objectIndex);
    writeGeometry(e.attributes, s, init.geometry[size_t(s - 1)]);
    writeGeometry(e.attributes, otherSet(s), init.geometry[size_t(otherSet(s) - 1)]);

    const bool scopeObject = o->kind == ObjectKind::Oscilloscope;
    ScopePart *scope = scopeObject ? scopeOf(objectIndex) : nullptr;
    // This is the oscilloscope position that addObject wrote as the object's attribute 6. It is
    // copied into attribute 6 of every oscilloscope control.
    const int scopeNumber = scopeObject ? readAttributeInt(o->attributes, 6) : -1;

    switch (cls) {
    case ControlClass::Text:
        writeAttribute(e.attributes, 1, int32_t(init.colour));
        if (init.kind == Minimum)
            writeAttribute(e.attributes, 5, 65000);
        break;
    case ControlClass::Button:
        writeAttribute(e.attributes, 1, int32_t(init.colour));
        if (scope) {
            writeAttribute(e.attributes, 6, scopeNumber);
            // Each OscButton gets its position in Btn as attribute 7, so the third button gets 2,
            // and Btn keeps its class-list index. Start, Load and Show each hold one button, and a
            // later one replaces an earlier one.
            if (init.kind == OscButton) {
                writeAttribute(e.attributes, 7, int(scope->Btn.size()));
                scope->Btn.push_back(uint8_t(index));
            } else if (init.kind == OscStart) {
                scope->Start = index;
            } else if (init.kind == OscLoad) {
                scope->Load = index;
            } else if (init.kind == OscShow) {
                scope->Show = index;
            }
        }
        break;
    case ControlClass::Image:
        if (init.kind == OscScale)
            writeAttribute(e.attributes, 5, init.scale >= 0 && init.scale <= ScaleGroupCount ? init.scale : 0);
        else if (init.kind != Picture)
            writeAttribute(e.attributes, 1, int32_t(init.colour));
        if (scope) {
            writeAttribute(e.attributes, 6, scopeNumber);
            if (init.kind == OscDiagram) {
                scope->Osc = index;
            } else if (init.kind == OscScale) {
                // Num and Img grow together. Entry k holds the clamped scale group and the
                // class-list index of the k-th scale image, whose attribute 7 is k.
                writeAttribute(e.attributes, 7, int(scope->Img.size()));
                scope->Num.push_back(uint8_t(readAttributeInt(e.attributes, 5)));
                scope->Img.push_back(uint8_t(index));
            }
        }
        break;
    case ControlClass::TrackBar:
        // An OscTrack outside an oscilloscope object gets no scope attributes and stays visible.
        if (init.kind == OscTrack && scope) {
            e.visible = false; // shown only while a file is loaded
            scope->Track = index;
            writeAttribute(e.attributes, 6, scopeNumber);
        }
        break;
    case ControlClass::ProgressBar:
    case ControlClass::Timer:
    case ControlClass::None:
        break;
    }
    list.push_back(std::move(e));
    appendContentEntry(o->content, init.kind, index);

    // The fuel calculator's averaging runs on a timer that belongs to the button's object.
    if (cls == ControlClass::Button && o->kind == ObjectKind::Fuel)
        addElement(objectIndex, ElementInit{FuelTimer, {}, 0, 0});
    // The button's index is returned whether or not the timer fit. The timer's own call returns at
    // the Timer branch, so the recursion is one level deep.
    return index;
}

void DashboardModel::deleteObject(int objectIndex)
{
    DashObject *o = object(objectIndex);
    if (!o)
        return;
    // Each content entry's slot is emptied. Unknown kinds and indexes past the list end are
    // skipped. Slots are reset rather than erased, so other objects' element indexes do not move.
    for (const ContentEntry &entry : parseContentList(o->content)) {
        const ControlClass cls = controlClassOf(entry.kind);
        if (cls == ControlClass::None)
            continue;
        auto &list = elements(listOf(cls));
        if (entry.index < list.size())
            list[entry.index].reset();
    }
    // The part stays in scopes so that later oscilloscope numbers keep their positions. Box -1
    // stops scopeOf from finding it.
    if (ScopePart *p = scopeOf(objectIndex))
        p->Box = -1;
    objects[size_t(objectIndex)].reset();
}

void DashboardModel::clear()
{
    // Every list is emptied, scopes included, so new indexes start again at 0; activeSet is kept.
    texts.clear();
    bars.clear();
    images.clear();
    buttons.clear();
    tracks.clear();
    timers.clear();
    objects.clear();
    scopes.clear();
}

int DashboardModel::objectCount() const
{
    // Only filled slots are counted; objects.size() would include deleted ones.
    return int(std::count_if(objects.begin(), objects.end(), [](const auto &o) { return o.has_value(); }));
}

const DashObject *DashboardModel::object(int index) const
{
    // Negative, past-the-end and deleted indexes give nullptr; the non-const overload relies on
    // this check.
    if (index < 0 || size_t(index) >= objects.size() || !objects[size_t(index)])
        return nullptr;
    return &*objects[size_t(index)];
}

DashObject *DashboardModel::object(int index)
{
    return const_cast<DashObject *>(static_cast<const DashboardModel *>(this)->object(index));
}

const DashElement *DashboardModel::element(const ContentEntry &entry) const
{
    // The entry is resolved through its kind's class list. A kind without a control class, an
    // index past the list or an emptied slot gives nullptr.
    const ControlClass cls = controlClassOf(entry.kind);
    if (cls == ControlClass::None)
        return nullptr;
    const auto &list = elements(listOf(cls));
    if (entry.index >= list.size() || !list[entry.index])
        return nullptr;
    return &*list[entry.index];
}

DashElement *DashboardModel::element(const ContentEntry &entry)
{
    return const_cast<DashElement *>(static_cast<const DashboardModel *>(this)->element(entry));
}

std::vector<int> DashboardModel::objectsOnPage(int page) const
{
    std::vector<int> out;
    // The shown page is compared, so an object stored with page 9 is listed for page 2.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] && objects[i]->shownPage() == page)
            out.push_back(int(i));
    return out;
}

std::vector<int> DashboardModel::findElements(int objectIndex, int kind) const
{
    std::vector<int> out;
    const DashObject *o = object(objectIndex);
    if (!o)
        return out;
    // Entries whose element slot has been emptied are left out.
    for (const ContentEntry &entry : parseContentList(o->content))
        if (entry.kind == kind && element(entry))
            out.push_back(entry.index);
    return out;
}

ScopePart *DashboardModel::scopeOf(int objectIndex)
{
    // Negative indexes return at once, so a deleted part with Box -1 is never matched by the
    // linear search.
    if (objectIndex < 0)
        return nullptr;
    for (ScopePart &p : scopes)
        if (p.Box == objectIndex)
            return &p;
    return nullptr;
}

const ScopePart *DashboardModel::scopeOf(int objectIndex) const
{
    return const_cast<DashboardModel *>(this)->scopeOf(objectIndex);
}

} // namespace qn
