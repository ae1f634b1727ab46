/*
 * Walks the widgets below a window and returns what is wrong as lines of text, an empty list when
 * nothing was found. PseudoTranslator puts "[~" in front of every text it translates, and
 * untranslated_or_cut looks for that mark and compares the size controls want with the size they
 * have. The mirror check takes two steps: places_of records the left-to-right layout, then
 * overlaps_or_unmirrored compares the right-to-left one with it. Both must see the same controls
 * in the same order, since place_key builds on their index.
 */
#include "window_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTreeWidget>
#include <cstdlib>

namespace zk::test {

namespace {

// Data, not the window's own texts: made of the rules' data words, digits
// and punctuation (a version, a port, an address).
bool is_data(const QString& text, const WindowTextRules& rules) {
    // With "kim" as a data word, "kim:517" shrinks to ":517" and counts as data, while "Port 517"
    // keeps its letters and does not. Words go in list order, so a short one ahead of a longer one
    // that contains it leaves a remainder: "bob" before "bobby" leaves "by".
    QString rest = text;
    for (const QString& word : rules.data)
        rest.remove(word);
    // Two adjacent ASCII letters make a text; a lone one, as in "v1.2", does not.
    return !rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}")));
}

void check_marked(const QString& what, const QString& text, const WindowTextRules& rules,
                  QStringList& faults) {
    // The mark may stand anywhere, so a text joined from translated and plain parts passes once
    // one part is marked.
    if (text.trimmed().isEmpty() || text.contains(QStringLiteral("[~")) || is_data(text, rules))
        return;
    faults << QStringLiteral("%1: \"%2\"").arg(what, text);
}

QString name_of(const QWidget* widget) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                       widget->objectName());
}

void check_menu(QMenu* menu, const WindowTextRules& rules, QStringList& faults) {
    // A submenu can be reached through its parent's action and again as a child of the window, so
    // one unmarked text may be reported more than once.
    check_marked(QStringLiteral("menu"), menu->title(), rules, faults);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        check_marked(QStringLiteral("menu item"), action->text(), rules, faults);
        check_marked(QStringLiteral("menu tip"), action->statusTip(), rules, faults);
        if (action->menu())
            check_menu(action->menu(), rules, faults);
    }
}

// A control's key among the window's controls, the same in both directions.
QString place_key(const QList<QWidget*>& all, QWidget* widget) {
    // The index tells apart controls with the same class and object name: an unnamed label at
    // index 7 gets "QLabel #7".
    return name_of(widget) + u'#' + QString::number(all.indexOf(widget));
}

// A bare frame drawn behind the controls it boxes.
bool is_backdrop(const QWidget* widget) {
    // Compares the exact class, because a cast to QFrame would also accept its subclasses, QLabel
    // among them.
    return widget->metaObject() == &QFrame::staticMetaObject;
}

} // namespace

// Marks the text and makes it 40 % longer; a menu item's shortcut (after a
// tab) stays as it is.
QString PseudoTranslator::translate(const char*, const char* source, const char*, int n) const {
    QString text = QString::fromUtf8(source);
    if (n >= 0)
        text.replace(QStringLiteral("%n"), QString::number(n));
    const qsizetype tab = text.indexOf(u'\t');
    const QString shortcut = tab >= 0 ? text.mid(tab) : QString();
    if (tab >= 0)
        text.truncate(tab);
    // Four tenths of the length, rounded up, with the marks on top: "Save" has 4 characters, gets
    // 2 more and becomes "[~Save~~~]", 10 in all.
    const qsizetype longer = (text.size() * 4 + 9) / 10;
    return QStringLiteral("[~") + text + QString(longer, u'~') + QStringLiteral("~]") + shortcut;
}

