// WindowStyleDialog: "Window Style", the look of talk windows.
//
// The text and background colours of the local and the remote pane, the
// font and the orientation of the panes, shown at once on two samples laid
// out as the panes are (the local one on top or on the left). Opened from
// a talk window it edits that window's style ("&Apply") and can make it
// the default; opened from the icon window only "Set &Defaults" is there.
// "&Edit colors" opens a palette of the 20 system palette entries under
// the samples: a left click sets the selected sample's text colour, a right
// click its background; a click on the other sample selects it. Controls
// carry their template ids as object names.
#pragma once

#include "config/log_font.h"
#include "platform/desktop.h"

#include <QDialog>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace zk {

class WindowStyleDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int sample_area_id = 301;
    static constexpr int local_sample_id = 501;
    static constexpr int remote_sample_id = 502;
    static constexpr int switch_id = 115;
    static constexpr int font_id = 110;
    static constexpr int edit_colors_id = 114;
    static constexpr int apply_id = 102;
    static constexpr int defaults_id = 113;
    static constexpr int cancel_id = 103;
    static constexpr int help_id = 1004;

    // for_window: a talk window opens it (so "&Apply" is offered).
    WindowStyleDialog(COLORREF their_text_color, COLORREF their_back_color,
                      COLORREF my_text_color, COLORREF my_back_color, const LogFont& font,
                      bool side_by_side, QWidget* owner, bool for_window);
    ~WindowStyleDialog() override;

    // Asks for a font starting from the given one; nullopt when cancelled.
    // Qt's font dialog, started on the given font's style, unless a test says.
    std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)> choose_font;

    // The choices, read back after OK ("&Apply" or "Set &Defaults").
    COLORREF their_text_color() const { return their_text_color_; }
    COLORREF their_back_color() const { return their_back_color_; }
    COLORREF my_text_color() const { return my_text_color_; }
    COLORREF my_back_color() const { return my_back_color_; }
    const LogFont& font() const { return font_; }
    bool side_by_side() const { return side_by_side_; }

    bool local_selected() const { return local_selected_; }
    bool editing_colors() const { return editing_colors_; }
    // The places of the two samples and of the palette, in client coordinates.
    QRect local_sample_rect() const { return local_rect_; }
    QRect remote_sample_rect() const { return remote_rect_; }
    QRect palette_rect() const { return palette_rect_; }
    // The palette cell of an entry (0 to 19).
    QRect palette_cell(int entry) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void lay_out();
    // Moves the samples into the sample area for the orientation.
    void lay_out_samples();
    void show_sample_style();
    void switch_orientation();
    void pick_font();
    void toggle_colors();
    void set_defaults();
    void set_color(bool text, int entry);
    void centre();
    void show_help();

    COLORREF their_text_color_;
    COLORREF their_back_color_;
    COLORREF my_text_color_;
    COLORREF my_back_color_;
    LogFont font_;
    bool side_by_side_;
    bool for_window_;
    bool local_selected_ = true;
    bool editing_colors_ = false;
    QRect local_rect_;
    QRect remote_rect_;
    QRect palette_rect_;

    QFrame* sample_area_ = nullptr;
    QLabel* local_sample_ = nullptr;
    QLabel* remote_sample_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* defaults_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_button_ = nullptr;
};

} // namespace zk
