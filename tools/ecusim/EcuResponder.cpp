/*
 * Turns the bytes a tool sends into framed answers built from the EcuModel given to the
 * constructor. Incoming bytes collect in a buffer; feedFrames finds whole requests in it by start
 * byte, known command and checksum, and hands each to answer, which reads or changes the model. A
 * fault plan from setFaults can drop or corrupt answers, put noise before them, or make the ECU go
 * silent or hang up after a number of live answers. A write enable is held from one request and
 * used up by the next.
 */
#include "EcuResponder.h"

namespace qn::sim {

EcuResponder::EcuResponder(EcuModel &model, uint32_t seed) : m_model(model), m_rng(seed) {}

uint8_t EcuResponder::checksum(const QByteArray &bytes)
{
    return qn::checksum(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
}

QByteArray EcuResponder::frame(uint8_t command, const QByteArray &payload)
{
    QByteArray f;
    f.reserve(payload.size() + 3);
    f.append(char(FrameStart));
    f.append(char(command));
    f.append(payload);
    // The checksum covers the start byte, the command and the payload, so a frame is the payload
    // plus three bytes.
    f.append(char(checksum(f)));
    return f;
}

bool EcuResponder::known(uint8_t command)
{
    switch (command) {
    case Cmd::IdentityLength:
    case Cmd::Identity:
    case Cmd::FuelMode:
    case Cmd::LevelSensor:
    case Cmd::WriteEnable:
    case Cmd::LiveData:
    case Cmd::Configuration:
    case Cmd::CarNumber:
    case Cmd::ConfigWrite:
        return true;
    default:
        return false;
    }
}

void EcuResponder::setFaults(const FaultPlan &plan)
{
    m_faults = plan;
    // A count of 0 means the fault holds from the start; setting it to -1 keeps feedFrames'
    // countdown, which acts only on positive counts, from firing again.
    if (m_faults.silentAfterLive == 0) {
        m_silent = true;
        m_faults.silentAfterLive = -1;
    }
    if (m_faults.hangupAfterLive == 0) {
        m_hangup = true;
        m_faults.hangupAfterLive = -1;
    }
}

double EcuResponder::chance() { return m_rng() / 4294967296.0; }

QByteArray EcuResponder::feed(const QByteArray &bytesFromTool)
{
    QByteArray out;
    for (const SimAnswer &a : feedFrames(bytesFromTool))
        out.append(a.bytes);
    return out;
}

std::vector<SimAnswer> EcuResponder::feedFrames(const QByteArray &bytesFromTool)
{
    std::vector<SimAnswer> answers;
    // Kept across calls, so a request split over several feeds is answered once its last byte
    // arrives.
    m_rx.append(bytesFromTool);
    for (;;) {
        // Resynchronise on the start byte.
        const qsizetype start = m_rx.indexOf(char(FrameStart));
        if (start < 0) {
            m_rx.clear();
            break;
        }
        m_rx.remove(0, start);
        // The command byte is needed to know how long the request is.
        if (m_rx.size() < 2)
            break;
        const uint8_t command = uint8_t(m_rx[1]);
        if (!known(command)) {
            // Only the start byte is dropped, since a real start byte may follow it.
            m_rx.remove(0, 1);
            continue;
        }
        const int length = requestLength(command);
        if (m_rx.size() < length)
            break;
        const QByteArray request = m_rx.left(length);
        if (checksum(request.left(length - 1)) != uint8_t(request[length - 1])) {
            // Not a request after all: the start byte may have been noise.
            m_rx.remove(0, 1);
            continue;
        }
        m_rx.remove(0, length);

        // A silent or hung-up ECU hears nothing.
        if (m_silent || m_hangup)
            continue;
        // Built before the drop fault, so a dropped request still changes the model, for example a
        // fuel mode switch or a used-up write enable.
        QByteArray bytes = answer(request);
        if (m_faults.dropAnswers > 0) {
            --m_faults.dropAnswers;
            continue;
        }
        if (m_faults.corruptAnswers > 0) {
            --m_faults.corruptAnswers;
            // One more in the last byte breaks the checksum; 0xFF wraps to 0x00.
            bytes[bytes.size() - 1] = char(uint8_t(bytes[bytes.size() - 1]) + 1);
        }
        if (m_faults.noiseProbability > 0 && chance() < m_faults.noiseProbability) {
            QByteArray noise;
            const int n = 1 + int(m_rng() % 4);
            for (int i = 0; i < n; ++i)
                noise.append(char(m_rng() & 0xFF));
            bytes.prepend(noise);
        }
        const bool live = command == Cmd::LiveData;
        if (live) {
            ++m_liveAnswers;
            // Dropped answers left the loop earlier and do not count; with silentAfterLive 3, the
            // third live answer still goes out and later requests get nothing.
            if (m_faults.silentAfterLive > 0 && --m_faults.silentAfterLive == 0) {
                m_silent = true;
                m_faults.silentAfterLive = -1;
            }
            if (m_faults.hangupAfterLive > 0 && --m_faults.hangupAfterLive == 0) {
                m_hangup = true;
                m_faults.hangupAfterLive = -1;
            }
        }
        answers.push_back(SimAnswer{bytes, length, live});
    }
    return answers;
}

QByteArray EcuResponder::answer(const QByteArray &request)
{
    const uint8_t command = uint8_t(request[1]);
    const uint8_t p1 = uint8_t(request[2]);
    const uint8_t p2 = uint8_t(request[3]);
    // A write enable holds for the request right after it only.
    const bool writeEnabled = m_writeEnabled;
    m_writeEnabled = false;

    switch (command) {
    case Cmd::IdentityLength: {
        QByteArray payload;
        payload.append(char(IdentityLength));
        payload.append('\0');
        return frame(command, payload);
    }
    case Cmd::Identity:
        return frame(command, m_model.identityPayload());
    case Cmd::FuelMode:
        m_model.requestFuelMode(p2);
        return frame(command);
    case Cmd::LevelSensor:
        if (!m_faults.ignoreCommands)
            m_model.levelSensorCommand(uint16_t(p1 << 8 | p2));
        return frame(command);
    case Cmd::WriteEnable:
        m_writeEnabled = p1 == 0x25 && p2 == 0x06;
        return frame(command);
    case Cmd::LiveData:
        return frame(command, m_model.livePayload());
    case Cmd::Configuration:
        return frame(command, m_model.configPayload());
    case Cmd::CarNumber:
        return frame(command, m_model.carNumber());
    case Cmd::ConfigWrite:
        // Neither stored nor rejected, so the status byte shows neither Saved nor NotSaved.
        if (m_faults.ignoreCommands)
            return frame(command);
        if (writeEnabled)
            m_model.writeConfig(p1, p2, uint8_t(request[4]));
        else
            m_model.rejectWrite();
        return frame(command);
    default:
        return {};
    }
}

} // namespace qn::sim
