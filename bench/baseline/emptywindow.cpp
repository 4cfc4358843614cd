// The start-up and memory baseline: the least a Qt Widgets program does to show a window of the
// main window's size (437 x 432 pixels), measured the way bench_copy measures the program.
//
// With the argument "text" the window shows one line of text: the fonts are then loaded and a
// line is shaped and drawn, as in any window that shows a word.
//
// Reports "frame <first frame ns> <process start ns>"; answers "rss" with "rss <peak KiB>
// <current KiB>"; "quit" or the end of standard input ends it.
#include "controlchannel.h"
#include "firstframeprobe.h"
#include "processprobe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstFrameProbe probe;
    ControlChannel channel;

    QWidget window;
    window.resize(437, 432);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        (new QLabel(QStringLiteral("Your turn to play?"), &window))->move(6, 10);
    window.show();

    probe.watch(&window);
    QObject::connect(&probe, &FirstFrameProbe::firstFrame, [](qint64 ns) {
        ControlChannel::say("frame " + QByteArray::number(ns) + ' '
                            + QByteArray::number(ProcessProbe::startNs(::getpid())));
    });
    QObject::connect(&channel, &ControlChannel::command, [&app](const QList<QByteArray> &words) {
        if (words.at(0) == "rss")
            ControlChannel::say("rss " + QByteArray::number(ProcessProbe::peakRssKiB(::getpid())) + ' '
                                + QByteArray::number(ProcessProbe::rssKiB(::getpid())));
        else if (words.at(0) == "quit")
            app.quit();
        else
            ControlChannel::say("error unknown command " + words.at(0));
    });
    QObject::connect(&channel, &ControlChannel::closed, &app, &QCoreApplication::quit);
    return app.exec();
}
