#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>
#include <optional>

class QProcess;

// A program that the driver runs and speaks to over the line protocol of ControlChannel: commands
// go to its standard input, reports come from its standard output. Waits run the event loop, so
// that servers, other children and timers go on meanwhile.
//
// @code
//   Child copy("alice");
//   copy.start(BenchCopyPath, {});
//   const auto frame = copy.waitFor("frame");   // {"frame", "<ns>", "<ns>"}
//   copy.send("enter //127.0.0.1:6667/#bench alice");
//   copy.waitFor("entered");
// @endcode
class Child : public QObject
{
    Q_OBJECT
public:
    using Words = QList<QByteArray>;

    explicit Child(const QString &name, QObject *parent = nullptr);
    ~Child() override; // ends the program if it still runs

    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // ProcessProbe::nowNs() right before the program was started.
    qint64 startedAtNs() const { return m_startedAt; }
    qint64 processId() const;

    void send(const QByteArray &line);
    // The earliest report that begins with `verb` and satisfies `match`; the reports with that verb
    // before it are dropped, others stay. Empty on time-out, on an "error" report or when the
    // program ends; errorString() says which.
    std::optional<Words> waitFor(const QByteArray &verb, int timeoutMs = 20000,
                                 const std::function<bool(const Words &)> &match = {});
    // Sends "quit" and waits for the end; kills the program if it lingers.
    void finish(int timeoutMs = 10000);

    QString name() const { return m_name; }
    QString errorString() const { return m_error; }

private:
    void readReports();

    QString m_name;
    QProcess *m_process;
    qint64 m_startedAt = 0;
    QByteArray m_buffer;
    QList<Words> m_reports;
    QByteArray m_errors; // the tail of its standard error, for failure messages
    QString m_error;
};
