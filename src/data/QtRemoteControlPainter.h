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
    // The whole picture: the body with every LED's square laid over it.
    static QImage paint(const RemotePicture &picture);
    // The picture without its LEDs: body, key and marker.
    static QImage paintBody(const RemotePicture &picture);
    // The square of ledBounds(led) as the whole picture shows it: what an animation step lays over
    // the picture when that LED changes colour. `body` is paintBody of the same picture.
    static QImage paintLed(const QImage &body, const RemotePicture &picture, int led);
    // The pixels an LED's drawing can touch.
    static QRect ledBounds(const RemoteGeometry &geometry, int led);
    // The LEDs (bit i for LED i, the LED itself included) whose drawing reaches into its square.
    static unsigned ledsTouching(const RemoteGeometry &geometry, int led);
};

} // namespace qn
