/*
 * Checks the file dialog's widget against its FileDialog model: opening the model shows the widget
 * inside its client with the folder name, full path, action caption and a list whose items keep
 * full paths under Qt::UserRole. Clicks on list items reach the model: a file fills the name box,
 * a folder is entered, and a double click loads a file or enters a folder only once. The fixture
 * builds a temporary Location folder holding a subfolder whose name looks like markup and one
 * empty file, so labels can be checked for showing text literally.
 */
#include "ui/FileDialog.h"
#include "ui/FileDialogWidget.h"

#include "ui/Folders.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qn;

namespace {

class FileDialogWidgetTest : public ::testing::Test {
protected:
    FileDialogWidgetTest()
    {
        QDir root(tmp.path());
        // The folder name is written like rich text, so the label checks can tell whether it is
        // shown as plain text; mkpath also creates Location itself.
        root.mkpath(QStringLiteral("Location/<b>bold"));
        root.mkpath(QStringLiteral("Oscilloscope"));
        paths.locationFolder = root.filePath(QStringLiteral("Location"));
        paths.oscilloscopeFolder = root.filePath(QStringLiteral("Oscilloscope"));
        // An empty file is enough, because only its name is listed.
        QFile f(root.filePath(QStringLiteral("Location/Dash.loc")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        sts.Run_App = true;
        sts.FNT_Family = QStringLiteral("DejaVu Sans");
        client.resize(1000, 800);
        client.show();
    }

    // Members are built in declaration order and later ones use earlier ones: lang reads tmp's
    // path, model takes sts, paths and lang, and widget takes model and sts and is placed in
    // client.
    QTemporaryDir tmp;
    Paths paths;
    STS_Record sts;
    Language lang{sts, tmp.path(), QStringLiteral("en")};
    FileDialog model{sts, paths, lang, nullptr};
    QWidget client;
    FileDialogWidget widget{model, sts, &client};
};

TEST_F(FileDialogWidgetTest, ShowsTheFolderAndForwardsClicks)
{
    EXPECT_TRUE(widget.isHidden());
    ASSERT_TRUE(model.open(FileDialog::LoadLayout));
    ASSERT_FALSE(widget.isHidden());
    // The panel leaves 50 px at each side and 80 px above and below in the 1000 by 800 client:
    // 1000 − 2·50 = 900 and 800 − 2·80 = 640.
    EXPECT_EQ(widget.geometry(), QRect(50, 80, 900, 640));
    EXPECT_EQ(widget.dirLabel()->text(), QStringLiteral("Location"));
    EXPECT_EQ(widget.dirLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(widget.pathLabel()->text(), paths.locationFolder);
    EXPECT_EQ(widget.actionButton()->text(), QStringLiteral("Load"));
    // Item 0 is the "<b>bold" folder and item 1 is Dash.loc.
    ASSERT_EQ(widget.list()->count(), 2);
    EXPECT_EQ(widget.list()->item(0)->data(Qt::UserRole).toString(),
              paths.locationFolder + QStringLiteral("/<b>bold"));

    // A narrow list shortens the paths in the middle.
    client.resize(200, 800);
    const QString shown = widget.list()->item(1)->text();
    EXPECT_TRUE(shown.contains(QStringLiteral(" .. "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("loc"))) << shown.toStdString();

    // The click is raised by emitting the list's own signal, and processEvents lets any queued
    // reaction run before the name box is read.
    emit widget.list()->itemClicked(widget.list()->item(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.nameBox()->text(), QStringLiteral("Dash"));

    widget.nameBox()->clear();
    widget.nameBox()->insert(QStringLiteral("missing"));
    EXPECT_EQ(model.name(), QStringLiteral("missing"));
    // Acting on a name with no file behind it empties the box and reports through the placeholder
    // text instead.
    widget.actionButton()->click();
    EXPECT_TRUE(widget.nameBox()->text().isEmpty());
    EXPECT_EQ(widget.nameBox()->placeholderText(), QStringLiteral("File does not exist"));

    // Entering the empty folder leaves the list with no rows, and the label shows the folder name
    // with its angle brackets.
    emit widget.list()->itemClicked(widget.list()->item(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.dirLabel()->text(), QStringLiteral("<b>bold"));
    EXPECT_EQ(widget.list()->count(), 0);

    model.close();
    EXPECT_TRUE(widget.isHidden());
}

// Two clicks in quick succession, as a widget receives them: press, release, then the double
// click in place of the second press, and its release.
void doubleClick(QListWidget *list, int row)
{
    // Item views handle mouse events on their viewport, so the point is taken in viewport
    // coordinates and the events go there.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QWidget *v = list->viewport();
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, v->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents(); // the first click is handled
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents();
}

TEST_F(FileDialogWidgetTest, ADoubleClickOpensAFileAndEntersAFolderOnce)
{
    QDir osc(paths.oscilloscopeFolder);
    osc.mkpath(QStringLiteral("2021/deeper"));
    for (const char *f : {"2021/a.osc", "run.osc"}) {
        QFile file(osc.filePath(QLatin1String(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::vector<QString> loaded;
    model.load = [&](const QString &path) {
        loaded.push_back(path);
        return true;
    };
    ASSERT_TRUE(model.open(FileDialog::LoadRecording));
    ASSERT_EQ(widget.list()->count(), 2); // "2021", "run.osc"

    // On a folder: the folder is entered, not the folder listed under the pointer inside it.
    doubleClick(widget.list(), 0);
    EXPECT_EQ(model.currentFolder(), osc.filePath(QStringLiteral("2021")));
    EXPECT_TRUE(loaded.empty());

    // On a file: it is loaded.
    model.up();
    // After going up, row 1 is checked before the double click, so a changed listing fails here
    // rather than as a wrong load.
    ASSERT_EQ(widget.list()->item(1)->data(Qt::UserRole).toString(), osc.filePath(QStringLiteral("run.osc")));
    doubleClick(widget.list(), 1);
    EXPECT_EQ(loaded, std::vector<QString>{osc.filePath(QStringLiteral("run.osc"))});
}

} // namespace
