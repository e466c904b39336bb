#pragma once
// Draws the remote-control panel's picture into a bitmap of the panel's size: the switch unit's
// body and key in the style's fill and line colours, the seven LEDs in the colours of their
// states, and the recording marker while the data logger writes.

#include "data/RemoteControl.h"

#include <QImage>
#include <array>

namespace qn {

struct RemotePicture {
    RemoteGeometry geometry;
    std::array<uint32_t, LedCount> leds{};
    RemoteScheme scheme;
    bool marker = false;
    bool plain = false; // while the panel is resized: the body only
};

class QtRemoteControlPainter {
public:
    static QImage paint(const RemotePicture &picture);
};

} // namespace qn
