#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QSocketNotifier;

// The line protocol between the benchmark driver and a program it runs: commands come as lines on
// standard input, answers and reports leave as lines on standard output, one word list each.
// The end of standard input ends the program.
class ControlChannel : public QObject
{
    Q_OBJECT
public:
    explicit ControlChannel(QObject *parent = nullptr);

    static void say(const QByteArray &line);

signals:
    void command(const QList<QByteArray> &words);
    void closed();

private:
    void readInput();

    QSocketNotifier *m_notifier;
    QByteArray m_buffer;
};
