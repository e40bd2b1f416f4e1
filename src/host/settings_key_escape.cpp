/*
 * Converts settings keys to and from their escaped form. Encoding writes "%", "\" and "/" as %XX
 * with upper-case hex digits, and turns units 0xDC80–0xDCFF that do not follow a high surrogate
 * into %80–%FF. Decoding turns every valid %XX back.
 */
#include "host/settings_key_escape.h"

namespace vantro::host {

namespace {

constexpr char16_t EscapedByteFirst = 0xDC80; // undecodable bytes, see file_names.h
constexpr char16_t EscapedByteLast = 0xDCFF;

bool isHighSurrogateUnit(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

void appendPercent(QString& out, unsigned byte) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    out.append(u'%');
    out.append(QChar(digits[byte >> 4]));
    out.append(QChar(digits[byte & 0xF]));
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString EscapeStoreKey(QStringView key) {
    QString escaped;
    escaped.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t unit = key[i].unicode();
        // Such a unit right after a high surrogate is the second half of a real character pair, so
        // it is kept as it is.
        const bool afterHighSurrogate = i > 0 && isHighSurrogateUnit(key[i - 1].unicode());
        if (unit == u'%' || unit == u'\\' || unit == u'/')
            appendPercent(escaped, unit);
        else if (unit >= EscapedByteFirst && unit <= EscapedByteLast && !afterHighSurrogate)
            appendPercent(escaped, unit - 0xDC00);
        else
            escaped.append(QChar(unit));
    }
    return escaped;
}

QString UnescapeStoreKey(QStringView escaped) {
    QString key;
    key.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // A "%" without two hex digits after it, in either letter case, is copied unchanged.
        if (escaped[i] == u'%' && i + 2 < escaped.size()) {
            const int high = hexValue(escaped[i + 1]);
            const int low = hexValue(escaped[i + 2]);
            if (high >= 0 && low >= 0) {
                const int byte = high * 16 + low;
                // For example, "%2F" gives "/", and "%9F" gives 0xDC9F.
                key.append(QChar(static_cast<char16_t>(byte < 0x80 ? byte : 0xDC00 + byte)));
                i += 2;
                continue;
            }
        }
        key.append(escaped[i]);
    }
    return key;
}

} // namespace vantro::host
