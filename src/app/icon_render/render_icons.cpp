// Build-time tool: renders the program's SVG icon to one PNG per size, so that the program can
// show its icon from the first frame without loading the SVG icon engine at start.
//
//   vantro_render_icons SVG OUTPUT_FOLDER SIZE...   writes OUTPUT_FOLDER/vantro-SIZE.png
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "vantro_render_icons: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        return fail(QStringLiteral("usage: vantro_render_icons SVG OUTPUT_FOLDER SIZE..."));
    }
    const QString& source = args.at(1);
    const QDir folder(args.at(2));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        return fail(QStringLiteral("cannot make the folder ") + folder.path());
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            return fail(QStringLiteral("not a size: ") + args.at(i));
        }
        // The SVG reader draws the picture at the asked size, not a scaled bitmap.
        QImageReader reader(source, "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (image.isNull()) {
            return fail(source + QStringLiteral(": ") + reader.errorString());
        }
        const QString target = folder.filePath(QStringLiteral("vantro-%1.png").arg(size));
        QImageWriter writer(target, "png");
        if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
            return fail(target + QStringLiteral(": ") + writer.errorString());
        }
    }
    return 0;
}
