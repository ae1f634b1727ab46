// Making and ending the dialog tests' bench, and its settings file.
#include "dialog_lab.h"

#include "config/load_settings.h"
#include "config/settings.h"

#include <QFile>
#include <QTest>

namespace zk::test {

void DialogLab::make_lab() {
    reset_config_state();
    dir = std::make_unique<QTemporaryDir>();
    // Set after the reset, so the reset cannot undo it.
    ini_file = dir->filePath(QStringLiteral("zandrik.ini"));
    boxes = std::make_unique<MessageBoxRecorder>();
    install_help(&help_recorder);
    help_recorder.contexts.clear();
}

void DialogLab::end_lab() {
    // The installed pointer refers to a member of this lab, so it must be withdrawn before the lab
    // goes.
    install_help(nullptr);
    boxes.reset();
    reset_config_state();
}

void DialogLab::write_ini(const QByteArray& text) {
    QFile f(ini_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void DialogLab::load(const QByteArray& text) {
    write_ini(text);
    // A failed QVERIFY returns only from write_ini, so the failure has to be checked here before
    // loading.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(LoadSettings());
}

QByteArray DialogLab::ini_text() const {
    QFile f(ini_file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

} // namespace zk::test