QStringList untranslated_or_cut(QWidget* window, const WindowTextRules& rules) {
    QStringList faults;
    check_marked(QStringLiteral("window title"), window->windowTitle(), rules, faults);
    check_marked(QStringLiteral("window tip"), window->toolTip(), rules, faults);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Asks whether the control would show along with window, so window itself need not be on
        // screen, and controls hidden on purpose are skipped.
        if (!widget->isVisibleTo(window))
            continue;
        const QString name = name_of(widget);
        check_marked(name + QStringLiteral(" tip"), widget->toolTip(), rules, faults);
        check_marked(name + QStringLiteral(" accessible name"), widget->accessibleName(), rules,
                     faults);
        QString text;
        // A label without text, such as one showing a picture, matches none of the later branches
        // either.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            text = label->text();
            check_marked(name, text, rules, faults);
            // An eliding label cuts by design and carries the whole text as a tip.
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(label->width()) <= label->height()
                                  : label->sizeHint().width() <= label->width();
            // A wrapping label is judged by the height it needs at its present width, any other by
            // width alone. The rule is called only for labels that don't fit, and it must hold a
            // function, as calling an empty one throws.
            if (!fits && !rules.cuts_by_design(widget))
                faults << QStringLiteral("%1 cut: \"%2\"").arg(name, text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
                   button && !button->text().isEmpty()) {
            check_marked(name, button->text(), rules, faults);
            if (button->sizeHint().width() > button->width())
                faults << QStringLiteral("%1 cut: \"%2\"").arg(name, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            check_marked(name, group->title(), rules, faults);
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            // Only the headings are checked; the rows are not looked at.
            for (int column = 0; column < tree->columnCount(); ++column)
                check_marked(name + QStringLiteral(" heading"), tree->headerItem()->text(column),
                             rules, faults);
        }
    }
    // The menu bar's menus, and the menus a window pops up (the icon's).
    for (QMenu* menu : window->findChildren<QMenu*>())
        check_menu(menu, rules, faults);
    return faults;
}

QStringList overlaps_or_unmirrored(QWidget* window, const std::map<QString, QRect>& ltr) {
    QStringList faults;
    if (!window->isRightToLeft())
        faults << QStringLiteral("window not right-to-left");
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        // Comparing the pointers takes each pair once and never a control with itself. Only
        // siblings are compared, since their geometries share the parent's coordinates.
        for (QWidget* other : all)
            if (other < widget && other->parentWidget() == widget->parentWidget() &&
                other->isVisibleTo(window) && !other->isWindow() &&
                !qobject_cast<QMenuBar*>(other) && !qobject_cast<QMenuBar*>(widget) &&
                !is_backdrop(other) && !is_backdrop(widget) &&
                widget->geometry().intersects(other->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(name_of(widget), name_of(other));
        QWidget* parent = widget->parentWidget();
        // A control missing from ltr is passed over without a fault, and one as wide as its parent
        // has no other side to move to.
        const auto was = ltr.find(place_key(all, widget));
        // Placed by a layout or by the window's own code alike.
        if (parent && was != ltr.end() && widget->width() < parent->width()) {
            // QRect::right() is x + width - 1, hence the extra 1. In a parent 200 wide, a control
            // at x 10 with width 50 has right() 59 and belongs at 200 - 59 - 1 = 140. This holds
            // only if parent and control have the same widths in both layouts.
            const int mirrored_x = parent->width() - was->second.right() - 1;
            // One pixel of rounding is allowed: for 140, an x of 141 passes and 142 is reported.
            if (std::abs(widget->x() - mirrored_x) > 1)
                faults << QStringLiteral("%1 not mirrored (x %2, mirrored %3)")
                              .arg(name_of(widget))
                              .arg(widget->x())
                              .arg(mirrored_x);
        }
    }
    return faults;
}

std::map<QString, QRect> places_of(QWidget* window) {
    std::map<QString, QRect> places;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    // Hidden controls are recorded too; the comparison leaves out those hidden at that time.
    for (QWidget* widget : all)
        places[place_key(all, widget)] = widget->geometry();
    return places;
}

} // namespace zk::test
