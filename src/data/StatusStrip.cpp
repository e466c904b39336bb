/*
 * Keeps the strip's list of lasting conditions and the one line it shows, turning changes of the
 * ECU status byte into list additions, removals and one-off lines. One TTimer serves two roles,
 * told apart by m_timerTag: the rotation, whose expiry calls rotationTick to show the next entry,
 * and a timed line (identity or not connected) that holds off other lines until it runs out. Every
 * path ends in notify, which calls onChanged only when the View differs from the one last
 * reported. Texts are looked up from keys each time a line is shown or retexted.
 */
#include "data/StatusStrip.h"

#include "records/Config_Record.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <utility>

namespace qn {

StatusStrip::StatusStrip(Deps deps) : m_deps(std::move(deps)), m_timer(m_deps.timers, RotationMs)
{
    // This is the timer's only handler, so whatever the tag, the timer's expiry moves the rotation
    // on, and that also ends a timed line.
    m_timer.onTimer = [this] { rotationTick(); };
}

QString StatusStrip::tr(const QString &key) const { return m_deps.language.text(key); }

QString StatusStrip::lineText(const Line &line) const
{
    // A listed or one-off line is just its key's text. The identity line is built from the
    // configuration, so retext can rebuild it in a new language from the flag alone.
    if (!line.identity)
        return tr(line.key);
    const Config_Record &c = m_deps.config;
    QString text = c.ECU_Name + QStringLiteral(" [") + c.ECU_Version + QStringLiteral("] [") + c.ECU_Date +
                   QStringLiteral("]");
    // The car number part is added only when one was read; showIdentity uses the same test to make
    // the strip tall.
    if (!c.CAR_Numder.isEmpty())
        text += QStringLiteral("  ") + tr(QStringLiteral("File_Name")) + QStringLiteral(" [") + c.CAR_Numder +
                QStringLiteral("]");
    return text;
}

QString StatusStrip::entryKey(int i) const
{
    // Slot 0 of m_entries is never used, so 1..m_count is the whole valid range.
    return i >= 1 && i <= m_count ? m_entries[static_cast<size_t>(i)].key : QString();
}

QString StatusStrip::entryText(int i) const
{
    return i >= 1 && i <= m_count ? tr(m_entries[static_cast<size_t>(i)].key) : QString();
}

uint32_t StatusStrip::entryColour(int i) const
{
    return i >= 1 && i <= m_count ? m_entries[static_cast<size_t>(i)].colour : 0;
}

int StatusStrip::find(const QString &key) const
{
    // Returns the 1-based position, or 0 when the key is not listed; add and remove test against
    // that 0.
    for (int i = 1; i <= m_count; ++i)
        if (m_entries[static_cast<size_t>(i)].key == key)
            return i;
    return 0;
}

void StatusStrip::createTimer()
{
    // The TTimer object always exists. Creating it only stops it, restores the rotation interval
    // and tag, and marks it present.
    m_timer.setEnabled(false);
    m_timer.setInterval(RotationMs);
    m_timerTag = TagRotation;
    m_timerExists = true;
}

void StatusStrip::freeTimer()
{
    m_timer.setEnabled(false);
    // With m_timerExists false, mayShow lets the next line through at once.
    m_timerExists = false;
    m_timerTag = TagRotation;
}

void StatusStrip::startTimedLine(int ms)
{
    if (!m_timerExists)
        createTimer();
    // The timer is stopped and given the new interval before the tag changes. The TagTimedLine tag
    // then makes mayShow refuse other lines until a handler frees the timer.
    m_timer.setEnabled(false);
    m_timer.setInterval(ms);
    m_timerTag = TagTimedLine;
    m_timer.setEnabled(true);
}

void StatusStrip::notify()
{
    // The whole View is compared with the last one passed on (visibility, text, colour and
    // height), so calls that change nothing visible stay silent.
    if (m_view == m_notified)
        return;
    m_notified = m_view;
    if (onChanged)
        onChanged(m_view);
}

bool StatusStrip::mayShow() const
{
    // No timer means nothing holds the strip. A timed line always holds it; a rotation timer holds
    // it only while the editor is active.
    if (!m_timerExists)
        return true;
    if (m_timerTag == TagTimedLine)
        return false;
    return !editorActive;
}

void StatusStrip::show(const Line &line, uint32_t colour)
{
    if (mayShow()) {
        // A hidden strip starts from a default View, which also resets the height to StripHeight.
        // A visible strip keeps its current height, such as the tall identity height.
        if (!m_view.visible) {
            m_view = View{};
            m_view.visible = true;
        }
        if (!m_timerExists)
            createTimer();
        m_view.colour = colour;
        m_line = line;
        m_view.text = lineText(line);
        // Each accepted line arms the timer. After createTimer this is the rotation interval, so
        // the line stays until rotationTick moves on.
        m_timer.setEnabled(true);
    }
    // notify runs even when the line was refused, so a change made before the call is still
    // reported.
    notify();
}

void StatusStrip::showOnce(const QString &key, uint32_t colour) { show(Line{key, false}, colour); }

void StatusStrip::retext()
{
    // Only a visible line made from a key or from the identity is rebuilt. The list holds keys, so
    // it needs no retexting.
    if (m_view.visible && (m_line.identity || !m_line.key.isEmpty()))
        m_view.text = lineText(m_line);
    notify();
}

void StatusStrip::add(const QString &key, uint32_t colour)
{
    // A key already listed is neither listed again nor shown again.
    if (find(key) != 0)
        return;
    // Bits alone never list more than seven keys; a full list takes no more.
    if (m_count >= Capacity)
        return;
    // When the strip may show, freeing the timer lets show create it afresh, so the new entry gets
    // a full rotation interval. Otherwise the held timer stays, the line is refused, and the entry
    // waits in the list for the rotation.
    if (mayShow())
        freeTimer();
    ++m_count;
    // The new entry is appended and shown at once, out of turn, while m_shown is left as it was.
    // For example, with three entries and m_shown 2, adding a fourth shows it now, and the next
    // tick shows entry 3.
    m_entries[static_cast<size_t>(m_count)] = Entry{colour, key};
    showOnce(key, colour);
}

void StatusStrip::remove(const QString &key)
{
    if (mayShow())
        freeTimer();
    const int at = find(key);
    if (at != 0) {
        // Entries after the removed one move down by one, keeping the list dense from 1; the freed
        // last slot is reset.
        for (int i = at; i < m_count; ++i)
            m_entries[static_cast<size_t>(i)] = m_entries[static_cast<size_t>(i + 1)];
        m_entries[static_cast<size_t>(m_count)] = Entry{};
        --m_count;
    }
    // rotationTick runs even when the key was not listed. It frees the timer whatever its tag and
    // then shows the next entry, or clears the strip when the list is empty.
    rotationTick();
}

void StatusStrip::rotationTick()
{
    // Whether the rotation moves on, a timed line has run out or the editor held the strip, the
    // timer goes first; without it the strip may show again.
    freeTimer();
    if (m_count == 0) {
        clear();
        return;
    }
    // The position wraps to 1 after the last entry; after clear, m_shown 0 starts at entry 1. With
    // three entries the order is 1, 2, 3, 1.
    m_shown = m_shown >= m_count ? 1 : m_shown + 1;
    const Entry &e = m_entries[static_cast<size_t>(m_shown)];
    showOnce(e.key, e.colour);
}

namespace {

// What each bit of the status byte means: a condition listed while the bit is set (or clear), and
// an event said once when the bit comes on.
struct StatusBit {
    uint8_t bit;
    const char *listed;  // the condition's key, or nullptr
    bool listedWhenSet;  // listed while the bit is set (else while it is clear)
    int listedColour;    // its colour role
    const char *onceOn;  // said once (in the complete colour) when the bit comes on, or nullptr
};
// Changes come out in this table's order, bit 0x01 first, and for one bit the listed change always
// comes before its one-off event.
constexpr StatusBit StatusEntries[] = {
    {0x01, "IND_Engine_off", false, Msg_Warning, "IND_Engine_on"},
    {0x02, "IND_Low_pressure", false, Msg_Warning, "IND_Normal_pressure"},
    {0x04, "IND_Not_Save_Data", true, Msg_Warning, nullptr},
    {0x08, nullptr, true, Msg_Complite, "IND_Save_Data"},
    {0x10, "IND_Preheating", true, Msg_Action, nullptr},
    {0x20, "IND_Cruise", true, Msg_Action, nullptr},
    {0x40, "IND_Cut_Off", true, Msg_Action, nullptr},
};

} // namespace

std::vector<StatusStrip::Change> StatusStrip::changes(uint8_t before, uint8_t after)
{
    std::vector<Change> out;
    // The XOR keeps only the bits that differ, so unchanged bits produce nothing.
    const uint8_t changed = after ^ before;
    for (const StatusBit &b : StatusEntries) {
        if (!(changed & b.bit))
            continue;
        const bool set = (after & b.bit) != 0;
        // Example: bit 0x01 going from 0 to 1 (listed while clear) gives End of "IND_Engine_off",
        // then Once "IND_Engine_on". Going from 1 to 0 gives only Begin of "IND_Engine_off".
        if (b.listed)
            out.push_back({set == b.listedWhenSet ? Change::Begin : Change::End, b.listed, b.listedColour});
        if (set && b.onceOn)
            out.push_back({Change::Once, b.onceOn, Msg_Complite});
    }
    return out;
}

void StatusStrip::processStatus(uint8_t statusByte)
{
    // A missing connected callback counts as connected.
    if (m_deps.connected && !m_deps.connected())
        return;
    // An unchanged byte does nothing, not even notify.
    if (statusByte == m_old)
        return;
    const Language::Session session(m_deps.language);
    const auto &general = m_deps.colours.general;
    for (const Change &c : changes(m_old, statusByte)) {
        const QString key = QString::fromLatin1(c.key);
        // The colour role indexes the general colour table.
        const uint32_t colour = general[static_cast<size_t>(c.colourRole)];
        switch (c.kind) {
        case Change::Begin: add(key, colour); break;
        case Change::End: remove(key); break;
        case Change::Once: showOnce(key, colour); break;
        }
    }
    // The byte is stored only after its changes are applied, so the next call is compared with it.
    m_old = statusByte;
    notify();
}

void StatusStrip::showIdentity()
{
    // A missing connected callback here counts as not connected, so the identity is shown.
    if (m_deps.connected && m_deps.connected())
        return;
    // Clearing first makes show start from a hidden strip with a default View. The tall height is
    // set afterwards, because show resets the View only when the strip is hidden.
    clear();
    show(Line{QString(), true}, m_deps.settings.FNT_Color);
    if (!m_deps.config.CAR_Numder.isEmpty())
        m_view.height = TallStripHeight;
    // This turns the timer that show just armed into a timed line of IdentityMs, so other lines
    // are refused until rotationTick runs.
    startTimedLine(IdentityMs);
    // notify is called again because the height may have changed after show's own notify.
    notify();
}

void StatusStrip::linkStopped()
{
    clear();
    // A missing running callback counts as not running, which leaves the strip cleared.
    if (m_deps.running && m_deps.running()) {
        showOnce(QStringLiteral("Not_Connect"), m_deps.colours.general[Msg_Warning]);
        startTimedLine(NotConnectedMs);
    }
    notify();
}

void StatusStrip::clear()
{
    // m_old is not reset here, so the next status byte is compared with the last one seen.
    m_count = 0;
    m_shown = 0;
    for (Entry &e : m_entries)
        e = Entry{};
    freeTimer();
    m_view = View{};
    m_line = Line{};
    notify();
}

} // namespace qn
