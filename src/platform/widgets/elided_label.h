// ElidedLabel: a one-line plain-text label that, when its text is wider
// than the label, shows what fits and ends it with "…" instead of cutting
// it off mid-word. The text itself (text(), the accessible name) stays whole.
#pragma once

#include <QLabel>

namespace zk {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Whether the whole text fits in the label as it is now.
    bool text_fits() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zk
