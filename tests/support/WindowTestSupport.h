#pragma once
// Synthesised pointer input for the window tests under the offscreen platform: events are sent
// straight to the widget, so they do not depend on the window system placing anything.

#include "ui/Folders.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace qn::test {

// One left-button event at `pos` in w's coordinates; `buttons` is the state after it.
inline void mouse(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    ASSERT_NE(w, nullptr);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A left click at `pos`, or in the middle of the widget.
inline void click(QWidget *w, QPointF pos)
{
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

inline void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    click(w, QPointF(w->width() / 2.0, w->height() / 2.0));
}

// The program's folders in dir, with the languages, styles and pictures it ships and its
// temperature table, as an installed program finds them.
inline Paths shippedPaths(const QTemporaryDir &dir)
{
    Paths paths = computeDevelopmentPaths(dir.filePath("qndiag"), dir.path(), QLatin1Char('/'));
    paths.languageFolder = QStringLiteral(QN_RESOURCES "/Language");
    paths.stylesFolder = QStringLiteral(QN_RESOURCES "/Styles");
    paths.picturesFolder = QStringLiteral(QN_RESOURCES "/Pictures");
    QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.dat"), paths.temperatureFile);
    return paths;
}

} // namespace qn::test
