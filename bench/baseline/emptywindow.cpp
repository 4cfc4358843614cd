// The start-up and memory baseline: the least a Qt Widgets program does to show a window of the
// main window's size (437 x 432 pixels), measured the way bench_copy measures the program.
//
// Reports "frame <first frame ns> <process start ns>"; answers "rss" with "rss <peak KiB>
// <current KiB>"; "quit" or the end of standard input ends it.
#include "controlchannel.h"
#include "firstframeprobe.h"
#include "processprobe.h"

#include <QApplication>
#include <QWidget>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstFrameProbe probe;
    ControlChannel channel;

    QWidget window;
    window.resize(437, 432);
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
