/*
 * Turns a play record into the tooltip's English line, its time cut down to whole minutes and its
 * date in local time.
 */
#include "history/play_history_text.h"

#include <QLocale>

namespace vantro {

QString PlayTimeText(qint64 seconds) {
    // Rounds down: 119 seconds give 1 minute.
    const qint64 minutes = seconds / 60;
    if (minutes == 0)
        return QStringLiteral("under 1 min");
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    // 12000 seconds are 200 minutes, shown as "3 h 20 min".
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString PlayHistoryText(const std::optional<PlayRecord>& record) {
    // A record made only by marking a favourite has no plays and reads as never played.
    if (!record || record->plays <= 0)
        return QStringLiteral("Never played");
    QString text = record->plays == 1 ? QStringLiteral("Played once")
                                      : QStringLiteral("Played %1 times").arg(record->plays);
    if (record->seconds > 0)
        text += QStringLiteral(", ") + PlayTimeText(record->seconds);
    if (record->lastPlayed.isValid())
        text += QStringLiteral(", last on ") +
                QLocale::c().toString(record->lastPlayed.toLocalTime().date(),
                                      QStringLiteral("d MMM yyyy"));
    return text;
}

} // namespace vantro
