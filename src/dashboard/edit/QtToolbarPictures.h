#pragma once
// The pictures of the editor's toolbar buttons, drawn for this program: light shapes with a dark
// outline (and a few coloured ones), so that each reads on the light and the dark buttons of every
// shipped style. The program loads them from the Pictures folder as "<name>.png"; mkpictures
// writes them there from these drawings.

#include <QImage>
#include <QStringList>

namespace qn {

class QtToolbarPictures {
public:
    // The names of every toolbar picture: both toolbars, with the object editor's own.
    static QStringList names();
    // The picture of a name, size x size pixels on a transparent ground; a null image for a name
    // that has none.
    static QImage picture(const QString &name, int size = 64);
};

} // namespace qn
