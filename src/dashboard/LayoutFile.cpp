/*
 * Reads and writes the dashboard layout as an IniFile of numbered GEN_ sections. readLayout walks
 * GEN_1 to GEN_MaxObjects, forces every value into range and adds objects and elements to the
 * model. writeObjectSection is the shared writer: it puts down one object's kind, page, geometry
 * for both layout sets, scope keys and element keys. saveLayout, layoutBytes and saveEditedObject
 * build a fresh IniFile from the model's non-empty slots. saveObject and appendPictureObject first
 * load the existing file through loadExisting, so its other sections survive. Every file write
 * ends in saveIni or a QSaveFile commit.
 */
#include "dashboard/LayoutFile.h"

#include "platform/IniFile.h"
#include "ui/ColourText.h"
#include "ui/MessageSink.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <climits>

namespace qn {

namespace {

// Sizes and positions far beyond any screen are cut so that later scaling cannot overflow.
constexpr int MaxCoordinate = 16384;
// readLayout clamps each section's Obj count to this, so no object is built with more elements
// than the model allows.
constexpr int MaxElementsPerObject = DashboardModel::MaxElementsPerObject;
// Default passed to readInteger for geometry keys, so an absent key can be told apart from a
// stored 0. Width and height treat it as non-positive; x and y test for it explicitly.
constexpr int NotANumber = INT_MIN;

// No zero padding: 7 gives "GEN_7", the only form readLayoutIni's section filter keeps.
QString sectionName(int n)
{
    return QStringLiteral("GEN_") + QString::number(n);
}

// Element keys are numbered from 1: elementPrefix(3) gives "Obj3_", so its type key is
// "Obj3_Type".
QString elementPrefix(int k)
{
    return QStringLiteral("Obj") + QString::number(k) + QLatin1Char('_');
}

// Index order matters: field 0 is width, 1 height, 2 x and 3 y, both in readGeometrySet's v array
// and in writeGeometryKeys.
const char *const GeometryKeys[4] = {"Width_", "Height_", "Pos_X_", "Pos_Y_"};

// For example, prefix "Obj2_", field 2 and set 1 give "Obj2_Pos_X_1"; an empty prefix gives
// object-level keys such as "Width_2".
QString geometryKey(const QString &prefix, int field, int set)
{
    return prefix + QLatin1String(GeometryKeys[field]) + QString::number(set);
}

// One layout set's geometry of a control as read: "0" (the default) or anything unusable means
// 30 % of the reference width, 20 % of its height, at 4,4.
Geometry readGeometrySet(const IniFile &ini, const QString &section, const QString &prefix, int set, int refWidth,
                         int refHeight)
{
    int v[4];
    for (int f = 0; f < 4; ++f)
        v[f] = ini.readInteger(section, geometryKey(prefix, f, set), NotANumber);
    Geometry g;
    // A width of 0, a negative width or an absent width falls back, so with refWidth 400 it
    // becomes 120; 20000 is cut to 16384. std::max keeps the fallback at least 1 for a tiny
    // reference.
    g.width = v[0] > 0 ? std::min(v[0], MaxCoordinate) : std::max(1, int(refWidth * 0.3));
    g.height = v[1] > 0 ? std::min(v[1], MaxCoordinate) : std::max(1, int(refHeight * 0.2));
    // Unlike width and height, negative positions are kept (clamped to -16384); only an exact 0 or
    // an absent key gives 4.
    g.x = v[2] != 0 && v[2] != NotANumber ? std::clamp(v[2], -MaxCoordinate, MaxCoordinate) : 4;
    g.y = v[3] != 0 && v[3] != NotANumber ? std::clamp(v[3], -MaxCoordinate, MaxCoordinate) : 4;
    return g;
}

std::array<Geometry, 2> readGeometryBoth(const IniFile &ini, const QString &section, const QString &prefix,
                                         int activeSet, int refWidth, int refHeight)
{
    // The array index is the set number minus one. activeSet must be 1 or 2, which callers ensure
    // through safeActiveSet.
    std::array<Geometry, 2> g{};
    g[size_t(activeSet - 1)] = readGeometrySet(ini, section, prefix, activeSet, refWidth, refHeight);
    g[size_t(otherSet(activeSet) - 1)] = readGeometrySet(ini, section, prefix, otherSet(activeSet), refWidth, refHeight);
    return g;
}

// Colour of an element as read. For Image kinds the default is the font colour's text, and an
// empty text, an unparsable text or a parsed 0 all end as fontColour. For other kinds the default
// text is "White", and only an unparsable text falls back, so a stored 0 is kept.
uint32_t readElementColour(const IniFile &ini, const QString &section, const QString &prefix, ControlClass cls,
                           uint32_t fontColour)
{
    const QString key = prefix + QStringLiteral("Color");
    if (cls == ControlClass::Image) {
        QString text = ini.readString(section, key, colourToText(fontColour));
        if (text.isEmpty())
            text = colourToText(fontColour);
        const std::optional<uint32_t> c = colourFromText(text);
        return c && *c != 0 ? *c : fontColour;
    }
    const std::optional<uint32_t> c = colourFromText(ini.readString(section, key, QStringLiteral("White")));
    return c ? *c : fontColour;
}

int safeActiveSet(int set)
{
    // Any value other than 2, including 0 or garbage, maps to set 1, so geometry arrays are always
    // indexed at 0 or 1.
    return set == 2 ? 2 : 1;
}

void writeGeometryKeys(IniFile &ini, const QString &section, const QString &prefix, int set, const Geometry &g)
{
    ini.writeInteger(section, geometryKey(prefix, 0, set), g.width);
    ini.writeInteger(section, geometryKey(prefix, 1, set), g.height);
    ini.writeInteger(section, geometryKey(prefix, 2, set), g.x);
    ini.writeInteger(section, geometryKey(prefix, 3, set), g.y);
}

// The geometry a writer puts down for the other set: the stored attributes, each absent (negative)
// value replaced by the current one.
Geometry otherSetGeometry(const QString &attributes, int other, const Geometry &current)
{
    Geometry g = readGeometry(attributes, other);
    if (g.width < 0)
        g.width = current.width;
    if (g.height < 0)
        g.height = current.height;
    if (g.x < 0)
        g.x = current.x;
    if (g.y < 0)
        g.y = current.y;
    return g;
}

void writeScopeKeys(IniFile &ini, const QString &section, const ScopePart &scope, bool removeCleared)
{
    // View flags and Range values sit at array indices 1..24 and 1..ScaleGroupCount; index 0 is
    // neither read nor written. With removeCleared false, an off flag leaves any existing View_
    // key in place. Keys are still absent in a fresh IniFile, and readLayout reads an absent key
    // as false.
    ini.writeInteger(section, QStringLiteral("Expand"), scope.Exp);
    for (int i = 1; i <= 24; ++i) {
        const QString key = QStringLiteral("View_") + QString::number(i);
        if (scope.View[size_t(i)])
            ini.writeInteger(section, key, 1);
        else if (removeCleared)
            ini.deleteKey(section, key);
    }
    for (int i = 1; i <= ScaleGroupCount; ++i)
        ini.writeInteger(section, QStringLiteral("Range_") + QString::number(i), scope.Range[size_t(i)]);
}

bool writesColour(int kind)
{
    // Text and Button kinds always write Color; Image kinds do except FuelSplit and OscScale, and
    // OscScale writes its Scale key instead.
    const ControlClass cls = controlClassOf(kind);
    if (cls == ControlClass::Text || cls == ControlClass::Button)
        return true;
    return cls == ControlClass::Image && kind != ElementKind::FuelSplit && kind != ElementKind::OscScale;
}

// Writes object a into section; with storeBack the written geometry goes back into both sets'
// attributes of every control (the whole-layout writer), otherwise the model stays untouched.
void writeObjectSection(IniFile &ini, const QString &section, DashboardModel &model, int a, bool storeBack,
                        bool removeClearedViews)
{
    // No null check: callers must pass a non-empty slot. layoutIni tests the slot and saveObject
    // checks model.object first.
    DashObject &o = *model.object(a);
    const int s = safeActiveSet(model.activeSet);
    const int s2 = otherSet(s);
    ini.writeInteger(section, QStringLiteral("Tag"), o.kind);
    ini.writeInteger(section, QStringLiteral("Page"), o.page());
    // The active set always gets the rect the object has now. The other set keeps what its
    // attributes hold, with any missing field filled from the current rect.
    const Geometry current = Geometry::of(o.rect);
    const Geometry other = otherSetGeometry(o.attributes, s2, current);
    writeGeometryKeys(ini, section, QString(), s, current);
    writeGeometryKeys(ini, section, QString(), s2, other);
    if (storeBack) {
        writeGeometry(o.attributes, s, current);
        writeGeometry(o.attributes, s2, other);
    }
    if (o.kind == ObjectKind::Oscilloscope)
        if (const ScopePart *scope = model.scopeOf(a))
            writeScopeKeys(ini, section, *scope, removeClearedViews);

    const std::vector<ContentEntry> entries = parseContentList(o.content);
    // An object without content gets no Obj key, and readLayout then reads a count of 0.
    if (entries.empty())
        return;
    // The count covers every content entry, including timers, unused kinds and entries without an
    // element. Each still gets its Type key, so ObjK_ numbering follows content-list position;
    // readLayout skips those kinds when it reads.
    ini.writeInteger(section, QStringLiteral("Obj"), int(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const int kind = entries[i].kind;
        const QString prefix = elementPrefix(int(i) + 1);
        ini.writeInteger(section, prefix + QStringLiteral("Type"), kind);
        const ControlClass cls = controlClassOf(kind);
        DashElement *e = model.element(entries[i]);
        // Entries with no element behind them get only their Type key.
        if (cls == ControlClass::None || cls == ControlClass::Timer || !e)
            continue;
        if (kind == ElementKind::OscScale)
            ini.writeInteger(section, prefix + QStringLiteral("Scale"), readAttributeInt(e->attributes, 5));
        else if (writesColour(kind))
            ini.writeString(section, prefix + QStringLiteral("Color"), colourToText(e->colour()));
        const Geometry ec = Geometry::of(e->rect);
        const Geometry eo = otherSetGeometry(e->attributes, s2, ec);
        writeGeometryKeys(ini, section, prefix, s, ec);
        writeGeometryKeys(ini, section, prefix, s2, eo);
        if (storeBack) {
            writeGeometry(e->attributes, s, ec);
            writeGeometry(e->attributes, s2, eo);
        }
    }
}

LayoutSaveResult saveIni(const IniFile &ini, const QString &path, QString *error)
{
    return ini.save(path, error) ? LayoutSaveResult::Saved : LayoutSaveResult::Failed;
}

// The file an in-place writer starts from: empty when there is none yet; a file that exists but
// cannot be read must not be replaced by a file holding only the new keys.
bool loadExisting(const QString &path, IniFile &ini, QString *error)
{
    // This load has no section filter, so sections outside GEN_1..GEN_50 and unknown keys are kept
    // and written back. Missing yields an empty file to start from; any other status except Read
    // fails with the status text.
    ini = IniFile::load(path, MaxLayoutBytes);
    if (ini.status() != ReadStatus::Read && ini.status() != ReadStatus::Missing) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, readStatusText(ini.status()));
        return false;
    }
    return true;
}

} // namespace

