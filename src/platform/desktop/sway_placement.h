// SwayPlacement: under sway, where a Wayland program cannot place its own
// windows, asks the compositor over its IPC socket ($SWAYSOCK) to move one
// floating window of this process into the bottom right corner of its
// workspace, out of the middle of the tiled windows.
//
// Asynchronous and best effort: without sway, or when sway refuses, the
// window stays where sway put it. The window is found in sway's tree by
// this process's id, its title and its size (a ring pop-up may share the
// title), and moved by sway's own id for it.
#pragma once

#include "platform/message_target.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>

class QLocalSocket;

namespace zk {

class SwayPlacement : public QObject, public MessageTarget {
    Q_OBJECT
public:
    // Message types of the IPC.
    static constexpr quint32 run_command = 0;
    static constexpr quint32 get_tree = 4;
    // Room left between the window and the workspace's edges.
    static constexpr int margin = 8;
    // The pause before asking again, and how often to ask.
    static constexpr unsigned retry_timer = 1;
    static constexpr unsigned retry_ms = 100;
    static constexpr int tries = 10;

    explicit SwayPlacement(QObject* parent = nullptr);
    ~SwayPlacement() override;

    // Whether sway's IPC socket is named in the environment.
    static bool available();
    // One IPC message: the magic, the payload's length and the type in
    // native byte order, and the payload.
    static QByteArray message(quint32 type, const QByteArray& payload);
    // The command that moves sway's container con_id, of a size (its
    // decorations included), to the bottom right corner of a workspace.
    static QString corner_command(qint64 con_id, QSize container, QSize workspace);
    // The command for the floating window of process pid with this title
    // and of this size (with sway's decorations around it), from sway's
    // tree; empty when sway does not show such a window (yet).
    static QString command_from_tree(const QByteArray& tree, qint64 pid, const QString& title,
                                     QSize window);

    // Starts moving the window (of this size); tries again a few
    // times while sway does not know it yet (it has only just been mapped).
    void move_to_corner(const QString& title, QSize window);

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

Q_SIGNALS:
    // The attempt is over: moved or not.
    void finished(bool moved);

private:
    void send(quint32 type, const QByteArray& payload);
    void take_reply();
    void handle(quint32 type, const QByteArray& payload);
    void try_again();
    void give_up(bool moved);

    QLocalSocket* socket_ = nullptr;
    QByteArray received_;
    QString title_;
    QSize window_;
    int tries_left_ = 0;
};

} // namespace zk
