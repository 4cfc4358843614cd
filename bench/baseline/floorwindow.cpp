// The toolkit floor of the frame figures: the least a Qt Widgets program does to show a move it
// reads from the network. It joins a channel on an IRC server over a QTcpSocket of its own, and
// for each CTCP DATA move line (the words the driver's bare players send: "8194 0 0 <colour>
// <index> <left> <top>", places in twips) moves a 22-pixel label there, in a window of the main
// window's size, and reports when that frame is with the X server.
//
//   bench_floor <host> <port> <nick> <channel>
//
// Reports (standard output):
//   joined                          registered and in the channel
//   framed <read ns> <frame ns>     a move line's socket notice, and its frame out
// Commands: quit (or the end of standard input).
#include "controlchannel.h"
#include "frameprobe.h"
#include "processprobe.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int LabelPixels = 22;

class Floor : public QObject
{
public:
    Floor(const QString &host, quint16 port, const QByteArray &nick, const QByteArray &channel)
        : m_nick(nick)
        , m_channel(channel)
    {
        m_window.resize(437, 432);
        QPixmap picture(LabelPixels, LabelPixels);
        picture.fill(Qt::black);
        m_label = new QLabel(&m_window);
        m_label->setPixmap(picture);
        m_label->resize(LabelPixels, LabelPixels);
        m_window.show();

        connect(&m_probe, &FrameProbe::framed, this, [this](qint64 ns) {
            ControlChannel::say("framed " + QByteArray::number(m_readAt) + ' ' + QByteArray::number(ns));
        });
        connect(&m_socket, &QTcpSocket::connected, this, [this] {
            m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            write("NICK " + m_nick);
            write("USER " + m_nick + " 0 * :" + m_nick);
        });
        connect(&m_socket, &QTcpSocket::readyRead, this, &Floor::read);
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
            ControlChannel::say("error " + m_socket.errorString().toUtf8());
            QCoreApplication::exit(1);
        });
        m_socket.connectToHost(host, port);
    }

private:
    void write(const QByteArray &line)
    {
        m_socket.write(line + "\r\n");
        m_socket.flush();
    }

    void read()
    {
        m_readAt = ProcessProbe::nowNs();
        m_buffer += m_socket.readAll();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            handle(line);
        }
    }

    void handle(const QByteArray &line)
    {
        if (line.startsWith("PING ")) {
            write("PONG " + line.mid(5));
            return;
        }
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            return;
        if (words.at(1) == "001")
            write("JOIN " + m_channel);
        else if (words.at(1) == "366")
            ControlChannel::say("joined");
        else if (words.at(1) == "433")
            write("NICK " + (m_nick += '_'));
        const qsizetype data = line.indexOf("\x01" "DATA ");
        if (data < 0)
            return;
        const QList<QByteArray> value = line.mid(data + 6).chopped(line.endsWith('\x01') ? 1 : 0).split(' ');
        if (value.size() < 7)
            return;
        QPoint to(value.at(5).toInt() / TwipsPerPixel, value.at(6).toInt() / TwipsPerPixel);
        if (to == m_label->pos())
            to.rx() += 1; // a frame each time
        m_label->move(to);
        m_probe.arm(&m_window);
    }

    QByteArray m_nick;
    QByteArray m_channel;
    QWidget m_window;
    QLabel *m_label;
    QTcpSocket m_socket;
    FrameProbe m_probe;
    QByteArray m_buffer;
    qint64 m_readAt = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_floor <host> <port> <nick> <channel>\n");
        return 2;
    }
    ControlChannel channel;
    QObject::connect(&channel, &ControlChannel::command, [&app](const QList<QByteArray> &words) {
        if (words.at(0) == "quit")
            app.quit();
        else
            ControlChannel::say("error unknown command " + words.at(0));
    });
    QObject::connect(&channel, &ControlChannel::closed, &app, &QCoreApplication::quit);
    Floor floor(QString::fromLocal8Bit(argv[1]), quint16(std::atoi(argv[2])), argv[3], argv[4]);
    return app.exec();
}
