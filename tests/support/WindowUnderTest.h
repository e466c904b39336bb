#pragma once
// The real window in virtual time against the simulated ECU in-process, with the shipped
// languages, styles and pictures, as the window tests drive it: started and closed on the same
// folders, with the settings menu's rows and lists picked as a user picks them. And the checks a
// user would make after each step: every text whole, readable and in the language shown; the
// oscilloscopes' scales drawn and their buttons captioned; every object inside its page; every
// form open with its title and its rows' texts.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "ScreenTexts.h"
#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_GEN.h"
#include "app/TForm_SEL.h"
#include "app/TForm_SET.h"
#include "dashboard/DashButtonWidget.h"
#include "dashboard/DashboardWidget.h"
#include "dashboard/edit/Fitting.h"
#include "data/RemoteControlWidget.h"
#include "records/LiveValues.h"
#include "records/ScaleGroups.h"
#include "scope/QtTraceDrawing.h"
#include "ui/ColourText.h"
#include "ui/QtTextMeasure.h"
#include "ui/StyleSheet.h"
#include "ui/TForm_Shell.h"
#include "ui/WindowFrameWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace qn::test {

struct WindowUnderTest {
    QTemporaryDir dir;
    Paths paths;
    VirtualClock clock;
    sim::EcuModel model{3};
    sim::EcuResponder ecu{model};
    SimPorts ports{clock, ecu};
    NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;
    QRect screen{0, 0, 1920, 1080};

    WindowUnderTest()
    {
        paths = shippedPaths(dir);
        QFile::copy(QStringLiteral(QN_RESOURCES "/qndiag.jpg"), paths.splashPicture);
    }
    ~WindowUnderTest() { closeWindow(); }

