// The remote pane's text and selection for assistive technology.
#include "session/widgets/received_pane_accessible.h"

#include "session/widgets/received_pane.h"

#include <QScrollBar>

namespace zk {

namespace {

// Lets assistive technology read the remote pane as one read-only text addressed by character
// offsets. A factory hands Qt an adapter for each widget reported under the pane's class name, and
// null for others so that Qt looks elsewhere. The adapter keeps no text or selection of its own:
// each query goes to the live pane, with ReceivedLines turning offsets into TextPoints and back,
// and selection changes go through the pane's select().
QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(ReceivedPane::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new ReceivedPaneAccessible(static_cast<ReceivedPane*>(object));
    return nullptr;
}

} // namespace

ReceivedPaneAccessible::ReceivedPaneAccessible(ReceivedPane* pane)
    : QAccessibleWidget(pane, QAccessible::EditableText) {}

void ReceivedPaneAccessible::install() {
    // The static's initializer runs on the first call only, so calling install() again registers
    // nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(&make_interface);
        return true;
    }();
    (void)installed;
}

ReceivedPane* ReceivedPaneAccessible::pane() const { return static_cast<ReceivedPane*>(widget()); }

void* ReceivedPaneAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The text interface is a second base class, so the cast is needed to return the address of
    // that part of the object; a plain this would point elsewhere.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ReceivedPaneAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString ReceivedPaneAccessible::text(QAccessible::Text which) const {
    if (which == QAccessible::Value)
        return pane()->toPlainText();
    return QAccessibleWidget::text(which);
}

// Gives the ends in text order whichever way the user dragged: anchor 9 and cursor 4 give 4 and 9.
// Without a selection, or for an index other than 0, both stay 0.
void ReceivedPaneAccessible::selection(int selection_index, int* start_offset, int* end_offset) const {
    *start_offset = *end_offset = 0;
    const ReceivedPane* p = pane();
    if (selection_index != 0 || !p->has_selection())
        return;
    const qsizetype anchor = p->lines().offset_of(p->selection_anchor());
    const qsizetype cursor = p->lines().offset_of(p->selection_cursor());
    *start_offset = static_cast<int>(std::min(anchor, cursor));
    *end_offset = static_cast<int>(std::max(anchor, cursor));
}

int ReceivedPaneAccessible::selectionCount() const { return pane()->has_selection() ? 1 : 0; }

// The pane has a single selection, so adding one replaces what was selected.
void ReceivedPaneAccessible::addSelection(int start_offset, int end_offset) {
    setSelection(0, start_offset, end_offset);
}

void ReceivedPaneAccessible::removeSelection(int selection_index) {
    if (selection_index != 0)
        return;
    // Selecting from the cursor to itself empties the selection and leaves the cursor where it
    // was.
    const TextPoint cursor = pane()->selection_cursor();
    pane()->select(cursor, cursor);
}

void ReceivedPaneAccessible::setSelection(int selection_index, int start_offset, int end_offset) {
    if (selection_index != 0)
        return;
    const ReceivedLines& lines = pane()->lines();
    // The end offset becomes the cursor, so cursorPosition() reports that end afterwards.
    pane()->select(lines.point_at(start_offset), lines.point_at(end_offset));
}

int ReceivedPaneAccessible::cursorPosition() const {
    return static_cast<int>(pane()->lines().offset_of(pane()->selection_cursor()));
}

void ReceivedPaneAccessible::setCursorPosition(int position) {
    const TextPoint point = pane()->lines().point_at(position);
    pane()->select(point, point);
}

QString ReceivedPaneAccessible::text(int start_offset, int end_offset) const {
    const ReceivedLines& lines = pane()->lines();
    return lines.text(lines.point_at(start_offset), lines.point_at(end_offset));
}

// The pane's trim limit of 1 << 20 characters keeps lengths and offsets well within int.
int ReceivedPaneAccessible::characterCount() const { return static_cast<int>(pane()->text_length()); }

QRect ReceivedPaneAccessible::characterRect(int offset) const {
    const QRect rect = pane()->point_rect(pane()->lines().point_at(offset));
    // A character out of view has an empty rectangle, which must not be mapped to a screen
    // position.
    if (rect.isEmpty())
        return {};
    QWidget* view = pane()->viewport();
    return QRect(view->mapToGlobal(rect.topLeft()), rect.size());
}

int ReceivedPaneAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = pane()->viewport()->mapFromGlobal(point);
    return static_cast<int>(pane()->lines().offset_of(pane()->point_at(local)));
}

void ReceivedPaneAccessible::scrollToSubstring(int start_index, int end_index) {
    const ReceivedLines& lines = pane()->lines();
    // The start is shown last, so it wins when the range is taller than the view.
    pane()->ensure_visible(lines.point_at(end_index));
    pane()->ensure_visible(lines.point_at(start_index));
}

QString ReceivedPaneAccessible::attributes(int offset, int* start_offset, int* end_offset) const {
    *start_offset = *end_offset = offset;
    return {};
}

} // namespace zk
