#pragma once
// What the window shows as text, for the window tests: every text on screen (dashboard texts and
// captions, the status strip, the message bar, the labels, buttons and list rows of every open
// form), the words of each language's texts, and whether each text is whole and big enough to read.
//
// Whole: a dashboard text (painted by FittedTextWidget or DashButtonWidget) is painted into an
// image larger than its box, exactly as the widget paints it, and no inked pixel may lie outside the
// box nor outside what its parents leave visible. A label, button or list row of a form needs the
// room its text takes in its font (the toolkit's own measure of the widget) and that room must not
// be hidden by a parent; a vertical scroll area may hide rows below (it scrolls), nothing may be cut
// at the sides. Readable: capitals at least a few pixels high.

#include "dashboard/DashButtonWidget.h"
#include "ui/FittedTextWidget.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace qn::test {

// ---- what is shown ---------------------------------------------------------------------------

struct ScreenText {
    QWidget *widget = nullptr;
    QString text;
    QString what; // the kind of control and its name, for messages
};

inline QString describe(const QWidget *w)
{
    QString path;
    for (const QWidget *p = w; p && path.count('/') < 3; p = p->parentWidget())
        path = QStringLiteral("/%1:%2").arg(QLatin1String(p->metaObject()->className()), p->objectName()) + path;
    return path;
}

// Whether w is shown: visible up to root, and not hidden entirely by its parents.
inline bool shownIn(QWidget *w, QWidget *root)
{
    if (!w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0)
        return false;
    QRect visible = w->rect();
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        visible &= QRect(w->mapFrom(p, QPoint(0, 0)), p->size());
        if (p == root)
            break;
    }
    return !visible.isEmpty();
}

// Every text shown under root.
inline std::vector<ScreenText> screenTexts(QWidget *root)
{
    std::vector<ScreenText> out;
    const auto add = [&out](QWidget *w, const QString &text) {
        if (!text.trimmed().isEmpty())
            out.push_back({w, text, describe(w)});
    };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!shownIn(w, root))
            continue;
        if (auto *t = qobject_cast<FittedTextWidget *>(w))
            add(w, t->text());
        else if (auto *l = qobject_cast<QLabel *>(w))
            add(w, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(w, b->text());
        else if (auto *e = qobject_cast<QLineEdit *>(w); e && e->text().isEmpty())
            add(w, e->placeholderText());
        else if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(w, tabs->tabText(i));
        else if (auto *list = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < list->count(); ++i)
                if (!list->item(i)->isHidden() && list->visualItemRect(list->item(i)).intersects(list->viewport()->rect()))
                    add(w, list->item(i)->text());
    }
    return out;
}

// ---- words of a language ---------------------------------------------------------------------

// The words of a text: runs of two letters or more, in lower case (a soft hyphen joins the parts of
// a word it may break).
inline QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (word.size() >= 2)
            words << word.toLower();
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isLetter())
            word += c;
        else if (c != QChar(0x00AD))
            flush();
    }
    flush();
    return words;
}

// The words of every text of a language: the built-in English, or the language's shipped file.
inline QSet<QString> vocabulary(const QString &language)
{
    STS_Record sts;
    sts.Run_App = true;
    sts.Language = language;
    Language lang(sts, QStringLiteral(QN_RESOURCES "/Language"), QStringLiteral("en"));
    Language::Session session(lang);
    QSet<QString> words;
    for (const QString &key : Language::builtInKeys())
        for (const QString &w : wordsOf(lang.text(key)))
            words.insert(w);
    return words;
}

// The shown texts with a word that is neither a word of the language nor one of the names the
// program shows as they are (allowed: device, file, font and colour names, the program's name...).
inline std::vector<std::string> foreignWords(const std::vector<ScreenText> &texts, const QSet<QString> &language,
                                             const QSet<QString> &allowed)
{
    std::vector<std::string> out;
    for (const ScreenText &t : texts) {
        QStringList foreign;
        for (const QString &w : wordsOf(t.text))
            if (!language.contains(w) && !allowed.contains(w))
                foreign << w;
        if (!foreign.isEmpty())
            out.push_back(QStringLiteral("\"%1\" (%2): %3").arg(t.text, t.what, foreign.join(' ')).toStdString());
    }
    return out;
}

// ---- whole and readable ------------------------------------------------------------------------

// Pixels of ink around a box that the check looks at: more than any glyph overhangs.
constexpr int Spill = 40;
// Anti-aliased fringe lighter than this is not ink a reader sees.
constexpr int InkAlpha = 96;

