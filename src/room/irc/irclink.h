#pragma once

#include "room/irc/ircend.h"
#include "room/irc/irclinebuffer.h"
#include "room/irc/ircsendqueue.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <functional>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <optional>
#include <utility>


// The connection to one IRC server: a plain TCP socket, or TLS with the certificate verified
// against the system's CAs and any added ones. It cuts what arrives into bounded lines, paces
// what leaves (IrcSendQueue), checks a silent server with a PING and gives it up after more
// silence, and says goodbye within a bounded time. It knows nothing of IRC beyond PING.
//
// A link that ends without being asked reports dropped() once and is closed by then; whoever
// wants to try again (with a back-off) does it here, on that signal.
//
// @code
//   IrcLink link;
//   connect(&link, &IrcLink::connected, ...);          // send NICK and USER
//   connect(&link, &IrcLink::lineReceived, ...);       // parse and handle
//   link.open("irc.example.net", 6697, true, {});
//   link.send("JOIN", {"#Checkers"});
//   link.close(composeIrcLine("QUIT", {}, "Leaving").line);
// @endcode
class IrcLink : public QObject
{
    Q_OBJECT
public:
    struct Timeouts
    {
        int connectMs = 30000;     // TCP and TLS handshake
        int pingAfterMs = 60000;   // silence before we send a PING
        int giveUpAfterMs = 60000; // further silence after that PING before giving up
    };

    // What the socket itself may hold before we take it. While received lines are handled in
    // slices nothing is read, and a server that sends faster than we handle would otherwise grow
    // the socket's buffer without end; full, it leaves the rest in the system's buffers, and TCP
    // makes the server wait.
    static constexpr qint64 kSocketReadBufferBytes = 64 * 1024;

    // Why a line was not queued; refused() tells each one as it happens.
    enum class Refusal {
        BadCharacter, // CR, LF or NUL in the command or a parameter
        Malformed,    // a command or middle parameter that cannot be written
        TooLong,      // the line with CR LF passes 512 bytes
        QueueFull,    // too many lines wait to leave
    };
    Q_ENUM(Refusal)
    // The pane's sentence about a refused line of command.
    static QString refusalSentence(const QString &command, Refusal why);

    explicit IrcLink(QObject *parent = nullptr);
    ~IrcLink() override;

    // Settings; they take effect at the next open().
    // Detached, for tests and fuzzing: open() is up at once without a socket, receive() plays
    // what a server sends, and what would be written is reported by written().
    void setDetached(bool detached) { m_detached = detached; }
    void addCaCertificates(const QList<QSslCertificate> &certificates);
    void setPacing(const IrcSendQueue::Pacing &pacing) { m_pacing = pacing; }
    IrcSendQueue::Pacing pacing() const { return m_pacing; }

    // Starts connecting to a closed link; connected() or dropped() follows.
    void open(const QString &host, quint16 port, bool tls, const Timeouts &timeouts);
    // Ends the link without dropped(). A farewell is written when the link is up and given a few
    // seconds to leave; what still waited in the queue is thrown away.
    void close(const QByteArray &farewell = {});
    // As close(), for when nothing may wait (the program is ending): the farewell is written at
    // once or not at all.
    void closeNow(const QByteArray &farewell);

    bool isOpen() const { return m_socket != nullptr || m_detachedOpen; } // from open() until closed or dropped
    bool isUp() const { return m_up; }                  // connected() has been reported

    // Queues one line to leave at the pace; false when the link is closed, the line cannot be
    // composed (composeIrcLine) or too many lines wait. The last two are told by refused().
    bool send(const QString &command, const QStringList &middle = {},
              const std::optional<QString> &trailing = std::nullopt,
              IrcSendQueue::Priority priority = IrcSendQueue::Priority::Normal);
    // Queues a line composed before, as takeUnsent() gives it back.
    bool sendComposed(const QByteArray &line);
    // A question to the server itself that leaves at once, outside the pace: one a room entry
    // (the room's modes), which the first moves must not wait behind, and the keep-alive's PING
    // after a silence. False when not connected.
    bool sendOutsidePace(const QString &command, const QStringList &middle,
                         const std::optional<QString> &trailing = std::nullopt);
    // Asked each time the paced lines have all left; a line it returns follows them at once,
    // outside the pace (the delivery check after game data, which the server answers).
    void setDrainedHook(std::function<QByteArray()> hook) { m_drainedHook = std::move(hook); }
    // Asked for each paced line as it leaves; a line it returns leaves just before it, outside
    // the pace (the delivery check that keeps game data and text apart).
    void setWritingHook(std::function<QByteArray(const QByteArray &line)> hook) { m_writingHook = std::move(hook); }
    int queuedLines() const { return m_queue.size(); }
    // Everything still waiting, in order, pace or not; for a farewell.
    QList<QByteArray> takeQueued() { return m_queue.takeAll(); }
    // What still waited when the link dropped, in order; for sending again on a new link.
    QList<QByteArray> takeUnsent() { return std::exchange(m_unsent, {}); }

    // Bytes as a detached link's server would send them; ignored unless detached and open.
    void receive(const QByteArray &bytes);

    // Milliseconds on the link's monotonic clock.
    qint64 elapsedMs() const { return m_clock.elapsed(); }

signals:
    void connected();
    void lineReceived(const QByteArray &line); // without CR LF
    void dropped(Irc::EndReason reason, const QString &detail);
    // What a detached link would have written to its socket, one or more whole lines.
    void written(const QByteArray &bytes);
    // A line was not queued although the link is open; command is its first word.
    void refused(const QString &command, IrcLink::Refusal why);

private:
    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onSslErrors(const QList<QSslError> &errors);
    void onSilence();
    void pump();
    std::function<QByteArray()> m_drainedHook;
    std::function<QByteArray(const QByteArray &)> m_writingHook;
    void drop(Irc::EndReason reason, const QString &detail = {});
    // Hands on received lines; with a budget, only for about that many milliseconds, and the rest
    // in the next turn of the event loop (false then).
    bool deliverLines(qint64 budgetMs = -1);

    QList<QSslCertificate> m_extraCaCertificates;
    IrcSendQueue::Pacing m_pacing;
    Timeouts m_timeouts;

    QPointer<QTcpSocket> m_socket; // a QSslSocket for TLS
    bool m_up = false;
    IrcLineBuffer m_buffer;
    IrcSendQueue m_queue;
    QElapsedTimer m_clock;
    QTimer m_sendTimer;
    QTimer m_silenceTimer;
    QTimer m_deliverTimer;
    bool m_pingOutstanding = false;
    QList<QByteArray> m_unsent;
    bool m_detached = false;
    bool m_detachedOpen = false;
    quint64 m_opened = 0; // counts open(), so that a handler that opens anew stops the old reading
};
