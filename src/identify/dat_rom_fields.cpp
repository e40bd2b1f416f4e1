#include "identify/dat_rom_fields.h"

#include <limits>

namespace vantro {

namespace {

constexpr qsizetype Sha1Digits = 40;
constexpr qsizetype MostCrcDigits = 8;
constexpr qsizetype LongestValueShown = 48;

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool allHex(QStringView text) {
    for (const QChar c : text)
        if (hexDigit(c) < 0)
            return false;
    return true;
}

/// `value` as a message shows it: quoted, cut short when long.
QString shown(QStringView value) {
    if (value.size() <= LongestValueShown)
        return u'"' + value.toString() + u'"';
    return u'"' + value.first(LongestValueShown).toString() + QStringLiteral("…\"");
}

std::optional<QString> readSize(QStringView text, qint64& size) {
    qint64 value = 0;
    bool digits = !text.isEmpty();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') {
            digits = false;
            break;
        }
        if (value > (std::numeric_limits<qint64>::max() - (u - u'0')) / 10)
            return QStringLiteral("The size %1 is too large.").arg(shown(text));
        value = value * 10 + (u - u'0');
    }
    if (!digits)
        return QStringLiteral("The size %1 is not a whole number of bytes.").arg(shown(text));
    size = value;
    return std::nullopt;
}

std::optional<QString> readCrc(QStringView text, std::optional<quint32>& crc) {
    if (text.isEmpty()) {
        crc.reset();
        return std::nullopt;
    }
    if (text.size() > MostCrcDigits || !allHex(text))
        return QStringLiteral("The crc %1 is not 8 hexadecimal digits.").arg(shown(text));
    quint32 value = 0;
    for (const QChar c : text)
        value = value << 4U | quint32(hexDigit(c));
    crc = value;
    return std::nullopt;
}

std::optional<QString> readSha1(QStringView text, QByteArray& sha1) {
    if (text.isEmpty()) {
        sha1.clear();
        return std::nullopt;
    }
    if (text.size() != Sha1Digits || !allHex(text))
        return QStringLiteral("The sha1 %1 is not 40 hexadecimal digits.").arg(shown(text));
    QByteArray bytes(Sha1Digits / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(hexDigit(text[2 * i]) << 4 | hexDigit(text[2 * i + 1]));
    sha1 = bytes;
    return std::nullopt;
}

} // namespace

std::optional<QString> SetRomField(DatRom& rom, QStringView key, QStringView value) {
    if (key == u"name")
        rom.name = value.toString();
    else if (key == u"size")
        return readSize(value.trimmed(), rom.size);
    else if (key == u"crc")
        return readCrc(value.trimmed(), rom.crc32);
    else if (key == u"sha1")
        return readSha1(value.trimmed(), rom.sha1);
    else if (key == u"status")
        rom.status = value.toString();
    return std::nullopt;
}

} // namespace vantro
