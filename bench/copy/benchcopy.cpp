// One copy of the program for the benchmark driver: the very window that the program shows
// (Startup::openMainWindow), watched from outside the program's code through Qt's event filters
// and the chat control's public signals, and driven like a user through synthetic mouse events
// and clicks. The driver speaks to it over the line protocol of ControlChannel.
//
// Reports (standard output):
//   frame <first frame ns> <process start ns>     once, when the main window's first frame is out
//   moved <colour> <index> <left> <top> <ns> <ns> a piece moved by anything but this copy's drop,
//                                                 when the board placed it,
//                                                 and when the chat control's socket last had
//                                                 data for the event loop (after "report-moves");
//                                                 held back until the window's next frame is out,
//                                                 then followed by
//   framed <ns>                                   when that frame was handed to the X server
//                                                 (-1: none came within a second)
// Commands and their answers:
//   rss                         -> rss <peak KiB> <current KiB>
//   engine                      -> engine <0|1> <what was seen>
//   dialog                      -> dialog <ns from Enter Room to the join dialog's first frame> <0|1>
//   enter <room path> <alias>   -> entered <participants>   (once the catch-up answer, if any, is in)
//   report-moves                -> reporting
//   move <n>                    -> sent <colour> <index> <left> <top> <ns at the drop>
//                                  <ns when the drop's mouse event was handled>, and
//                                  written <ns> when the chat control's socket has written it
//                                  (-1: the socket cannot be watched)
//   places                      -> places <left top of black 0-11, white 0-11>
//   catchup <room path> <alias> <48 numbers>
//                               -> caughtup <ns from EnterRoom until the board shows them>
//                                  after "trace <stage> <ns from EnterRoom>" for the stages of the
//                                  road, seen through the chat control's public objects, signals
//                                  and the event loop's notices about its socket
//   crowd <room path> <alias>   -> crowded <ns from EnterRoom to RoomEntered> <longest gap in ns
//                                  between two turns of the event loop until every member is
//                                  listed> <members listed>
//   count-start                 -> counting   under callgrind (--collect-atstart=no): from here
//                                             counts the instructions of every thread from each
//                                             time the event loop sees data on the chat control's
//                                             socket until it is about to sleep again with no
//                                             frame awaited: each move's whole work, not the
//                                             timers between moves (the input line's cursor)
//   count-stop                  -> counted    and writes the count since count-start to
//                                             callgrind's output file (part "receive")
//   exit                        -> left
//   help                        -> help <ms until the engine shows> <0|1> <what was seen>
//   quit
#include "board/boardpicture.h"
#include "board/boardgeometry.h"
#include "room/widgets/chatcontrol.h"
#include "controlchannel.h"
#include "room/widgets/enteroptions.h"
#include "firstframeprobe.h"
#include "frameprobe.h"
#include "room/widgets/ircchatcontrol.h"
#include "room/irc/ircsession.h"
#include "shell/mainwindow.h"
#include "processprobe.h"
#include "shell/startup.h"
#include "toolkit/twips.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QMouseEvent>

#include <functional>

#include <valgrind/callgrind.h>

#include <unistd.h>

namespace {

constexpr int CatchUpTimeoutMs = 30000;
constexpr int EngineTimeoutMs = 60000;
constexpr int DragHoldMs = 30; // the pointer rests on the target before the button is let go

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

// The event loop's notices to the sockets of the program, watched across the application: the
// chat control's socket belongs to a part of the session that hangs under no object the copy can
// reach, so it is recognised by its notifiers as they get their notices, before anything reads.
class SocketWatch : public QObject
{
public:
    std::function<void(QTcpSocket *, QSocketNotifier::Type)> notice;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::SockAct)
            return false;
        auto *notifier = qobject_cast<QSocketNotifier *>(watched);
        for (QObject *o = notifier ? notifier->parent() : nullptr; o; o = o->parent()) {
            if (auto *socket = qobject_cast<QTcpSocket *>(o)) {
                notice(socket, notifier->type());
                break;
            }
        }
        return false;
    }
};