void reportLayoutSave(LayoutSaveResult result, MessageSink &sink)
{
    // Saved shows nothing.
    if (result == LayoutSaveResult::Failed)
        sink.showMessage(LayoutMessageKind, QString::fromLatin1(LayoutSaveFailedKey), MsgColour::Error);
    else if (result == LayoutSaveResult::Full)
        sink.showMessage(LayoutMessageKind, QString::fromLatin1(LayoutFullKey), MsgColour::Warning);
}

void readLayout(DashboardModel &model, const IniFile &ini, const LayoutReadOptions &options)
{
    // Only the active set's number decides which keys fill geometry[s-1]. Both sets are read, so
    // the model gets the other set as well.
    const int s = safeActiveSet(model.activeSet);
    for (int n = 1; n <= DashboardModel::MaxObjects; ++n) {
        const QString section = sectionName(n);
        if (!ini.hasSection(section))
            continue;
        int kind = ini.readInteger(section, QStringLiteral("Tag"), 0);
        // A kind outside 0..255 becomes 0 rather than rejecting the section.
        if (kind < 0 || kind > 255)
            kind = 0;
        // Only the low 8 bits are kept, so a stored 257 becomes page 1.
        const int page = ini.readInteger(section, QStringLiteral("Page"), 1) & 0xFF;
        const std::array<Geometry, 2> geometry = readGeometryBoth(ini, section, QString(), s, DashboardModel::NewPanelWidth,
                                                                  DashboardModel::NewPanelHeight);
        std::optional<ScopePart> scope;
        if (kind == ObjectKind::Oscilloscope) {
            ScopePart p;
            // An absent Expand key reads as 100; saneExp decides what an out-of-range value
            // becomes.
            p.Exp = uint8_t(saneExp(ini.readInteger(section, QStringLiteral("Expand"), 100)));
            for (int i = 1; i <= 24; ++i)
                p.View[size_t(i)] = ini.readBool(section, QStringLiteral("View_") + QString::number(i), false);
            for (int i = 1; i <= ScaleGroupCount; ++i)
                p.Range[size_t(i)] = saneRange(i, ini.readInteger(section, QStringLiteral("Range_") + QString::number(i), 0));
            scope = p;
        }
        const int a = model.addObject(kind, page, geometry, scope);
        // A negative index from addObject ends the whole read, so later sections are not tried.
        if (a < 0)
            break;
        // The fallback geometry of an element is a share of the panel as the model placed it, not
        // of the new-panel size.
        const QRect panel = model.object(a)->rect;

        // A negative or absent count gives no elements; a huge one is cut to the per-object limit.
        const int count = std::clamp(ini.readInteger(section, QStringLiteral("Obj"), 0), 0, MaxElementsPerObject);
        for (int k = 1; k <= count; ++k) {
            const QString prefix = elementPrefix(k);
            const int ekind = ini.readInteger(section, prefix + QStringLiteral("Type"), 0);
            const ControlClass cls = controlClassOf(ekind);
            // Fuel timers come back with their button; unused kinds create nothing.
            if (cls == ControlClass::None || cls == ControlClass::Timer)
                continue;
            ElementInit init;
            init.kind = ekind;
            // Colour is read for Text and Button kinds and for Image kinds except Picture and
            // OscScale. Every other kind keeps ElementInit's default colour.
            if (cls == ControlClass::Text || cls == ControlClass::Button ||
                (cls == ControlClass::Image && ekind != ElementKind::Picture && ekind != ElementKind::OscScale))
                init.colour = readElementColour(ini, section, prefix, cls, options.fontColour);
            if (ekind == ElementKind::OscScale) {
                const int g = ini.readInteger(section, prefix + QStringLiteral("Scale"), 0);
                // A scale group outside 0..ScaleGroupCount becomes 0.
                init.scale = g >= 0 && g <= ScaleGroupCount ? g : 0;
            }
            init.geometry = readGeometryBoth(ini, section, prefix, s, panel.width(), panel.height());
            model.addElement(a, init);
        }
    }
}

