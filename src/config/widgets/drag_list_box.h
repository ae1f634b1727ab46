// DragListBox: the list of the list editor, which always shows the
// entries of its owner's working list, by index.
//
// A click selects an entry or, on the selected one, deselects it; holding
// the button and moving carries the entry along, one swap with its
// neighbour per mouse move, and scrolls one line per move while the
// pointer is above or below the list. A double-click toggles the entry's
// flag. The arrow keys move the selection. Names are shown as plain text.
#pragma once

#include <QListWidget>

namespace zk {

class ListEditorDialog;

class DragListBox : public QListWidget {
    Q_OBJECT
public:
    DragListBox(ListEditorDialog& owner, QWidget* parent);
    ~DragListBox() override;

    // Rebuilds the rows from the owner's working list.
    void fill();
    // Shows the entry's current name in its row.
    void refresh_row(int index);
    // Adds a row for the working list's last entry.
    void append_row();

    // The entry under a point of the viewport, or -1 (no row, or a row
    // past the last entry).
    int hit_index(const QPoint& point) const;
    // The entry in the first visible row.
    int top_index() const;
    // How many rows the list shows at once.
    int visible_rows() const;
    // The selected entry, or -1.
    int selected_entry() const;
    // Selects an entry; -1 deselects.
    void select_entry(int index);
    // The entry being dragged, or -1.
    int drag_index() const { return drag_index_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void append_row_for(const QString& name);
    // Scrolls by whole rows (negative: up).
    void scroll_rows(int rows);

    int drag_index_ = -1;
    ListEditorDialog& owner_;
};

} // namespace zk