struct Ink {
    QRect box; // the text's box, in the widget
    QRect ink; // the painted pixels, in the widget; empty for an empty text
};

inline Ink inkOf(QWidget *w, const std::function<void(QPainter &, const QRectF &)> &paint, const QRectF &box)
{
    QImage img(w->width() + 2 * Spill, w->height() + 2 * Spill, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(Spill, Spill);
        paint(p, box);
    }
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) >= InkAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    Ink r;
    r.box = box.toAlignedRect();
    if (right >= 0)
        r.ink = QRect(QPoint(left - Spill, top - Spill), QPoint(right - Spill, bottom - Spill));
    return r;
}

// The part of w that its parents leave on screen, in w's coordinates. With scrolled set, what is
// above or below a scroll area's viewport is not hidden (the list scrolls it into view), only what
// is beyond its sides.
inline QRect visiblePart(QWidget *w, QWidget *window, bool scrolled = false)
{
    QRect visible = w->rect();
    bool inViewport = false;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        QRect parentInW(w->mapFrom(p, QPoint(0, 0)), p->size());
        auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
        inViewport = inViewport || (scrolled && area && area->viewport() == p);
        if (inViewport) {
            parentInW.setTop(visible.top());
            parentInW.setBottom(visible.bottom());
        }
        visible &= parentInW;
        if (p == window)
            break;
    }
    return visible;
}

