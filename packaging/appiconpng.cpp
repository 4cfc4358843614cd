// appiconpng: writes the program's icon, as the windows draw it, into a hicolor icon tree.
//
//   appiconpng <folder> <name> <size>...
//
// gives <folder>/<size>x<size>/apps/<name>.png for each size.

#include "toolkit/appicon.h"

#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: appiconpng <folder> <name> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "appiconpng: not a size from 16 to 1024: %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        if (!QDir().mkpath(dir) || !AppIcon::image(size).save(file, "PNG")) {
            std::fprintf(stderr, "appiconpng: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
