#pragma once
// The object editor on screen, in place of the dashboard pages: a column of add buttons (one per
// element kind), the preview area that shows the elements as the dashboard will, and below it the
// frame area with frame 0 for the object and one frame with grips per element. It follows the
// ObjectEditor model after every change and forwards the pointer to it.

#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QFrame;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace qn {

class GripFrameWidget;
class GuideLineWidget;
class Language;
class LiveTable;
class ObjectEditor;
class QtTextMeasure;
struct ColourTables;
struct STS_Record;

class ObjectEditorWidget final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        ObjectEditor &objects;
        Language &language;
        const STS_Record &sts;
        const ColourTables &colours;
        const LiveTable &live;
        QString picturePath;
    };

    ObjectEditorWidget(Deps deps, QWidget *parent);
    ~ObjectEditorWidget() override;

    // The size of the preview area (the frame area below it is as large).
    QSizeF areaSize() const;
    // Builds the add buttons for the object kind being edited and shows the model.
    void sync();

    // For tests and screenshots.
    QFrame *previewArea() const { return m_previewArea; }
    QFrame *frameArea() const { return m_frameArea; }
    GripFrameWidget *frame(int i) const;
    QWidget *preview(int element) const; // element 1..n
    QToolButton *addButton(int elementKind) const;
    const std::vector<QToolButton *> &addButtons() const { return m_addButtons; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Preview {
        QWidget *widget = nullptr;
        int kind = 0;
        QSize size;
        uint32_t colour = 0;
    };
    void buildButtons();
    void rebuildFrames();
    void placeFrames();
    void refreshPreview(size_t i, bool force);
    void placeGuides();
    void freeFrames();

    Deps m_deps;
    std::unique_ptr<QtTextMeasure> m_measure;
    QScrollArea *m_buttonBox = nullptr;
    QWidget *m_buttonList = nullptr;
    QVBoxLayout *m_buttonLayout = nullptr;
    std::vector<QToolButton *> m_addButtons;
    int m_buttonsFor = -1; // the object kind the buttons were built for
    QFrame *m_previewArea = nullptr;
    QFrame *m_frameArea = nullptr;
    QFrame *m_previewPanel = nullptr;
    QFrame *m_previewOutline = nullptr;
    std::vector<GripFrameWidget *> m_frames;
    std::vector<int> m_kinds;
    std::vector<Preview> m_previews; // by frame index; 0 unused
    std::vector<GuideLineWidget *> m_guides;
    QPointF m_press;
    uint32_t m_accent = 0xFFFFFFFF;
};

} // namespace qn
