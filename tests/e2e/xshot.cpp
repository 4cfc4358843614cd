// xshot: saves what an X display shows in one window's rectangle as a PNG.
//
//   DISPLAY=:N xshot <window-id | root> <file.png | ->
//
// The window id is what xdotool prints (decimal, or hex with 0x); "-" writes the PNG to standard
// output. For the README's screenshot, with Tessarin running on an Xvfb display:
//
//   DISPLAY=:N xshot "$(DISPLAY=:N xdotool search --onlyvisible --name '^Tessarin$' | head -1)" shot.png

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: xshot <window-id | root> <file.png | ->\n");
        return 2;
    }

    WId window = 0;
    if (arguments[1] != QLatin1String("root")) {
        bool ok = false;
        window = WId(arguments[1].toULongLong(&ok, 0));
        if (!ok) {
            std::fprintf(stderr, "xshot: not a window id: %s\n", qPrintable(arguments[1]));
            return 2;
        }
    }

    const QPixmap shot = app.primaryScreen()->grabWindow(window);
    if (shot.isNull()) {
        std::fprintf(stderr, "xshot: nothing to grab\n");
        return 1;
    }
    QFile out;
    const bool opened = arguments[2] == QLatin1String("-")
        ? out.open(stdout, QIODevice::WriteOnly)
        : (out.setFileName(arguments[2]), out.open(QIODevice::WriteOnly));
    if (!opened || !shot.save(&out, "PNG")) {
        std::fprintf(stderr, "xshot: cannot write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