class BenchCopy : public QObject
{
public:
    BenchCopy(QApplication &app, FirstFrameProbe &probe)
        : m_app(app)
        , m_probe(probe)
        , m_window(Startup::openMainWindow(app))
    {
        m_probe.watch(m_window.get());
        connect(&m_probe, &FirstFrameProbe::firstFrame, this, [](qint64 ns) {
            ControlChannel::say("frame " + number(ns) + ' ' + number(ProcessProbe::startNs(::getpid())));
        });
        connect(&m_channel, &ControlChannel::command, this, &BenchCopy::run);
        connect(&m_channel, &ControlChannel::closed, &m_app, &QCoreApplication::quit);
        connect(m_window->imgBackGround, &BoardPicture::moved, this, &BenchCopy::pieceMoved);
        m_socketWatch.notice = [this](QTcpSocket *socket, QSocketNotifier::Type type) {
            socketNotice(socket, type);
        };
        m_app.installEventFilter(&m_socketWatch);
        connect(&m_frameProbe, &FrameProbe::framed, this, &BenchCopy::reportFrame);

        ChatControl *chat = m_window->ChatControl1;
        connect(chat, &ChatControl::RoomEntered, this, [this] {
            if (m_crowdStart >= 0 && m_crowdEntered < 0)
                m_crowdEntered = ProcessProbe::nowNs() - m_crowdStart;
            if (m_entering && m_window->ChatControl1->ParticipantCount().value_or(1) <= 1)
                finishEntering();
        });
        connect(chat, &ChatControl::DataReceived, this, [this] {
            if (m_entering)
                finishEntering();
        });
        connect(chat, &ChatControl::StateChanged, this, [this](qint16 state) {
            if (state != ChatState::Disconnected)
                return;
            if (m_leaving) {
                m_leaving = false;
                ControlChannel::say("left");
            }
            if (m_entering || m_catchUpStart >= 0) {
                m_entering = false;
                m_catchUpStart = -1;
                ControlChannel::say("error the room could not be entered");
            }
        });
    }

private:
    // The board placed a piece elsewhere (and asked for the repaint that shows it).
    void pieceMoved(Pieces::Piece piece)
    {
        const qint64 now = ProcessProbe::nowNs();
        if (m_catchUpStart >= 0 && arrived(piece)) {
            const qint64 elapsed = now - m_catchUpStart;
            m_catchUpStart = -1;
            later("caughtup " + number(elapsed));
        }
        if (m_reportMoves && !m_dropping) {
            // Reported once the frame that shows it is out: a report written now would wake the
            // driver while the copy has yet to paint.
            const QPointF at = m_window->imgBackGround->place(piece);
            m_movedReports.append("moved " + number(piece.colour) + ' ' + number(piece.index) + ' '
                                  + number(qRound(at.x())) + ' ' + number(qRound(at.y())) + ' '
                                  + number(now) + ' ' + number(m_lastReadable));
            if (!m_frameProbe.armed()) {
                m_frameProbe.arm(m_window.get());
                const int frame = ++m_framesAwaited;
                QTimer::singleShot(1000, this, [this, frame] {
                    if (frame == m_framesAwaited && m_frameProbe.armed()) {
                        m_frameProbe.disarm();
                        reportFrame(-1);
                    }
                });
            }
        }
    }

    void reportFrame(qint64 ns)
    {
        for (const QByteArray &line : std::as_const(m_movedReports))
            later(line);
        m_movedReports.clear();
        later("framed " + number(ns));
    }

    // The chat control's socket is the one that connects or is connected; a socket still saying
    // its farewell to the last room is closing.
    void socketNotice(QTcpSocket *socket, QSocketNotifier::Type type)
    {
        if (socket != m_socket) {
            const auto state = socket->state();
            if (state != QAbstractSocket::ConnectingState && state != QAbstractSocket::ConnectedState)
                return;
            m_socket = socket;
            if (m_tracing)
                traceSocket(socket);
        }
        if (type != QSocketNotifier::Read)
            return;
        // Where receiving starts inside the program.
        m_lastReadable = ProcessProbe::nowNs();
        if (m_counting && !m_collecting) {
            CALLGRIND_TOGGLE_COLLECT;
            m_collecting = true;
        }
        if (m_tracing)
            traceAt("first-read", m_lastReadable);
    }

    // Reports about what is being timed leave once the event loop has finished the work at hand:
    // writing them on the spot would put a write and a wake-up of the driver into the road. The
    // stages of a road go before the result they break down, so that the driver, which collects
    // them when the result comes, has them all.
    void later(const QByteArray &line)
    {
        const bool first = m_pending.isEmpty();
        if (line.startsWith("trace "))
            m_pending.insert(m_pendingTraces++, line);
        else
            m_pending.append(line);
        if (first) {
            QMetaObject::invokeMethod(this, [this] {
                for (const QByteArray &l : std::as_const(m_pending))
                    ControlChannel::say(l);
                m_pending.clear();
                m_pendingTraces = 0;
            }, Qt::QueuedConnection);
        }
    }

