// Renders the application icon into PNG files of the sizes the desktop's icon theme uses:
//   zelt_render_icon ICON.svg OUT_DIR SIZE...   writes OUT_DIR/<SIZE>x<SIZE>/zelt.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// The argument list holds the program name first, then the SVG, the output folder and at least one
// size, so fewer than four entries stops with the usage text and exit code 2 before any file is
// touched.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: zelt_render_icon ICON.svg OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "zelt_render_icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        // Each size must read as a whole number from 1 to 1024; "0" or "48px" ends the run with
        // code 2, and the PNGs for the sizes listed before it are already written.
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "zelt_render_icon: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // QImage leaves its pixels uninitialised, so the clear fill keeps every spot the drawing
        // does not cover transparent.
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is saved.
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            svg.render(&painter, QRectF(0, 0, size, size));
        }
        // Size 48 gives OUT_DIR/48x48/zelt.png; mkpath also creates OUT_DIR itself when it is
        // missing.
        const QString folder = args[2] + QStringLiteral("/%1x%1").arg(size);
        const QString file = folder + QStringLiteral("/zelt.png");
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "zelt_render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
