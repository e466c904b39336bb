// Writes the editor's toolbar pictures ("<name>.png", 64 x 64) into a folder, from the drawings
// the program carries. Usage: mkpictures <folder>
#include "dashboard/edit/QtToolbarPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "mkpictures: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const QString &name : qn::QtToolbarPictures::names()) {
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        if (!qn::QtToolbarPictures::picture(name).save(path)) {
            std::fprintf(stderr, "mkpictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