    // Black 0-11, then white 0-11.
    static QList<Pieces::Piece> pieces()
    {
        QList<Pieces::Piece> all;
        for (Pieces::Colour colour : {Pieces::Black, Pieces::White})
            for (int i = 0; i < Pieces::PerColour; ++i)
                all.append({colour, i});
        return all;
    }

    QList<int> places() const
    {
        QList<int> result;
        for (Pieces::Piece p : pieces()) {
            const QPointF at = m_window->imgBackGround->place(p);
            result << qRound(at.x()) << qRound(at.y());
        }
        return result;
    }

    bool boardShows(const QList<int> &expected) const
    {
        return places() == expected;
    }

    // Whether the piece stands where the catch-up expects it.
    bool inExpectedPlace(Pieces::Piece piece) const
    {
        const int i = Pieces::slotOf(piece);
        const QPointF at = m_window->imgBackGround->place(piece);
        return m_expected.value(2 * i) == qRound(at.x()) && m_expected.value(2 * i + 1) == qRound(at.y());
    }

    // A piece moved during a catch-up; true when it was the last one out of place. Only the piece
    // that moved is looked at, so that watching adds little to the entry.
    bool arrived(Pieces::Piece piece)
    {
        if (inExpectedPlace(piece))
            m_outOfPlace.remove(Pieces::slotOf(piece));
        else
            m_outOfPlace.insert(Pieces::slotOf(piece));
        return m_outOfPlace.isEmpty();
    }

