// Build-time tool: renders the program's SVG icon at each size a desktop asks for and writes
// the pictures as a C++ source of premultiplied ARGB32 pixels. The program then shows its icon
// from the first frame with neither the SVG icon engine nor any picture decoding at start.
//
//   vantro_render_icons SVG OUTPUT_CPP SIZE...
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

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
        return fail(QStringLiteral("usage: vantro_render_icons SVG OUTPUT_CPP SIZE..."));
    }
    const QString& source = args.at(1);
    QString text;
    QTextStream out(&text);
    out << "// Made by vantro_render_icons from " << QFileInfo(source).fileName()
        << "; do not edit.\n"
        << "#include \"app/base/app_icon.h\"\n\nnamespace vantro {\n\nnamespace {\n\n";
    QStringList pictures;
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            return fail(QStringLiteral("not a size: ") + args.at(i));
        }
        // The SVG reader draws the picture at the asked size, not a scaled bitmap.
        QImageReader reader(source, "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            return fail(source + QStringLiteral(": ") + reader.errorString());
        }
        // 32-bit values, so that the pixels are right whatever the byte order.
        out << "const std::uint32_t pixels" << size << "[] = {";
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < size; ++x) {
                out << ((x % 8 == 0) ? "\n    " : " ") << "0x"
                    << QString::number(line[x], 16).rightJustified(8, u'0') << ",";
            }
        }
        out << "\n};\n\n";
        pictures << QStringLiteral("    {%1, pixels%1},\n").arg(size);
    }
    out << "const AppIconPicture pictures[] = {\n"
        << pictures.join(QString()) << "};\n\n} // namespace\n\n"
        << "const std::span<const AppIconPicture> AppIconPictures = pictures;\n\n"
        << "} // namespace vantro\n";
    out.flush();
    QFile file(args.at(2));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) != text.toUtf8().size()) {
        return fail(args.at(2) + QStringLiteral(": ") + file.errorString());
    }
    return 0;
}
