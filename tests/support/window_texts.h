// Checks of a window's texts under another language: a pseudo-translation
// that marks every text and makes it 40 % longer, what of a window escaped
// it or is cut, and, right to left, what overlaps or is not mirrored.
#pragma once

#include <QRect>
#include <QStringList>
#include <QTranslator>
#include <functional>
#include <map>

class QWidget;

namespace zk::test {

class PseudoTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override;
};

struct WindowTextRules {
    // Data the window shows, not its own texts (names, hosts): a text made
    // of these, digits and punctuation needs no mark.
    QStringList data;
    // A label that cuts its text by design (and shows it whole elsewhere).
    std::function<bool(const QWidget*)> cuts_by_design = [](const QWidget*) { return false; };
};

// The texts of window, its controls and its menus that are not marked, and
// the labels and buttons too small for their text.
QStringList untranslated_or_cut(QWidget* window, const WindowTextRules& rules);

// Where each control of window is, to compare with its mirrored self.
std::map<QString, QRect> places_of(QWidget* window);

// Right to left: the window's direction, sibling controls that overlap, and
// controls not at the mirror of their place in ltr (from places_of).
QStringList overlaps_or_unmirrored(QWidget* window, const std::map<QString, QRect>& ltr);

} // namespace zk::test
