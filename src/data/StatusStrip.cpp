#include "data/StatusStrip.h"

#include "records/Config_Record.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <utility>

namespace qn {

StatusStrip::StatusStrip(Deps deps) : m_deps(std::move(deps)), m_timer(m_deps.timers, RotationMs)
{
    m_timer.onTimer = [this] { rotationTick(); };
}

QString StatusStrip::tr(const QString &key) const { return m_deps.language.text(key); }

QString StatusStrip::lineText(const Line &line) const
{
    if (!line.identity)
        return tr(line.key);
    const Config_Record &c = m_deps.config;
    QString text = c.ECU_Name + QStringLiteral(" [") + c.ECU_Version + QStringLiteral("] [") + c.ECU_Date +
                   QStringLiteral("]");
    if (!c.CAR_Numder.isEmpty())
        text += QStringLiteral("  ") + tr(QStringLiteral("File_Name")) + QStringLiteral(" [") + c.CAR_Numder +
                QStringLiteral("]");
    return text;
}

QString StatusStrip::entryKey(int i) const
{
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
    for (int i = 1; i <= m_count; ++i)
        if (m_entries[static_cast<size_t>(i)].key == key)
            return i;
    return 0;
}

void StatusStrip::createTimer()
{
    m_timer.setEnabled(false);
    m_timer.setInterval(RotationMs);
    m_timerTag = TagRotation;
    m_timerExists = true;
}

void StatusStrip::freeTimer()
{
    m_timer.setEnabled(false);
    m_timerExists = false;
    m_timerTag = TagRotation;
}

void StatusStrip::startTimedLine(int ms)
{
    if (!m_timerExists)
        createTimer();
    m_timer.setEnabled(false);
    m_timer.setInterval(ms);
    m_timerTag = TagTimedLine;
    m_timer.setEnabled(true);
}

void StatusStrip::notify()
{
    if (m_view == m_notified)
        return;
    m_notified = m_view;
    if (onChanged)
        onChanged(m_view);
}

bool StatusStrip::mayShow() const
{
    if (!m_timerExists)
        return true;
    if (m_timerTag == TagTimedLine)
        return false;
    return !editorActive;
}

void StatusStrip::show(const Line &line, uint32_t colour)
{
    if (mayShow()) {
        if (!m_view.visible) {
            m_view = View{};
            m_view.visible = true;
        }
        if (!m_timerExists)
            createTimer();
        m_view.colour = colour;
        m_line = line;
        m_view.text = lineText(line);
        m_timer.setEnabled(true);
    }
    notify();
}

void StatusStrip::showOnce(const QString &key, uint32_t colour) { show(Line{key, false}, colour); }

void StatusStrip::retext()
{
    if (m_view.visible && (m_line.identity || !m_line.key.isEmpty()))
        m_view.text = lineText(m_line);
    notify();
}

void StatusStrip::add(const QString &key, uint32_t colour)
{
    if (find(key) != 0)
        return;
    // Bits alone never list more than seven keys; a full list takes no more.
    if (m_count >= Capacity)
        return;
    if (mayShow())
        freeTimer();
    ++m_count;
    m_entries[static_cast<size_t>(m_count)] = Entry{colour, key};
    showOnce(key, colour);
}

void StatusStrip::remove(const QString &key)
{
    if (mayShow())
        freeTimer();
    const int at = find(key);
    if (at != 0) {
        for (int i = at; i < m_count; ++i)
            m_entries[static_cast<size_t>(i)] = m_entries[static_cast<size_t>(i + 1)];
        m_entries[static_cast<size_t>(m_count)] = Entry{};
        --m_count;
    }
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
    m_shown = m_shown >= m_count ? 1 : m_shown + 1;
    const Entry &e = m_entries[static_cast<size_t>(m_shown)];
    showOnce(e.key, e.colour);
}

std::vector<StatusStrip::Change> StatusStrip::changes(uint8_t before, uint8_t after)
{
    std::vector<Change> out;
    const uint8_t changed = after ^ before;
    if (changed == 0)
        return out;
    const auto isSet = [after](uint8_t bit) { return (after & bit) != 0; };

    if (changed & 0x01) {
        if (isSet(0x01)) {
            out.push_back({Change::End, "IND_Engine_off", Msg_Warning});
            out.push_back({Change::Once, "IND_Engine_on", Msg_Complite});
        } else {
            out.push_back({Change::Begin, "IND_Engine_off", Msg_Warning});
        }
    }
    if (changed & 0x02) {
        if (isSet(0x02)) {
            out.push_back({Change::End, "IND_Low_pressure", Msg_Warning});
            out.push_back({Change::Once, "IND_Normal_pressure", Msg_Complite});
        } else {
            out.push_back({Change::Begin, "IND_Low_pressure", Msg_Warning});
        }
    }
    if (changed & 0x04)
        out.push_back({isSet(0x04) ? Change::Begin : Change::End, "IND_Not_Save_Data", Msg_Warning});
    if ((changed & 0x08) && isSet(0x08))
        out.push_back({Change::Once, "IND_Save_Data", Msg_Complite});
    struct Held {
        uint8_t bit;
        const char *key;
    };
    for (const Held &h : {Held{0x10, "IND_Preheating"}, Held{0x20, "IND_Cruise"},
                          Held{0x40, "IND_Cut_Off"}}) {
        if (changed & h.bit)
            out.push_back({isSet(h.bit) ? Change::Begin : Change::End, h.key, Msg_Action});
    }
    return out;
}

void StatusStrip::processStatus(uint8_t statusByte)
{
    if (m_deps.connected && !m_deps.connected())
        return;
    if (statusByte == m_old)
        return;
    const Language::Session session(m_deps.language);
    const auto &general = m_deps.colours.general;
    for (const Change &c : changes(m_old, statusByte)) {
        const QString key = QString::fromLatin1(c.key);
        const uint32_t colour = general[static_cast<size_t>(c.colourRole)];
        switch (c.kind) {
        case Change::Begin: add(key, colour); break;
        case Change::End: remove(key); break;
        case Change::Once: showOnce(key, colour); break;
        }
    }
    m_old = statusByte;
    notify();
}

void StatusStrip::showIdentity()
{
    if (m_deps.connected && m_deps.connected())
        return;
    clear();
    show(Line{QString(), true}, m_deps.settings.FNT_Color);
    if (!m_deps.config.CAR_Numder.isEmpty())
        m_view.height = TallStripHeight;
    startTimedLine(IdentityMs);
    notify();
}

void StatusStrip::linkStopped()
{
    clear();
    if (m_deps.running && m_deps.running()) {
        showOnce(QStringLiteral("Not_Connect"), m_deps.colours.general[Msg_Warning]);
        startTimedLine(NotConnectedMs);
    }
    notify();
}

void StatusStrip::clear()
{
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
