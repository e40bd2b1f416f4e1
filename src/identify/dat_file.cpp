#include "identify/dat_file.h"

#include <QStringDecoder>

namespace vantro {

namespace {

// Text with a UTF-16 byte order mark, as UTF-8 (without the mark); nothing for other text. An XML
// declaration's encoding is made UTF-8 to match, on the same line, so that the reader takes the
// bytes as they now are.
std::optional<QByteArray> fromUtf16(QByteArrayView bytes) {
    QStringDecoder::Encoding encoding{};
    if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringDecoder::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringDecoder::Utf16BE;
    else
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QByteArray text = QString(decoder.decode(bytes.sliced(2))).toUtf8();
    if (text.startsWith("<?xml")) {
        const qsizetype end = text.indexOf("?>");
        if (end > 0) {
            const QByteArray declaration = text.first(end + 2);
            const QByteArray lines(declaration.count('\n'), '\n');
            text.replace(0, declaration.size(),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + lines);
        }
    }
    return text;
}

DatContents readUtf8(QByteArrayView bytes) {
    QByteArrayView rest = bytes;
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    int line = 1;
    qsizetype at = 0;
    for (; at < rest.size(); ++at) {
        const char c = rest[at];
        if (c == '\n')
            ++line;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
            break;
    }
    if (at == rest.size())
        return {{}, DatProblem{line, QStringLiteral("The file holds nothing.")}, {}};
    return rest[at] == '<' ? ReadXmlDat(bytes) : ReadClrMameProDat(bytes);
}

} // namespace

DatContents ReadDat(QByteArrayView bytes) {
    if (const std::optional<QByteArray> utf8 = fromUtf16(bytes))
        return readUtf8(*utf8);
    return readUtf8(bytes);
}

} // namespace vantro
