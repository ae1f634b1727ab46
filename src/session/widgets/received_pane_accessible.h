// ReceivedPaneAccessible: the remote pane as assistive technology reads it,
// a read-only text with its selection, by offsets into the pane's text.
#pragma once

#include <QAccessibleWidget>

namespace zk {

class ReceivedPane;

class ReceivedPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReceivedPaneAccessible(ReceivedPane* pane);

    // Makes Qt ask this class for every remote pane (once per program).
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text which) const override;

    // QAccessibleTextInterface
    void selection(int selection_index, int* start_offset, int* end_offset) const override;
    int selectionCount() const override;
    void addSelection(int start_offset, int end_offset) override;
    void removeSelection(int selection_index) override;
    void setSelection(int selection_index, int start_offset, int end_offset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start_offset, int end_offset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start_index, int end_index) override;
    QString attributes(int offset, int* start_offset, int* end_offset) const override;

private:
    ReceivedPane* pane() const;
};

} // namespace zk
