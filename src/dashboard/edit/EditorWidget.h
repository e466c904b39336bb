#pragma once
// The dashboard editor on screen: the two toolbars with their pictures and the selector button
// while the editor is active, the selection frame with grips and the guide lines around the
// selected object, the object editor in place of the pages, the arrangement menu, and the pointer
// on the dashboard and its pages fed to the editing rules (presses, drags, drops, swipes, long
// taps). The rules live in DashboardEditing; this class builds and removes controls as they say.

#include "dashboard/edit/DashboardEditing.h"
#include "dashboard/edit/Fitting.h"
#include "dashboard/edit/GripFrameWidget.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace qn {

class DashboardWidget;
class Language;
class LiveTable;
class ObjectEditorWidget;
class RemoteControlWidget;
class TForm_GDP;
struct ColourTables;

class EditorWidget final : public QObject {
    Q_OBJECT
public:
    // The window's controls the editor works on.
    struct Parts {
        QWidget *window = nullptr;
        QVBoxLayout *windowLayout = nullptr; // header above the content
        QFrame *header = nullptr;
        QVBoxLayout *contentLayout = nullptr; // pages, status strip, bottom panel
        QFrame *bottomPanel = nullptr;
        QTabWidget *tabs = nullptr;
        std::array<QWidget *, PageCount> pages{}; // 0 the bottom panel, 1..5 the page contents
        RemoteControlWidget *remoteControl = nullptr;
        DashboardWidget *dashboard = nullptr;
    };
    struct Deps {
        DashboardEditing &editing;
        DashboardModel &board;
        STS_Record &sts;
        const ColourTables &colours;
        Language &language;
        const LiveTable &live;
        QString picturesFolder; // the toolbar pictures
        QString picturePath;    // the program picture of picture elements
        std::function<void()> reload;            // the dashboard built again from the working file
        std::function<void()> resetToDefault;    // the default layout written, built and fitted
        std::function<void()> refresh;           // one dashboard refresh
        std::function<FitGeometry()> fitGeometry;
        std::function<void()> openGeneralData;
        std::function<void()> openColourPicker;
        std::function<void()> removeSplitter;
        std::function<void(bool on)> statusStripHeld;
    };

    EditorWidget(Deps deps, Parts parts, QObject *parent = nullptr);
    ~EditorWidget() override;

    // The window's areas as the editing rules see them.
    EditArea area() const;
    // The arrangement menu's "Full_Screen": the current page and the bottom panel fitted.
    void fitScreen();

    // The arrangement menu form (adopted by the secondary forms).
    TForm_GDP *arrangementForm() const { return m_gdp.get(); }

    // For tests and screenshots; nullptr while not shown.
    QFrame *topToolbar() const { return m_top; }
    QFrame *bottomToolbar() const { return m_bottom; }
    QToolButton *topButton(int n) const;    // 1..8
    QToolButton *bottomButton(int n) const; // 1..8
    QToolButton *selectorButton() const { return m_selector; }
    GripFrameWidget *selectionFrame() const { return m_frame; }
    const std::vector<GuideLineWidget *> &guides() const { return m_guides; }
    ObjectEditorWidget *objectEditor() const { return m_objectEditor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showToolbars(bool on);
    void updateTopButtons();
    void placeSelector();
    void syncSelection();
    void showObjectEditor(bool open);
    void pressed(DashList list, int index, QPointF global);
    void moved(QPointF global);
    void released(QPointF global);

    Deps m_deps;
    Parts m_parts;
    QFrame *m_top = nullptr;
    QFrame *m_bottom = nullptr;
    std::vector<QToolButton *> m_topButtons;    // by number - 1
    std::vector<QToolButton *> m_bottomButtons;
    QToolButton *m_selector = nullptr;
    QPointer<GripFrameWidget> m_frame;
    std::vector<GuideLineWidget *> m_guides;
    ObjectEditorWidget *m_objectEditor = nullptr;
    std::unique_ptr<TForm_GDP> m_gdp;
};

} // namespace qn
