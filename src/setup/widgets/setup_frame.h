// The installer's frame window "Zandrik Setup": a background shading from
// blue to black with the logo at its top-left corner. Once shown it starts
// the installation, and it closes (ending the program) when that is done.
#pragma once

#include <QImage>
#include <QWidget>

namespace zk {

class Installer;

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

private:
    // Runs the installation and closes the window.
    void run_install();

    Installer& installer_;
    QImage logo_;
    QImage mask_;
    bool installed_ = false;
};

} // namespace zk
