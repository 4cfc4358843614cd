// The chat control and irssi, a third-party IRC client, in one room: messages, whispers, an
// action and a CTCP VERSION cross in both directions.

#include "room/widgets/ircchatcontrol.h"
#include "irctestserver.h"
#include "room/irc/ircsession.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(IrcTestServer::Kind)

namespace {

// The upper bound for each wait. The QTRY macros go on as soon as their condition holds, so only a
// failing run takes this long.
constexpr int kWaitMs = 20000;

// irssi runs in the foreground on a pseudo-terminal that `script` gives it, with a home folder of
// its own whose autorun script joins the room, answers "hello irssi" and writes down what it sees.
class Irssi
{
public:
    // Returns false with *error set if a program is missing, a file cannot be written or the
    // process does not start. True means only that `script` is running: the caller still has to
    // wait for "joined" in seen().
    bool start(const IrcTestServer &server, const QString &nick, const QString &channel, QString *error)
    {
        if (QStandardPaths::findExecutable("irssi").isEmpty() || QStandardPaths::findExecutable("script").isEmpty()) {
            *error = QStringLiteral("irssi or script is not installed");
            return false;
        }
        const QString home = m_home.path();
        m_log = home + "/seen.log";
        QDir().mkpath(home + "/scripts/autorun");
        QFile config(home + "/config");
        QFile perl(home + "/scripts/autorun/tessarin.pl");
        if (!config.open(QIODevice::WriteOnly) || !perl.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write irssi's home folder");
            return false;
        }
        // irssi holds back commands that follow each other quickly. The script below sends four in
        // a row, so the queue is made faster and its burst larger.
        config.write(QStringLiteral(
            "settings = {\n"
            "  core = { real_name = \"Irene Irssi\"; user_name = \"irene\"; nick = \"%1\"; };\n"
            "  \"irc/core\" = { cmd_queue_speed = \"100msec\"; cmds_max_at_once = \"10\"; };\n"
            "  \"fe-common/core\" = { autolog = \"no\"; };\n"
            "};\n").arg(nick).toUtf8());
        // The end of the MOTD, 376 or 422, triggers the JOIN. Only a public line that is exactly
        // "hello irssi" gets the four answers; other lines are just logged. seen() opens and
        // closes the log for each entry, so the test can read it while irssi runs. %1 and %2 are
        // filled in by arg(), so the Perl code must not use a % followed by a digit for anything
        // else.
        perl.write(QStringLiteral(R"PERL(use strict;
use Irssi;
my $log = '%1';
my $room = '%2';
sub seen { open(my $fh, '>>:utf8', $log) or return; print $fh "$_[0]\n"; close $fh; }
sub enter { my ($server) = @_; $server->command("JOIN $room"); }
Irssi::signal_add('event 376', \&enter);
Irssi::signal_add('event 422', \&enter);
Irssi::signal_add('channel joined', sub { seen("joined $_[0]->{name}"); });
Irssi::signal_add('message public', sub {
    my ($server, $msg, $nick, $address, $target) = @_;
    seen("public $nick $target $msg");
    return unless $msg eq 'hello irssi';
    $server->command("MSG $target hello \x02tessarin\x02");
    $server->command("MSG $nick whisper for tessarin");
    $server->command("ACTION $target waves at tessarin");
    $server->command("CTCP $nick VERSION");
});
Irssi::signal_add('message private', sub { my ($server, $msg, $nick) = @_; seen("private $nick $msg"); });
Irssi::signal_add('ctcp reply', sub { my ($server, $args, $nick) = @_; seen("ctcp reply $nick $args"); });
)PERL").arg(m_log, channel).toUtf8());
        // Closing flushes both files, so that irssi finds them complete when it starts.
        config.close();
        perl.close();

        // `script` hands this string to a shell. The home path is quoted; the host and the
        // nickname are not, so they must not contain characters special to the shell.
        const QString command = QStringLiteral("irssi --home='%1' -c %2 -p %3 -n %4")
                                    .arg(home, server.host()).arg(server.port()).arg(nick);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // irssi draws a full screen and needs a terminal type even though nobody watches. HOME
        // keeps it away from the user's own files, and the UTF-8 locale matches the encoding of
        // the log.
        env.insert("TERM", "xterm");
        env.insert("HOME", home);
        env.insert("LANG", "C.UTF-8");
        m_process.setProcessEnvironment(env);
        // The screen output is thrown away, as the log is all the test reads; left on the default
        // channels it would pile up in QProcess.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // The options make `script` quiet, flush its output, return the exit code of its child and
        // run the given command; its own record of the session goes to /dev/null.
        m_process.start("script", {"-qfec", command, "/dev/null"});
        if (!m_process.waitForStarted(5000)) {
            *error = m_process.errorString();
            return false;
        }
        return true;
    }

    // Asks irssi to quit as a user would, with \r as the Enter key, then terminates it and at last
    // kills it. The waits add up to 11 seconds at most. This runs before the members are
    // destroyed, so the home folder is removed only after irssi has had its chance to end.
    ~Irssi()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("/quit\r");
        if (!m_process.waitForFinished(5000)) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Reads the whole log anew on each call. Until irssi has written something the file does not
    // exist, and the empty result just keeps the waiting loops going.
    QString seen() const
    {
        QFile log(m_log);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    QTemporaryDir m_home;
    QString m_log;
    QProcess m_process;
};

} // namespace

class TestIrcIrssi : public QObject
{
    Q_OBJECT
private slots:
    void conversation_data();
    void conversation();
};

void TestIrcIrssi::conversation_data()
{
    QTest::addColumn<IrcTestServer::Kind>("kind");
    for (IrcTestServer::Kind kind : IrcTestServer::allKinds())
        QTest::newRow(qPrintable(IrcTestServer::kindName(kind))) << kind;
}

void TestIrcIrssi::conversation()
{
    QFETCH(IrcTestServer::Kind, kind);
    IrcTestServer server(kind);
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString channel = QStringLiteral("#Checkers");

    // Declared after the server, so it is destroyed first and irssi can say goodbye to a server
    // that still runs.
    Irssi irssi;
    QVERIFY2(irssi.start(server, "Irene", channel, &error), qPrintable(error));
    // irssi has to be in the room before the control enters: the control must then know Irene as a
    // participant, and irssi must be there to hear the first line.
    QTRY_VERIFY2_WITH_TIMEOUT(irssi.seen().contains("joined " + channel), qPrintable(irssi.seen()), kWaitMs);

    IrcChatControl control;
    QVERIFY(control.EnterRoom(QStringLiteral("//%1:%2/%3").arg(server.host()).arg(server.port()).arg(channel),
                              "", "Anna",
                              EnterRoomArgs::access(), EnterRoomArgs::Flags, EnterRoomArgs::Mode));
    QTRY_COMPARE_WITH_TIMEOUT(control.ConnectionState(), std::optional<qint16>(3), kWaitMs);
    QVERIFY(control.session()->participantIdByNick("Irene"));

    // Found by its object name, so renaming the field in the control breaks this test. Typing here
    // sends the text the way a user would.
    QLineEdit *input = control.findChild<QLineEdit *>("input");
    QVERIFY(input);
    input->setText("hello irssi");
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(irssi.seen().contains("public Anna " + channel + " hello irssi"),
                              qPrintable(irssi.seen()), kWaitMs);

    // irssi's answers: in the room (bold stripped), as a whisper, as an action.
    QTRY_VERIFY2_WITH_TIMEOUT(control.historyText().contains("<Irene> hello tessarin"),
                              qPrintable(control.historyText()), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(control.historyText().contains("*Irene* whisper for tessarin"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(control.historyText().contains("* Irene waves at tessarin"), kWaitMs);
    // The control answered irssi's CTCP VERSION.
    QTRY_VERIFY2_WITH_TIMEOUT(irssi.seen().contains("ctcp reply Anna VERSION Tessarin"), qPrintable(irssi.seen()), kWaitMs);

    // The whisper in the other direction: irssi must get it as a private message, with the command
    // and the nickname taken off.
    input->setText("/msg Irene secret for irssi");
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(irssi.seen().contains("private Anna secret for irssi"), qPrintable(irssi.seen()), kWaitMs);

    QVERIFY(control.ExitRoom());
}

QTEST_MAIN(TestIrcIrssi)
#include "tst_ircirssi.moc"
