/*
 * Text helpers that search from the end, trim, split paths at the platform separator, and read
 * integers and flags. Unreadable numeric text raises Type mismatch, and numbers out of range raise
 * Overflow.
 */
#include "common/text.h"

#include "common/runtime_error.h"

#include <limits>

namespace vantro {

int InStrLast(QStringView text, QStringView find) {
    // Searches from the start, then again one past each match, as the original routine did.
    if (find.isEmpty())
        return 0;
    // Holds the 1-based position of the latest match. Restarting one past each match lets
    // overlapping matches count: "aaa" searched for "aa" matches at 0 and then 1, giving 2.
    int last = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(find, from);
        if (at < 0)
            return last;
        last = static_cast<int>(at) + 1;
        from = at + 1;
    }
}

QString StripNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString TrimSpaces(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString WithFinalSeparator(const QString& folder) {
    return folder.endsWith(PathSeparator) ? folder : folder + PathSeparator;
}

QString FileNamePart(const QString& path) {
    // The 1-based position of the separator is also the 0-based index just after it: "/a/b.txt"
    // gives 3 and "b.txt".
    const int at = InStrLast(path, PathSeparator);
    return at == 0 ? path : path.mid(at);
}

QString FolderPart(const QString& path) {
    const int at = InStrLast(path, PathSeparator);
    // With position 0 the result is empty; "/a/b.txt" gives "/a/", keeping the separator.
    return path.left(at);
}

namespace {

std::int64_t parseInteger(QStringView text, std::int64_t min, std::int64_t max) {
    // trimmed() removes any whitespace at both ends, not only spaces.
    const QStringView trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-')) {
        negative = trimmed[i] == u'-';
        ++i;
    }
    // Empty text, or a lone sign, has no digits.
    if (i == trimmed.size())
        throw RuntimeError::withNumber(ErrorNumber::TypeMismatch);
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c < u'0' || c > u'9')
            throw RuntimeError::withNumber(ErrorNumber::TypeMismatch);
        // Accumulation stops past max + 1, so the int64 never overflows, while the remaining
        // digits are still checked: "99999x" is Type mismatch, not Overflow. For 16 bits, "-32768"
        // reaches 32768 (max + 1) and negates to the minimum, but "32768" fails value > max.
        if (!overflow) {
            value = value * 10 + (c.unicode() - u'0');
            overflow = value > max + 1; // one past max still fits the negative minimum
        }
    }
    if (negative)
        value = -value;
    if (overflow || value < min || value > max)
        throw RuntimeError::withNumber(ErrorNumber::Overflow);
    return value;
}

} // namespace

std::int16_t ParseInt16(QStringView text) {
    return static_cast<std::int16_t>(parseInteger(text, std::numeric_limits<std::int16_t>::min(),
                                                  std::numeric_limits<std::int16_t>::max()));
}

std::int32_t ParseInt32(QStringView text) {
    return static_cast<std::int32_t>(parseInteger(text, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

bool ParseFlag(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // Any other text must parse as a 32-bit integer, so " 2 " is true and "yes" throws Type
    // mismatch.
    return ParseInt32(trimmed) != 0;
}

QString FlagText(bool flag) {
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace vantro
