// The installer's frame window "Zandrik Setup": a background shading from
// blue to black with the logo at its top-left corner. Once shown it starts
// the installation, and it closes (ending the program) when that is done.
#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QWidget>

namespace zk {

class Installer;

// The window's outer rectangle, frame and title bar included: left 20,
// top 20, right 600, bottom 400 (right and bottom exclusive).
inline const QRect SETUP_FRAME_RECT(QPoint(20, 20), QSize(580, 380));

class SetupFrame : public QWidget {
    Q_OBJECT
public:
    explicit SetupFrame(Installer& installer, QWidget* parent = nullptr);

    // Queues the installation to start once the event loop runs.
    void post_install();
    // True when the installation finished successfully.
    bool installed() const { return installed_; }
    // Where a dialog of that size opens, in global coordinates: centred
    // across the window and in the space under the logo, so the logo stays
    // in sight.
    QPoint place_dialog(const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sizes the client area so that the outer window, frame included, is
    // SETUP_FRAME_RECT; only when the frame's size is new (the window
    // manager tells it only after the window is shown), so the user may
    // still move and size the window afterwards.
    void fit_to_frame();

    // Runs the installation and closes the window.
    void run_install();

    Installer& installer_;
    QImage logo_;
    QImage mask_;
    bool installed_ = false;
    QMargins fitted_frame_{-1, -1, -1, -1}; // no frame fitted yet
};

} // namespace zk
