// Clicks, drags and double-clicks of the list editor's list.
#include "drag_list_box.h"

#include "config/widgets/list_editor_dialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace zk {

namespace {

// Tips would read a name that looks like markup as markup; names come from
// the user and, through the hotlist, from callers.
QString plain_tip(const QString& text) { return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal); }

} // namespace

DragListBox::DragListBox(ListEditorDialog& owner, QWidget* parent)
    : QListWidget(parent), owner_(owner) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
}

DragListBox::~DragListBox() = default;

void DragListBox::fill() {
    clear();
    const ProfileList& entries = owner_.working();
    for (int i = 0; i < entries.count(); ++i)
        append_row_for(entries.at(i).name);
}

void DragListBox::refresh_row(int index) {
    if (QListWidgetItem* row = item(index)) {
        const QString& name = owner_.working().at(index).name;
        row->setText(name);
        row->setToolTip(plain_tip(name));
    }
}

void DragListBox::append_row() {
    const ProfileList& entries = owner_.working();
    append_row_for(entries.at(entries.count() - 1).name);
}

// A row shows its name, cut at the list's edge; the tip shows all of it.
void DragListBox::append_row_for(const QString& name) {
    auto* row = new QListWidgetItem(name, this);
    row->setToolTip(plain_tip(name));
}

int DragListBox::hit_index(const QPoint& point) const {
    if (!viewport()->rect().contains(point))
        return -1;
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

int DragListBox::top_index() const { return verticalScrollBar()->value(); }

int DragListBox::visible_rows() const {
    const int row_height = std::max(1, sizeHintForRow(0));
    return std::max(1, viewport()->height() / row_height);
}

int DragListBox::selected_entry() const {
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.first());
}

void DragListBox::select_entry(int index) {
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1, QItemSelectionModel::Clear);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void DragListBox::scroll_rows(int rows) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
}

// A press selects or deselects the entry under it and starts a drag.
void DragListBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const int index = hit_index(event->position().toPoint());
    if (index < 0)
        return;
    owner_.entry_clicked(index);
    drag_index_ = index;
}

void DragListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag_index_ = -1;
}

void DragListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int index = hit_index(event->position().toPoint());
    if (index >= 0)
        owner_.entry_double_clicked(index);
}

// While dragging, each move swaps the dragged entry with the one under the
// pointer, or with the row scrolled into view at an edge.
void DragListBox::mouseMoveEvent(QMouseEvent* event) {
    if (drag_index_ < 0)
        return;
    const QPoint point = event->position().toPoint();
    int index = hit_index(point);
    const QRect area = viewport()->rect();
    if (point.x() >= area.left() && point.x() <= area.right()) {
        if (point.y() < area.top()) {
            scroll_rows(-1);
            index = top_index();
        } else if (point.y() > area.bottom() && top_index() + visible_rows() < count()) {
            index = top_index() + visible_rows();
            scroll_rows(1);
        }
    }
    if (index < 0 || index == drag_index_)
        return;
    const int from = drag_index_;
    drag_index_ = index;
    owner_.entries_swapped(from, index);
    viewport()->repaint();
}

// Up and Down move the selection, as a click on the neighbour would; other
// keys go to the dialog (the list's own key handling would change the
// selection behind the dialog's back).
void DragListBox::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (step == 0 || count() == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        event->ignore();
        return;
    }
    const int current = selected_entry();
    const int next = current < 0 ? (step > 0 ? 0 : count() - 1)
                                 : std::clamp(current + step, 0, count() - 1);
    if (next != current)
        owner_.entry_clicked(next);
    scrollToItem(item(next));
}

} // namespace zk