IniFile readLayoutIni(const QString &path)
{
    // The filter runs on each section name while loading, and sections it rejects are dropped, so
    // they never reach readLayout.
    return IniFile::load(path, MaxLayoutBytes, [](const QString &name) {
        if (!name.startsWith(QLatin1String("GEN_"), Qt::CaseInsensitive))
            return false;
        // Exactly the names readLayout looks up: "GEN_7", not "GEN_07" or "GEN_+7".
        const QStringView digits = QStringView(name).mid(4);
        bool ok = false;
        const int n = digits.toInt(&ok);
        // Comparing with the re-formatted number rejects forms that toInt accepts: "GEN_07" and
        // "GEN_+7" both parse to 7 but differ from "7".
        return ok && n >= 1 && n <= DashboardModel::MaxObjects && digits == QString::number(n);
    });
}

bool loadLayoutFile(DashboardModel &model, const QString &path, const LayoutReadOptions &options)
{
    const IniFile ini = readLayoutIni(path);
    // When the file does not exist, the model is left exactly as it was.
    if (!ini.exists())
        return false;
    readLayout(model, ini, options);
    return true;
}

namespace {

IniFile layoutIni(DashboardModel &model)
{
    IniFile ini;
    // Sections are numbered over the non-empty slots only: slots 0 and 2 become GEN_1 and GEN_2.
    // storeBack is true, so each object's and element's attributes are rewritten with the geometry
    // put down.
    int n = 0;
    for (size_t a = 0; a < model.objects.size(); ++a)
        if (model.objects[a])
            writeObjectSection(ini, sectionName(++n), model, int(a), true, false);
    return ini;
}

} // namespace

