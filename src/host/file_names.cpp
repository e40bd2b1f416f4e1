/*
 * Converts between the bytes of operating-system file names and QString without losing any byte.
 * Decoding takes valid UTF-8 as usual and turns each other byte b into the lone unit U+DC00 + b;
 * encoding reverses it, writing units U+DC80 to U+DCFF back as their bytes, proper surrogate pairs
 * as four-byte UTF-8, other lone surrogates as U+FFFD and the rest as UTF-8. DisplayFileName shows
 * escaped bytes as U+FFFD for the user.
 */
#include "host/file_names.h"

#include <algorithm>

namespace vantro::host {

namespace {

// Stray bytes are always 0x80 or above, as every byte below is valid ASCII, so escapes fall in
// U+DC80 to U+DCFF, the range isEscapedByte tests.
constexpr char16_t EscapeBase = 0xDC00; // a stray byte b becomes EscapeBase + b
constexpr char16_t ReplacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when the byte there does not
// start one. Overlong forms, encoded surrogates and values above U+10FFFF are not valid.
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    const qsizetype left = bytes.size() - at;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong two-byte forms, so the valid range begins at C2.
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && isContinuation(byte(at + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // A sequence cut off by the end of the name is invalid; only its lead byte is escaped and
        // the bytes after are tried anew.
        if (left < 3)
            return 0;
        const unsigned char second = byte(at + 1);
        // After E0 the second byte must be A0 or above: E0 80 to 9F would encode a value below
        // U+0800.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        // ED A0 and above would encode U+D800 to U+DFFF.
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        return second >= low && second <= high && isContinuation(byte(at + 2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4)
            return 0;
        const unsigned char second = byte(at + 1);
        // After F0 the second byte must be 90 or above, else the value would be below U+10000.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        return second >= low && second <= high && isContinuation(byte(at + 2)) &&
                       isContinuation(byte(at + 3))
                   ? 4
                   : 0;
    }
    // Leads of F5 and above, and stray continuation bytes, start no sequence.
    return 0;
}

bool isEscapedByte(char16_t unit) {
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out.append(static_cast<char>(code));
    } else if (code < 0x800) {
        out.append(static_cast<char>(0xC0 | (code >> 6)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(static_cast<char>(0xE0 | (code >> 12)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (code >> 18)));
        out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

QString DecodeFileName(QByteArrayView bytes) {
    QString name;
    AppendDecodedFileName(name, bytes);
    return name;
}

void AppendDecodedFileName(QString& name, QByteArrayView bytes) {
    // Most names are plain ASCII: they widen as they are.
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte >= 0; })) {
        name.append(QLatin1StringView(bytes.data(), bytes.size()));
        return;
    }
    if (name.isEmpty())
        name.reserve(bytes.size()); // never for a long text: appends grow it in steps
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = validSequenceLength(bytes, at);
        // Only this one byte is escaped and the next is read as a fresh start: "C3 28" gives
        // U+DCC3, then "(".
        if (length == 0) {
            const auto stray = static_cast<unsigned char>(bytes[at]);
            name.append(QChar(static_cast<char16_t>(EscapeBase + stray)));
            ++at;
        } else if (length == 1) {
            name.append(QChar(static_cast<char16_t>(bytes[at])));
            ++at;
        } else {
            const auto lead = static_cast<unsigned char>(bytes[at]);
            // 0x7F >> length keeps 5, 4 or 3 bits for lengths 2, 3 and 4. For "C3 A9": 0x03, then
            // (0x03 << 6) | 0x29 = 0xE9, "é".
            char32_t code = lead & (0x7F >> length); // the lead byte's payload bits
            for (qsizetype i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
            // Values above U+FFFF need two UTF-16 units.
            if (QChar::requiresSurrogates(code)) {
                name.append(QChar(QChar::highSurrogate(code)));
                name.append(QChar(QChar::lowSurrogate(code)));
            } else {
                name.append(QChar(static_cast<char16_t>(code)));
            }
            at += length;
        }
    }
}

QByteArray EncodeFileName(QStringView name) {
    QByteArray bytes;
    // One byte per unit is the least the result can take; longer sequences grow it.
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Tested first: the low half of a proper pair may lie in U+DC80 to U+DCFF and must not be
        // taken for an escaped byte.
        if (isHighSurrogate(unit) && i + 1 < name.size() && isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (isEscapedByte(unit)) {
            // Subtracting the base gives back the original byte, 0x80 to 0xFF.
            bytes.append(static_cast<char>(unit - EscapeBase));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(bytes, ReplacementCharacter); // a lone surrogate has no UTF-8 form
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString DisplayFileName(QStringView name) {
    QString shown = name.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown[i].unicode();
        // The pair is skipped whole, so a low half in the escape range is not replaced.
        if (isHighSurrogate(unit) && i + 1 < shown.size() && isLowSurrogate(shown[i + 1].unicode()))
            ++i; // a proper pair
        else if (isEscapedByte(unit))
            shown[i] = QChar(ReplacementCharacter);
    }
    return shown;
}

} // namespace vantro::host