inline bool insideScrollArea(QWidget *w, QWidget *window)
{
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

struct Legibility {
    QWidget *window = nullptr;
    // Capitals at least this many pixels high: on the dashboard, in forms and on the bottom panel,
    // which is read at a glance while driving.
    double minCapHeight = 6;
    double minFormCapHeight = 7;
    double minBottomCapHeight = 9;
    QWidget *bottomPanel = nullptr;
    std::vector<std::string> faults;

    void fault(const char *why, QWidget *w, const QString &text, const QString &detail)
    {
        faults.push_back(QStringLiteral("%1: \"%2\" (%3%4)")
                             .arg(QLatin1String(why), text, describe(w), detail.isEmpty() ? QString() : ", " + detail)
                             .toStdString());
    }

    void checkPainted(QWidget *w, const std::function<void(QPainter &, const QRectF &)> &paint, const QRectF &box,
                      const QString &text)
    {
        if (text.isEmpty())
            return;
        const Ink ink = inkOf(w, paint, box);
        const QString sizes = QStringLiteral("box %1x%2 at %3,%4, ink %5x%6 at %7,%8, %9 pt")
                                  .arg(ink.box.width())
                                  .arg(ink.box.height())
                                  .arg(ink.box.x())
                                  .arg(ink.box.y())
                                  .arg(ink.ink.width())
                                  .arg(ink.ink.height())
                                  .arg(ink.ink.x())
                                  .arg(ink.ink.y())
                                  .arg(w->font().pointSizeF());
        if (ink.ink.isEmpty()) {
            fault("no ink", w, text, sizes);
            return;
        }
        const double cap = QFontMetricsF(w->font()).capHeight();
        const bool bottom = bottomPanel && bottomPanel->isAncestorOf(w);
        if (cap < (bottom ? minBottomCapHeight : minCapHeight))
            fault(bottom ? "too small to read on the bottom panel" : "too small to read", w, text,
                  sizes + QStringLiteral(", capitals %1 px").arg(cap, 0, 'f', 1));
        if (!ink.box.contains(ink.ink))
            fault("cut by its box", w, text, sizes);
        else if (!visiblePart(w, window).contains(ink.ink))
            fault("cut by a parent", w, text, sizes);
    }

    // A form's control needs `need` (in its coordinates) for its text.
    void checkRoom(QWidget *w, const QString &text, const QRect &need, const QFont &font)
    {
        if (text.trimmed().isEmpty())
            return;
        const QString sizes = QStringLiteral("needs %1x%2 at %3,%4, has %5x%6")
                                  .arg(need.width())
                                  .arg(need.height())
                                  .arg(need.x())
                                  .arg(need.y())
                                  .arg(w->width())
                                  .arg(w->height());
        // Glyph-only captions (the close cross, the menu's arrow) have no capitals to measure.
        const bool words = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (words && QFontMetricsF(font).capHeight() < minFormCapHeight)
            fault("too small to read", w, text, sizes + QStringLiteral(", %1 pt").arg(font.pointSizeF()));
        // One pixel of rounding either way.
        const QRect has = w->rect().adjusted(-1, -1, 1, 1);
        if (need.left() < has.left() || need.right() > has.right() || need.top() < has.top() ||
            need.bottom() > has.bottom()) {
            fault("cut by its own size", w, text, sizes);
            return;
        }
        const QRect visible = visiblePart(w, window, insideScrollArea(w, window)).adjusted(-1, -1, 1, 1);
        const QRect needed = need & w->rect();
        if (!visible.contains(needed))
            fault("cut by a parent", w, text,
                  sizes + QStringLiteral(", shown %1x%2 at %3,%4")
                              .arg(visible.width() - 2)
                              .arg(visible.height() - 2)
                              .arg(visible.x() + 1)
                              .arg(visible.y() + 1));
    }

    // Where a text of this width and height sits in rect with the alignment.
    static QRect placed(const QRect &rect, QSize size, Qt::Alignment a)
    {
        return QStyle::alignedRect(Qt::LeftToRight, a, size, rect);
    }

    void checkLabel(QLabel *l)
    {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return;
        const QRect contents = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics fm(l->font());
        QSize size;
        if (l->wordWrap())
            size = fm.boundingRect(contents, Qt::TextWordWrap, l->text()).size(); // a word wider than the label shows
        else
            size = fm.size(0, l->text());
        checkRoom(l, l->text(), placed(contents, size, l->alignment()), l->font());
    }

    void checkButton(QAbstractButton *b)
    {
        if (b->text().isEmpty() || qobject_cast<DashButtonWidget *>(b))
            return;
        const QFontMetrics fm(b->font());
        QRect contents = b->rect();
        if (auto *push = qobject_cast<QPushButton *>(b)) {
            QStyleOptionButton o;
            o.initFrom(push);
            o.text = push->text();
            contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &o, push);
        } else if (auto *radio = qobject_cast<QRadioButton *>(b)) {
            QStyleOptionButton o;
            o.initFrom(radio);
            o.text = radio->text();
            contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, radio);
        } else if (auto *check = qobject_cast<QCheckBox *>(b)) {
            QStyleOptionButton o;
            o.initFrom(check);
            o.text = check->text();
            contents = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, check);
        }
        const QSize size = fm.size(Qt::TextShowMnemonic, b->text());
        const Qt::Alignment a = qobject_cast<QRadioButton *>(b) || qobject_cast<QCheckBox *>(b)
                                    ? Qt::AlignLeft | Qt::AlignVCenter
                                    : Qt::AlignCenter;
        checkRoom(b, b->text(), placed(contents, size, a), b->font());
    }

    void checkList(QListWidget *list)
    {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const QRect r = list->visualItemRect(item);
            if (item->isHidden() || !r.intersects(list->viewport()->rect()) || item->text().isEmpty())
                continue;
            const QFont font = item->font();
            const QFontMetrics fm(font);
            // The check indicator or icon in front of the text.
            const int lead = item->data(Qt::CheckStateRole).isValid() || !item->icon().isNull() ? 24 : 0;
            QRect need(r.left() + lead, r.top(), fm.horizontalAdvance(item->text()), fm.height());
            need.moveTop(r.top() + (r.height() - fm.height()) / 2);
            if (QFontMetricsF(font).capHeight() < minFormCapHeight)
                fault("too small to read", list, item->text(), QStringLiteral("%1 pt").arg(font.pointSizeF()));
            if (need.right() > list->viewport()->width())
                fault("cut by the list's width", list, item->text(),
                      QStringLiteral("needs %1, has %2").arg(need.right()).arg(list->viewport()->width()));
        }
    }

    // Every dashboard text and caption under root, and every text of the forms open in it.
    void check(QWidget *root)
    {
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (!shownIn(w, window))
                continue;
            if (auto *t = qobject_cast<FittedTextWidget *>(w))
                checkPainted(
                    t, [t](QPainter &p, const QRectF &box) { t->paintText(p, box); }, t->textBox(), t->text());
            else if (auto *b = qobject_cast<DashButtonWidget *>(w))
                checkPainted(
                    b, [b](QPainter &p, const QRectF &box) { b->paintCaption(p, box); }, b->textBox(), b->text());
            else if (auto *l = qobject_cast<QLabel *>(w))
                checkLabel(l);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                checkButton(button);
            else if (auto *list = qobject_cast<QListWidget *>(w))
                checkList(list);
            else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                checkRoom(spin, spin->text(), QRect(QPoint(0, 0), spin->minimumSizeHint()), spin->font());
        }
    }

    std::string report()
    {
        std::string all;
        for (const std::string &f : faults)
            all += f + "\n";
        faults.clear();
        return all;
    }
};

} // namespace qn::test