QByteArray layoutBytes(DashboardModel &model)
{
    // Builds the same IniFile as saveLayout, so the model's attributes change here too even though
    // nothing is written to disk.
    return layoutIni(model).serialize();
}

LayoutSaveResult saveLayout(DashboardModel &model, const QString &path, QString *error)
{
    return saveIni(layoutIni(model), path, error);
}

// The section number comes from the slot index, while layoutIni numbers only non-empty slots. The
// two agree only when no earlier slot is empty.
LayoutSaveResult saveObject(const DashboardModel &model, int object, const QString &path, QString *error)
{
    if (!model.object(object)) {
        if (error)
            *error = QStringLiteral("no object ") + QString::number(object);
        return LayoutSaveResult::Failed;
    }
    IniFile ini;
    // Loading the existing file first keeps every other section and any extra keys of this one;
    // only the keys written below change.
    if (!loadExisting(path, ini, error))
        return LayoutSaveResult::Failed;
    // The writer stores nothing back here, so the model stays as it is.
    writeObjectSection(ini, sectionName(object + 1), const_cast<DashboardModel &>(model), object, false, true);
    return saveIni(ini, path, error);
}

// Example: sections 1, 2 and 5 give 6. With GEN_50 present and GEN_3 absent the answer is 3, and
// with all fifty present it is 0.
int nextFreeSection(const IniFile &ini)
{
    int last = 0;
    for (int n = 1; n <= DashboardModel::MaxObjects; ++n)
        if (ini.hasSection(sectionName(n)))
            last = n;
    if (last < DashboardModel::MaxObjects)
        return last + 1;
    // Sections up to 50 with gaps: fill a gap rather than merge into an existing object.
    for (int n = 1; n <= DashboardModel::MaxObjects; ++n)
        if (!ini.hasSection(sectionName(n)))
            return n;
    return 0;
}