    // Settings as a user left them: the simulator's port with automatic connection, and more.
    void writeSettings(const QByteArray &more = QByteArray())
    {
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\n" + more + "\n[CON]\nType=0\nPort=" + ports.name.toUtf8() + "\nAuto=1\n");
    }
    // Started as the program starts, on a screen of the given work area; the first answers are in
    // when the link comes up.
    void startWindow(QRect workArea = QRect(0, 0, 1920, 1080), QSize size = QSize())
    {
        screen = workArea;
        core = std::make_unique<AppCore>(
            AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), screen.width(), screen.height(), {}});
        qApp->setStyleSheet(loadStyleSheet(paths, core->settings.sts.Style));
        window = std::make_unique<TForm_GEN>(*core, clock);
        window->frame()->screenWorkAreas = [this] { return QList<QRect>{screen}; };
        if (size.isValid())
            window->resize(size);
        window->show();
        settle(3000); // start-up, the connection, the first answers
        ASSERT_TRUE(window->startupComplete());
    }
    // Closed through its close path (settings and layout saved), as the user closes it.
    void closeWindow()
    {
        if (window)
            window->close();
        window.reset();
        core.reset();
        qApp->setStyleSheet(QString());
    }
    void settle(int ms = 200)
    {
        for (int step = 0; step < ms; step += 100) {
            QApplication::processEvents();
            clock.advance(std::min(100, ms - step));
        }
        QApplication::processEvents();
    }
    // Resized from outside (a window manager, a tool) in a few steps, as a drag sends them, and
    // left until the size has settled.
    void resizeTo(QSize size)
    {
        const QSize from = window->size();
        for (int i = 1; i <= 3; ++i) {
            window->resize(from + (size - from) * i / 3);
            settle(50);
        }
        settle(1000);
    }

    SecondaryForms &forms() { return *window->forms(); }
    DashboardWidget &dash() { return *window->dashboard(); }

    // A row of the settings menu, opened from the header's button when the menu is closed.
    void menuRow(int row)
    {
        if (!forms().settingsMenu()->isOpen()) {
            window->Button_Settings->click();
            settle();
        }
        click(forms().settingsMenu()->item(row));
        settle();
    }
    // The entry of that name in the settings menu's language (row 1) or style (row 2) list.
    void choose(int row, const QString &entry)
    {
        menuRow(row);
        TForm_SEL *sel = forms().selection();
        ASSERT_TRUE(sel->isOpen());
        QRadioButton *radio = nullptr;
        for (QRadioButton *b : sel->radioButtons())
            if (b->text() == entry)
                radio = b;
        ASSERT_NE(radio, nullptr) << entry.toStdString();
        radio->click();
        settle();
        closeForms();
    }
    void closeForms()
    {
        for (TForm_Shell *f : window->findChildren<TForm_Shell *>())
            if (f->isOpen())
                f->closeForm();
        settle();
    }

    // The names the window shows as they are, in every language: the ECU's, the port's, the font's,
    // the colours' (the platform's colour names), the languages' and styles' own names, the
    // program's, and the About box's address.
    QSet<QString> names() const
    {
        const STS_Record &s = core->settings.sts;
        QStringList texts{core->config.ECU_Name, core->config.ECU_Version, core->config.CAR_Numder, s.CON_Port,
                          s.CON_Name, s.FNT_Family, paths.programName, QStringLiteral("English Deutsch Russian"),
                          QStringLiteral("Classic Transparent Dark Light Air"),
                          // Live values 2 to 4 are named literally; the range ends are "Min" and "Max".
                          QStringLiteral("TPS Min Max"),
                          // The About box: the project's address, e-mail and web, and its licence.
                          QStringLiteral("Injector Yard Vaporton VT support qndiag org https GNU GPL")};
        texts << colourToText(s.FNT_Color);
        const ColourTables &colours = core->settings.colours;
        for (uint32_t c : colours.general)
            texts << colourToText(c);
        for (uint32_t c : colours.trace)
            texts << colourToText(c);
        for (uint32_t c : colours.scale)
            texts << colourToText(c);
        QSet<QString> out;
        for (const QString &t : texts)
            for (const QString &w : wordsOf(t))
                out.insert(w);
        return out;
    }

    // Every text on screen is a text of the language shown (none left from the one before), whole
    // and readable.
    void expectTextsIn(const std::string &where)
    {
        QApplication::processEvents();
        SCOPED_TRACE(where);
        const QString language = core->settings.sts.Language;
        const std::vector<std::string> foreign = foreignWords(screenTexts(window.get()), vocabulary(language), names());
        std::string all;
        for (const std::string &f : foreign)
            all += f + "\n";
        EXPECT_TRUE(foreign.empty()) << foreign.size() << " texts not in " << language.toStdString() << ":\n" << all;
        Legibility legible;
        legible.window = window.get();
        legible.bottomPanel = window->Panel_Bottom;
        legible.check(window.get());
        EXPECT_TRUE(legible.faults.empty()) << legible.report();
    }

    // Every scale image of every oscilloscope shows the picture its group and range give in the
    // settings' font; every scale button shows its group's unit; the ruled backgrounds are drawn.
    void expectScalesShown(const std::string &where)
    {
        SCOPED_TRACE(where);
        const STS_Record &sts = core->settings.sts;
        const QtTextMeasure measure(sts.FNT_Family, sts.FNT_Style);
        ASSERT_FALSE(core->board.scopes.empty());
        for (size_t o = 0; o < core->board.scopes.size(); ++o) {
            const OSC_Record &r = core->board.scopes[o];
            ASSERT_FALSE(r.Img.empty());
            ASSERT_EQ(r.Btn.size(), r.Img.size());
            for (size_t p = 0; p < r.Img.size(); ++p) {
                const DashImageWidget *img = dash().image(r.Img[p]);
                ASSERT_NE(img, nullptr);
                const int g = r.Num[p];
                EXPECT_TRUE(hasInk(img->bitmap())) << "scale " << o << "/" << p << " is blank";
                EXPECT_EQ(img->bitmap(), QtTraceDrawing::scale(img->size(), g, r.range(g),
                                                               core->settings.colours.scale[size_t(g)], measure, sts.FNT_Size))
                    << "scale " << o << "/" << p << " not drawn in the current font";
                EXPECT_EQ(dash().button(r.Btn[p])->text(), scaleUnitText(g, core->language))
                    << "button " << o << "/" << p;
            }
            for (int i : core->board.findElements(r.Box, ElementKind::OscLine))
                EXPECT_TRUE(hasInk(dash().image(i)->bitmap())) << "ruled background of " << o;
        }
    }

    // Every object inside its page (each page shown in turn, as the user sees it), every object of
    // the bottom panel inside it and clear of the remote control, and each set's objects spread over
    // most of the width the fit gives them in this window: fitted to the room, not left at another
    // size.
    void expectFitted(const std::string &where)
    {
        SCOPED_TRACE(where);
        const DashboardModel &board = core->board;
        const FitGeometry geo = window->fitGeometry();
        const int shown = window->TabControl->currentIndex();
        for (int page = 1; page <= 5; ++page) {
            window->TabControl->setCurrentIndex(page - 1);
            QApplication::processEvents();
            const QScrollArea *box = window->VertScrollBox[size_t(page - 1)];
            const QRect room(QPoint(0, 0), box->viewport()->size());
            QRect extent;
            for (int a : board.objectsOnPage(page)) {
                const QRect r = dash().objectPanel(a)->geometry();
                EXPECT_TRUE(room.contains(r)) << "object " << a << " of page " << page << " at " << r.x() << ","
                                              << r.y() << " " << r.width() << "x" << r.height() << " outside "
                                              << room.width() << "x" << room.height();
                extent |= r;
            }
            if (!extent.isEmpty()) {
                EXPECT_GE(extent.width(), 0.9 * fitTarget(page, geo).width()) << "page " << page << " not fitted";
            }
        }
        window->TabControl->setCurrentIndex(shown);
        QApplication::processEvents();
        const QRect bottom(QPoint(0, 0), window->Panel_Bottom->size());
        const QRect remote = window->remoteControl()->geometry();
        ASSERT_TRUE(window->remoteControl()->isVisible());
        EXPECT_TRUE(bottom.contains(remote));
        QRect extent;
        for (int a : board.objectsOnPage(0)) {
            const QRect r = dash().objectPanel(a)->geometry();
            EXPECT_TRUE(bottom.contains(r)) << "bottom object " << a;
            EXPECT_FALSE(r.intersects(remote)) << "bottom object " << a << " under the remote control";
            extent |= r;
        }
        EXPECT_GE(extent.width(), 0.9 * fitTarget(0, geo).width()) << "the bottom panel's objects not fitted";
    }

    // Every open form has its title, and every row of it a text.
    void expectFormsTitled(const std::string &where)
    {
        SCOPED_TRACE(where);
        int open = 0;
        for (TForm_Shell *f : window->findChildren<TForm_Shell *>()) {
            if (!f->isOpen())
                continue;
            ++open;
            EXPECT_FALSE(f->Label_Header->text().trimmed().isEmpty()) << "a form of kind " << f->kind() << " has no title";
            for (int i = 0; i < f->itemCount(); ++i) {
                if (f->item(i)->isVisibleTo(f)) {
                    EXPECT_FALSE(f->item(i)->text().trimmed().isEmpty())
                        << "row " << i << " of the form of kind " << f->kind() << " has no text";
                }
            }
        }
        EXPECT_GT(open, 0) << "no form is open";
    }

    static bool hasInk(const QImage &img)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 0)
                    return true;
        return false;
    }
};

} // namespace qn::test
