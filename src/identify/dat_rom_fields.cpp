/*
 * Reads the size, crc, sha1, name and status fields of a DAT ROM into a DatRom. The two
 * SetRomField overloads handle text views and UTF-8 byte views. They share templated readers that
 * see a character through unit() and turn a view into text through text(). Each reader gives back
 * an error message, or nullopt with its target set; on error the target is left unchanged.
 * Messages quote the value, cut short when long.
 */
#include "identify/dat_rom_fields.h"

#include <limits>

namespace vantro {

namespace {

constexpr qsizetype Sha1Digits = 40;
constexpr qsizetype MostCrcDigits = 8;
// Values longer than this many characters (bytes for a byte view) are cut in messages and end with
// an ellipsis.
constexpr qsizetype LongestValueShown = 48;

// Gives 0 to 15 for a hex digit in either case and -1 for anything else; allHex and the readers
// rely on that -1.
int hexDigit(char16_t u) {
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The code of one character of either kind of view (bytes count as Latin-1: every character
// these fields take is ASCII).
char16_t unit(QChar c) {
    return c.unicode();
}
char16_t unit(char c) {
    return char16_t(static_cast<unsigned char>(c));
}

template <typename View> bool allHex(View text) {
    for (const auto c : text)
        if (hexDigit(unit(c)) < 0)
            return false;
    return true;
}

QString text(QStringView value) {
    return value.toString();
}
QString text(QByteArrayView value) {
    return QString::fromUtf8(value);
}

/// `value` as a message shows it: quoted, cut short when long.
template <typename View> QString shown(View value) {
    if (value.size() <= LongestValueShown)
        return u'"' + text(value) + u'"';
    return u'"' + text(value.first(LongestValueShown)) + QStringLiteral("…\"");
}

template <typename View> std::optional<QString> readSize(View digits, qint64& size) {
    qint64 value = 0;
    bool allDigits = !digits.isEmpty();
    for (const auto c : digits) {
        const char16_t u = unit(c);
        if (u < u'0' || u > u'9') {
            allDigits = false;
            break;
        }
        // Checked before multiplying, so value * 10 + digit never passes the qint64 maximum; a
        // longer number gives the too-large message instead of wrapping.
        if (value > (std::numeric_limits<qint64>::max() - (u - u'0')) / 10)
            return QStringLiteral("The size %1 is too large.").arg(shown(digits));
        value = value * 10 + (u - u'0');
    }
    // An empty value also lands here, because allDigits starts false for it.
    if (!allDigits)
        return QStringLiteral("The size %1 is not a whole number of bytes.").arg(shown(digits));
    size = value;
    return std::nullopt;
}

template <typename View> std::optional<QString> readCrc(View digits, std::optional<quint32>& crc) {
    if (digits.isEmpty()) {
        crc.reset();
        return std::nullopt;
    }
    // One to eight digits are taken, and fewer are read as the low digits: "1F" gives 0x1F.
    if (digits.size() > MostCrcDigits || !allHex(digits))
        return QStringLiteral("The crc %1 is not 8 hexadecimal digits.").arg(shown(digits));
    quint32 value = 0;
    for (const auto c : digits)
        value = value << 4U | quint32(hexDigit(unit(c)));
    crc = value;
    return std::nullopt;
}

template <typename View> std::optional<QString> readSha1(View digits, QByteArray& sha1) {
    if (digits.isEmpty()) {
        sha1.clear();
        return std::nullopt;
    }
    if (digits.size() != Sha1Digits || !allHex(digits))
        return QStringLiteral("The sha1 %1 is not 40 hexadecimal digits.").arg(shown(digits));
    QByteArray bytes(Sha1Digits / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(hexDigit(unit(digits[2 * i])) << 4 | hexDigit(unit(digits[2 * i + 1])));
    sha1 = bytes;
    return std::nullopt;
}

} // namespace

std::optional<QString> SetRomField(DatRom& rom, QStringView key, QStringView value) {
    // Keys compare exactly. Name and status keep their spaces, while numeric values are trimmed
    // first.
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

std::optional<QString> SetRomField(DatRom& rom, QByteArrayView key, QByteArrayView value,
                                   const std::function<QString(QByteArrayView)>& decode) {
    // Numbers are parsed straight from the bytes; only name and status go through decode.
    if (key == "name")
        rom.name = decode(value);
    else if (key == "size")
        return readSize(value.trimmed(), rom.size);
    else if (key == "crc")
        return readCrc(value.trimmed(), rom.crc32);
    else if (key == "sha1")
        return readSha1(value.trimmed(), rom.sha1);
    else if (key == "status")
        rom.status = decode(value);
    return std::nullopt;
}

} // namespace vantro
