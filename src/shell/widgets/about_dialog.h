// The about box: which version of the program runs, on which sockets layer.
//
// Laid out from its dialog template in dialog units, converted with the
// dialog font's average character size as the platform's dialogs do, so it
// keeps its proportions with any desktop font. The picture is drawn at a
// fixed place and size in pixels. Controls carry their template ids as
// object names ("300" the version, "301" the sockets description, "102" OK).
#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

namespace zk {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int version_id = 300;
    static constexpr int winsock_id = 301;
    static constexpr int ok_id = 102;

    AboutDialog(const QString& version, const QString& sockets_description,
                QWidget* parent = nullptr);

    // Whether the picture could be loaded (it is drawn only then).
    bool has_picture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A template rectangle in dialog units as pixels of this dialog.
    QRect to_pixels(int x, int y, int width, int height) const;
    // A plain-text label placed by its template rectangle.
    QLabel* add_label(const QString& text, int x, int y, int width, int height,
                      bool wraps = false);
    // Centres the box over its owner, or on the screen when the owner is
    // minimized or hidden.
    void centre();

    int unit_x_; // average character width, in pixels
    int unit_y_; // character height, in pixels
    QPixmap picture_;
};

} // namespace zk
