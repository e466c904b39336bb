#pragma once
// The frame every pop-up form of the program is built on: a borderless panel over the main
// window, at its top right, with a header line, a close button and a scrolling list of rows,
// sized to its content. It is a child of the main window rather than a window of its own, so
// that it lands at the main window's corner whatever the window manager allows; it takes the
// main window's style sheet by inheritance.

#include "ui/FormRegistry.h"
#include "ui/FormRow.h"
#include "ui/QtTextMeasure.h"
#include "ui/SubFormShell.h"

#include <QColor>
#include <QFrame>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace qn {

struct STS_Record;

// One row of the list: a text, a detail line below it and an optional "more" arrow.
class ShellRow : public QFrame {
    Q_OBJECT
public:
    ShellRow(int tag, QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setText(const QString &text);
    QString text() const;
    void setDetail(const QString &detail);
    QString detail() const;
    void setMore(bool on);
    bool more() const;
    // The accessory at the right edge: nothing, the "more" arrow or a check mark.
    void setAccessory(Accessory a);
    Accessory accessory() const { return m_accessory; }
    // Text, detail, accessory and whether it can be clicked.
    void setRow(const FormRow &row);
    // A control of the row's own, at its right edge before the accessory (the scan indicator).
    void addSideWidget(QWidget *w);

    QLabel *textLabel() const { return m_text; }
    QLabel *detailLabel() const { return m_detail; }

    std::function<void(int tag)> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_tag;
    QLabel *m_text;
    QLabel *m_detail;
    QLabel *m_more;
    QHBoxLayout *m_layout;
    Accessory m_accessory = Accessory::None;
    bool m_pressed = false;
};

class TForm_Shell : public QFrame, public RegisteredForm {
    Q_OBJECT
public:
    // kind: the sub-form kind (1 .. 11) that decides the minimum width and the final fit.
    TForm_Shell(int kind, QWidget *mainWindow, const STS_Record &settings);
    ~TForm_Shell() override;

    int kind() const { return m_kind; }
    int formKind() const override { return m_kind; }
    QWidget *mainWindow() const { return m_main; }

    // The standard parts.
    QFrame *Panel;
    QFrame *Panel_Header;
    QLabel *Label_Header;
    QToolButton *Button_Close;
    QScrollArea *ScrollBox;
    QWidget *ListBox;

    void setHeader(const QString &text);

    // Replaces the list by n + 1 rows with tags 0 .. n, each with an empty detail and the "more"
    // arrow.
    void listItems(int n);
    int itemCount() const { return static_cast<int>(m_rows.size()); }
    ShellRow *item(int i) const;
    void setItem(int i, const QString &text, const QString &detail);
    // The list as a model describes it: rows are added or removed to match, then set.
    void setRows(const std::vector<FormRow> &rows);

    // Forms with a list of their own (radio buttons, a list box, the About box's lines) put their
    // controls here instead of rows; clearList() frees them (and any rows).
    void clearList();
    void appendToList(QWidget *w);
    QVBoxLayout *listLayout() const { return m_listLayout; }

    // A row was clicked; the argument is its tag.
    std::function<void(int tag)> onItemClick;
    // The final fit is due in 50 ms through the event queue (event 10 with the kind as its tag);
    // the owner calls finalFit() of the form of that kind when the event comes. Without an owner
    // the form fits itself at once.
    std::function<void(int kind)> requestFinalFit;
    std::function<void()> onClosed;

    bool isOpen() const override { return m_open; }
    // Opens the form: placed, texts set (retext), sized to its list and raised above the main
    // window's other children.
    virtual void showForm();
    void closeForm() override;
    // The form's text routine, run at every showing.
    virtual void setTexts() {}
    // The text routine again while the form is open (a new language, a new choice), and the form
    // sized to its new texts.
    void retext() override;
    // The font colour again against the style's ground.
    void restyle() override;
    // The settings font on every text, and the form sized again when it is open.
    void refont() override;

    // Sizes the form to its content; the list forms size as lists, others by their own rule.
    virtual void sizeForm();
    // The sizing steps, for forms that build their own content.
    void place();
    void sizeAsList();
    void queueFinalFit();
    void finalFit();
    // Glues the open form to the main window's top right after the main window changed size.
    void followMainWindow() override;

    // The size the form had after its last final fit (0 before the first).
    int naturalWidth() const { return m_naturalWidth; }
    int naturalHeight() const { return m_naturalHeight; }

    // The measuring font: the settings font.
    QtTextMeasure measure() const;
    int fontSize() const;
    // The colour the form's texts are drawn in: the font colour, or the style's text colour where
    // the font colour would not read on the form's ground.
    QColor textColour() const { return m_textColour; }
    // Gives a control of the form the settings font (a control added after the form was built).
    void applyFontTo(QWidget *w) const;

protected:
    // The connection form hides its Bluetooth row at times; its list then counts three rows.
    virtual bool bluetoothItemHidden() const { return false; }
    // A form's own last step of the final fit (the colour form places its button).
    virtual void afterFinalFit() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The settings font on the header and the rows; forms with controls of their own add them.
    virtual void applyFont();
    const STS_Record &settings() const { return m_settings; }

private:
    subform::Rect mainRect() const;
    void applyTextColour(bool force);

    int m_kind;
    QWidget *m_main;
    const STS_Record &m_settings;
    QVBoxLayout *m_listLayout;
    std::vector<ShellRow *> m_rows;
    bool m_open = false;
    QColor m_textColour;
    uint32_t m_colourFor = 0;
    QString m_colourSheet;
    int m_naturalWidth = 0;
    int m_naturalHeight = 0;
};

} // namespace qn