// The working file and the empty section an append writes: Failed when the file cannot be read,
// Full when the reader's 50 sections are taken, Saved when section is ready.
static LayoutSaveResult openAppendSection(const QString &path, IniFile &ini, QString &section, QString *error)
{
    if (!loadExisting(path, ini, error))
        return LayoutSaveResult::Failed;
    const int n = nextFreeSection(ini);
    if (n == 0)
        return LayoutSaveResult::Full;
    section = sectionName(n);
    // Clears the chosen section so the append starts with no keys in it.
    ini.eraseSection(section);
    return LayoutSaveResult::Saved;
}

// Writes the object under edit into an empty section, from the editor's frames.
static void writeEditedSection(IniFile &ini, const QString &section, const EditedObject &edited, int activeSet)
{
    const int s = safeActiveSet(activeSet);
    const int s2 = otherSet(s);
    // Frame 0 carries the object kind; an empty frame list writes kind 0 with no geometry and no
    // elements.
    const int kind = edited.frames.empty() ? 0 : edited.frames.front().kind;
    ini.writeInteger(section, QStringLiteral("Tag"), kind);
    ini.writeInteger(section, QStringLiteral("Page"), edited.page);
    if (kind == ObjectKind::Oscilloscope)
        writeScopeKeys(ini, section, edited.scope, false);
    if (!edited.frames.empty()) {
        // Frame 0 is the object itself, so three frames give Obj 2, with frame k written under
        // prefix ObjK_.
        ini.writeInteger(section, QStringLiteral("Obj"), int(edited.frames.size()) - 1);
        const EditorFrame &f0 = edited.frames.front();
        const Geometry g0 = Geometry::of(f0.rect);
        writeGeometryKeys(ini, section, QString(), s, g0);
        writeGeometryKeys(ini, section, QString(), s2, otherSetGeometry(f0.attributes, s2, g0));
    }
    for (size_t k = 1; k < edited.frames.size(); ++k) {
        const EditorFrame &f = edited.frames[k];
        const QString prefix = elementPrefix(int(k));
        ini.writeInteger(section, prefix + QStringLiteral("Type"), f.kind);
        if (f.kind == ElementKind::OscScale)
            ini.writeInteger(section, prefix + QStringLiteral("Scale"), readAttributeInt(f.attributes, 5));
        // Unlike writesColour, every element kind gets a Color key here. The value is taken from
        // attribute 1, and the int32 to uint32 cast keeps the stored bit pattern.
        ini.writeString(section, prefix + QStringLiteral("Color"),
                        colourToText(uint32_t(int32_t(readAttributeInt(f.attributes, 1)))));
        const Geometry g = Geometry::of(f.rect);
        writeGeometryKeys(ini, section, prefix, s, g);
        writeGeometryKeys(ini, section, prefix, s2, otherSetGeometry(f.attributes, s2, g));
    }
}