    void run(const QList<QByteArray> &words)
    {
        const QByteArray &verb = words.at(0);
        if (verb == "quit") {
            m_app.quit();
        } else if (verb == "rss") {
            ControlChannel::say("rss " + number(ProcessProbe::peakRssKiB(::getpid())) + ' '
                                + number(ProcessProbe::rssKiB(::getpid())));
        } else if (verb == "engine") {
            const auto signs = ProcessProbe::engineSigns(::getpid());
            ControlChannel::say("engine " + number(signs.any()) + ' '
                                + ProcessProbe::describe(signs).toUtf8());
        } else if (verb == "dialog") {
            openJoinDialog();
        } else if (verb == "enter" && words.size() == 3) {
            m_entering = true;
            enter(words.at(1), words.at(2));
        } else if (verb == "report-moves") {
            m_reportMoves = true;
            ControlChannel::say("reporting");
        } else if (verb == "move" && words.size() == 2) {
            move(words.at(1).toInt());
        } else if (verb == "places") {
            QByteArray line = "places";
            for (int v : places())
                line += ' ' + number(v);
            ControlChannel::say(line);
        } else if (verb == "catchup" && words.size() == 3 + 48) {
            m_expected.clear();
            for (int i = 3; i < words.size(); ++i)
                m_expected.append(words.at(i).toInt());
            catchUp(words.at(1), words.at(2));
        } else if (verb == "crowd" && words.size() == 3) {
            crowd(words.at(1), words.at(2));
        } else if (verb == "exit") {
            m_leaving = true;
            if (!m_window->ChatControl1->ExitRoom()) {
                m_leaving = false;
                ControlChannel::say("left");
            }
        } else if (verb == "count-start") {
            CALLGRIND_ZERO_STATS;
            m_counting = true;
            if (!m_blockWatch) {
                m_blockWatch = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       this, [this] {
                                           if (m_collecting && !m_frameProbe.armed() && m_movedReports.isEmpty()) {
                                               CALLGRIND_TOGGLE_COLLECT;
                                               m_collecting = false;
                                           }
                                       });
            }
            ControlChannel::say("counting");
        } else if (verb == "count-stop") {
            if (m_collecting)
                CALLGRIND_TOGGLE_COLLECT;
            m_collecting = m_counting = false;
            CALLGRIND_DUMP_STATS_AT("receive");
            ControlChannel::say("counted");
        } else if (verb == "help") {
            pressHelp();
        } else {
            ControlChannel::say("error unknown command " + verb);
        }
    }

    // As a user enters: OK in the join dialog, which tells the window of a new entry (a new game
    // count there, not a return after a lost link) and then calls EnterRoom. The entry's time
    // starts when the window has heard of it, right before EnterRoom. The dialog is made and
    // hidden again before, outside the entry's time.
    void enter(const QByteArray &path, const QByteArray &alias)
    {
        EnterOptions *dialog = joinDialog();
        dialog->ComboAlias->setEditText(QString::fromUtf8(alias));
        dialog->ComboRoomPath->setEditText(QString::fromUtf8(path));
        dialog->cmdOK->click();
        // The chat control may ask the keyring for an account first: the state stays
        // Disconnected until its answer, so a refusal shows as the driver's time-out.
        traceEntry();
    }

    EnterOptions *joinDialog()
    {
        if (!m_window->enterOptions()) {
            m_window->cmdEnterRoom->click();
            EnterOptions *dialog = m_window->enterOptions();
            dialog->cmdCancel->click();
            connect(dialog, &EnterOptions::entryChosen, this, [this] {
                m_enterStart = ProcessProbe::nowNs();
                if (m_catchingUp) {
                    m_catchingUp = false;
                    m_catchUpStart = m_enterStart;
                }
            });
            QCoreApplication::processEvents();
        }
        return m_window->enterOptions();
    }

    // The stages of an entry: the connection, the first bytes from the server, the confirmed
    // join, the end of the name list, the catch-up request leaving (the first write after the
    // join), the answer read.
    //
    // Signals of the session and its socket reach this copy after the chat control's handlers,
    // which connected first: a stage stamped in one would come after all the work they do. Where
    // bytes arrive, the stage is therefore the moment the event loop saw them: the read notice
    // of the socket, watched with an event filter, comes before anything reads them.
    void traceEntry()
    {
        auto *chat = qobject_cast<IrcChatControl *>(m_window->ChatControl1);
        if (!chat)
            return;
        m_traced.clear();
        for (const QMetaObject::Connection &c : std::as_const(m_traceConnections))
            disconnect(c);
        m_traceConnections.clear();
        m_tracing = true;
        auto stage = [this](const char *name) { traceAt(name, ProcessProbe::nowNs()); };
        IrcSession *session = chat->session();
        // The socket's own stages are watched from its first notice on (traceSocket).
        m_traceConnections
            << connect(session, &IrcSession::entryReset, this, [stage] { stage("joined"); })
            // The chat control hears of the end of the name list first and sends the catch-up
            // request from there; the state change comes before that.
            << connect(session, &IrcSession::stateChanged, this, [stage](qint16 state) {
                   if (state == ChatState::Connected)
                       stage("in-room");
               })
            // Decoded and applied by now; the bytes that carried it came with the last notice.
            << connect(session, &IrcSession::dataReceived, this, [this] {
                   if (m_lastReadable > m_enterStart)
                       traceAt("answer-read", m_lastReadable);
                   m_tracing = false;
               });
    }

    // The first notice of a new socket is the one for its connection, before the socket says so.
    void traceSocket(QTcpSocket *socket)
    {
        auto stage = [this](const char *name) { traceAt(name, ProcessProbe::nowNs()); };
        if (socket->state() == QAbstractSocket::ConnectedState)
            stage("connected");
        m_traceConnections
            << connect(socket, &QAbstractSocket::connected, this, [stage] { stage("connected"); })
            << connect(socket, &QIODevice::bytesWritten, this, [this, stage] {
                   if (m_traced.contains("joined"))
                       stage("request-written");
               });
    }

    void traceAt(const char *name, qint64 ns)
    {
        if (m_traced.contains(name))
            return;
        m_traced.insert(name);
        later(QByteArray("trace ") + name + ' ' + number(ns - m_enterStart));
    }

    // An entry into a crowded room: when RoomEntered comes, and the longest the event loop was
    // away (a frame waits as long) until the participant list holds every member.
    void crowd(const QByteArray &path, const QByteArray &alias)
    {
        auto *list = m_window->ChatControl1->findChild<QListWidget *>(QStringLiteral("participants"));
        if (!list) {
            ControlChannel::say("error no participant list");
            return;
        }
        m_crowdStart = ProcessProbe::nowNs();
        m_crowdEntered = -1;
        m_crowdGap = 0;
        m_crowdTick = m_crowdStart;
        m_crowdTimer.disconnect();
        m_crowdTimer.setTimerType(Qt::PreciseTimer);
        connect(&m_crowdTimer, &QTimer::timeout, this, [this, list] {
            const qint64 now = ProcessProbe::nowNs();
            m_crowdGap = qMax(m_crowdGap, now - m_crowdTick);
            m_crowdTick = now;
            const qint32 members = m_window->ChatControl1->ParticipantCount().value_or(0);
            if (m_crowdEntered < 0 || list->count() < members)
                return;
            m_crowdTimer.stop();
            ControlChannel::say("crowded " + number(m_crowdEntered) + ' ' + number(m_crowdGap) + ' '
                                + number(list->count()));
            m_crowdStart = -1;
        });
        m_crowdTimer.start(1);
        if (!m_window->ChatControl1->EnterRoom(QString::fromUtf8(path), QString(), QString::fromUtf8(alias),
                                               EnterRoomArgs::access(), EnterRoomArgs::Flags,
                                               EnterRoomArgs::Mode)) {
            m_crowdTimer.stop();
            m_crowdStart = -1;
            ControlChannel::say("error EnterRoom refused");
        }
    }

    void finishEntering()
    {
        m_entering = false;
        ControlChannel::say("entered " + number(m_window->ChatControl1->ParticipantCount().value_or(0)));
    }

    void catchUp(const QByteArray &path, const QByteArray &alias)
    {
        m_window->InitializeChkPositions();
        if (boardShows(m_expected)) {
            ControlChannel::say("error the peer's board is the starting layout");
            return;
        }
        m_outOfPlace.clear();
        for (Pieces::Piece p : pieces()) {
            if (!inExpectedPlace(p))
                m_outOfPlace.insert(Pieces::slotOf(p));
        }
        m_catchingUp = true;
        const int attempt = ++m_catchUps;
        QTimer::singleShot(CatchUpTimeoutMs, this, [this, attempt] {
            if (m_catchUps == attempt && m_catchUpStart >= 0) {
                m_catchUpStart = -1;
                ControlChannel::say("caughtup -1");
            }
        });
        enter(path, alias);
    }

    // The first piece on the board from a place given by n, onto an empty playing square given by
    // n: the move always changes the board.
    void move(int n)
    {
        using namespace BoardGeometry;
        BoardPicture *board = m_window->imgBackGround;
        const float pictureLeft = Twips::left(board);
        const float pictureTop = Twips::top(board);
        auto cellOf = [&](Pieces::Piece piece) {
            const QPointF at = board->place(piece);
            return cellAt(at.x() + PieceTwips / 2.0 - pictureLeft, at.y() + PieceTwips / 2.0 - pictureTop);
        };
        bool occupied[BoardCells][BoardCells] = {};
        QList<Pieces::Piece> onBoard;
        for (Pieces::Piece p : pieces()) {
            const Cell c = cellOf(p);
            if (c.row >= 0 && c.row < BoardCells && c.column >= 0 && c.column < BoardCells) {
                occupied[c.row][c.column] = true;
                onBoard.append(p);
            }
        }
        QList<Cell> empty;
        for (int r = 0; r < BoardCells; ++r) {
            for (int c = 0; c < BoardCells; ++c) {
                if (isPlayingSquare(r, c) && !occupied[r][c])
                    empty.append({r, c});
            }
        }
        if (onBoard.isEmpty() || empty.isEmpty()) {
            ControlChannel::say("error no move possible");
            return;
        }
        const Pieces::Piece piece = onBoard.at(n % onBoard.size());
        const Cell to = empty.at((n * 7 + 3) % empty.size());
        const QPoint target(Twips::toPixels(pictureLeft + CellTwips * to.column + CellTwips / 2),
                            Twips::toPixels(pictureTop + CellTwips * to.row + CellTwips / 2));

        // When the move leaves for the server: the chat control's socket reports the bytes written.
        if (QTcpSocket *socket = m_socket) {
            auto written = std::make_shared<QMetaObject::Connection>();
            *written = connect(socket, &QIODevice::bytesWritten, this, [this, written] {
                disconnect(*written);
                later("written " + number(ProcessProbe::nowNs()));
            });
        } else {
            later("written -1"); // the socket is out of sight: the driver need not wait for it
        }
        // A drop lands only in the window in front, and the copies' windows lie on top of each
        // other: the window comes to the front first, as the one a user drags in is, and has
        // painted what that uncovered before the piece is let go.
        m_window->raise();
        m_dropping = true;
        sendMouse(board, QEvent::MouseButtonPress, board->pieceRect(piece).topLeft() + QPoint(11, 11));
        sendMouse(board, QEvent::MouseMove, board->mapFrom(m_window.get(), target));
        QTimer::singleShot(DragHoldMs, this, [this, board, piece, target] {
            const qint64 dropped = ProcessProbe::nowNs();
            sendMouse(board, QEvent::MouseButtonRelease, board->mapFrom(m_window.get(), target));
            const qint64 handled = ProcessProbe::nowNs();
            m_dropping = false;
            const QPointF at = board->place(piece);
            ControlChannel::say("sent " + number(piece.colour) + ' ' + number(piece.index) + ' '
                                + number(qRound(at.x())) + ' ' + number(qRound(at.y())) + ' '
                                + number(dropped) + ' ' + number(handled));
        });
    }

    // The left button pressed, moved with or let go at a point of the board. The board handles
    // the whole drag itself, so the events go to it as the window would send them; the copy
    // links nothing that the program does not (Qt Test would be one more library at start).
    static void sendMouse(QWidget *board, QEvent::Type type, const QPoint &local)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), QPointF(board->mapToGlobal(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(board, &event);
    }

    void openJoinDialog()
    {
        if (!m_window->cmdEnterRoom->isEnabled()) {
            ControlChannel::say("error Enter Room is disabled");
            return;
        }
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&m_probe, &FirstFrameProbe::firstFrame, this,
                              [this, connection, start = ProcessProbe::nowNs()](qint64 ns) {
                                  disconnect(*connection);
                                  const bool engine = ProcessProbe::engineSigns(::getpid()).any();
                                  ControlChannel::say("dialog " + number(ns - start) + ' ' + number(engine));
                                  m_window->enterOptions()->cmdCancel->click();
                                  m_probe.watch(m_window.get());
                              });
        m_window->cmdEnterRoom->click();
        m_probe.watch(m_window->enterOptions());
    }

    void pressHelp()
    {
        const qint64 start = ProcessProbe::nowNs();
        m_window->Command1->click();
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, start] {
            const auto signs = ProcessProbe::engineSigns(::getpid());
            const qint64 ms = (ProcessProbe::nowNs() - start) / 1000000;
            // Both signs, or whatever there is when time runs out.
            if ((signs.libraryMapped && signs.helperRunning) || ms > EngineTimeoutMs) {
                poll->deleteLater();
                ControlChannel::say("help " + number(signs.any() ? ms : -1) + ' ' + number(signs.any())
                                    + ' ' + ProcessProbe::describe(signs).toUtf8());
            }
        });
        poll->start(100);
    }

    QApplication &m_app;
    FirstFrameProbe &m_probe;
    ControlChannel m_channel;
    SocketWatch m_socketWatch;
    FrameProbe m_frameProbe;
    QList<QByteArray> m_movedReports; // until their frame is out
    int m_framesAwaited = 0;
    bool m_counting = false;   // between count-start and count-stop
    bool m_collecting = false; // callgrind collects: a move's work is under way
    QMetaObject::Connection m_blockWatch;
    QPointer<QTcpSocket> m_socket; // the chat control's
    std::unique_ptr<Main> m_window;

    bool m_entering = false;
    bool m_leaving = false;
    bool m_reportMoves = false;
    bool m_tracing = false; // an entry is traced, until its answer
    bool m_dropping = false;
    bool m_catchingUp = false; // the next entry is a catch-up: m_catchUpStart is set with it
    int m_catchUps = 0;
    qint64 m_catchUpStart = -1;
    qint64 m_enterStart = 0;
    qint64 m_lastReadable = 0;
    QTimer m_crowdTimer;
    qint64 m_crowdStart = -1;
    qint64 m_crowdEntered = -1;
    qint64 m_crowdGap = 0;
    qint64 m_crowdTick = 0;
    QSet<QByteArray> m_traced;
    QList<QMetaObject::Connection> m_traceConnections;
    QList<QByteArray> m_pending;
    qsizetype m_pendingTraces = 0; // the "trace" reports at the front of m_pending
    QList<int> m_expected;
    QSet<int> m_outOfPlace; // slots, during a catch-up
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstFrameProbe probe;
    BenchCopy copy(app, probe);
    return app.exec();
}