LayoutSaveResult saveEditedObject(const DashboardModel &model, int replaced, const EditedObject &edited,
                                  const QString &path, QString *error)
{
    // The model is copied, so layoutIni's store-back changes only the copy and the caller's model
    // stays as it was.
    DashboardModel rest = model;
    rest.deleteObject(replaced);
    if (rest.objectCount() >= DashboardModel::MaxObjects)
        return LayoutSaveResult::Full;
    IniFile ini = layoutIni(rest);
    // The edited object goes into the section after the copy's own objects, which layoutIni has
    // numbered from 1.
    writeEditedSection(ini, sectionName(rest.objectCount() + 1), edited, model.activeSet);
    return saveIni(ini, path, error);
}

LayoutSaveResult appendPictureObject(int activeSet, const QString &path, QString *error)
{
    IniFile ini;
    QString section;
    if (const LayoutSaveResult opened = openAppendSection(path, ini, section, error); opened != LayoutSaveResult::Saved)
        return opened;
    const int s = safeActiveSet(activeSet);
    const int s2 = otherSet(s);
    ini.writeInteger(section, QStringLiteral("Tag"), ObjectKind::Picture);
    ini.writeInteger(section, QStringLiteral("Page"), 2);
    // The same fixed geometry goes into both sets. The picture element is inset 2 on each side:
    // 160 - 4 = 156 and 100 - 4 = 96.
    const Geometry panel{160, 100, 10, 10};
    writeGeometryKeys(ini, section, QString(), s, panel);
    writeGeometryKeys(ini, section, QString(), s2, panel);
    ini.writeInteger(section, QStringLiteral("Obj"), 1);
    const QString prefix = elementPrefix(1);
    ini.writeInteger(section, prefix + QStringLiteral("Type"), ElementKind::Picture);
    ini.writeString(section, prefix + QStringLiteral("Color"), QStringLiteral("White"));
    const Geometry picture{156, 96, 2, 2};
    writeGeometryKeys(ini, section, prefix, s, picture);
    writeGeometryKeys(ini, section, prefix, s2, picture);
    return saveIni(ini, path, error);
}

bool importLayout(const QString &source, const QString &workingPath, QString *error)
{
    QByteArray bytes;
    // The source is read whole, capped at MaxLayoutBytes; its contents are not parsed here.
    if (readWholeFile(source, MaxLayoutBytes, bytes, error) != ReadStatus::Read)
        return false;
    // QSaveFile writes to a temporary file and replaces workingPath only on commit();
    // cancelWriting() throws the temporary away after a failed or short write.
    QSaveFile out(workingPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        if (error)
            *error = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool deleteLayout(DashboardModel &model, const QString &workingPath)
{
    // The model is cleared first, so it is empty even when the file cannot be removed.
    model.clear();
    return !QFile::exists(workingPath) || QFile::remove(workingPath);
}

} // namespace qn
