#include "run/ReportText.h"

#include <QLocale>

namespace run {

namespace {

using texts::toString;

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString elapsedText(const QTime& start, const QTime& end) {
    int seconds = end.msecsSinceStartOfDay() / 1000 - start.msecsSinceStartOfDay() / 1000;
    // A run that starts before midnight and ends after it.
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return twoDigits(seconds / 3600) + u':' + twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
}

} // namespace

QString timeText(const QTime& t) {
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; a time of day has none.
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed());
}

QString reportHeader(const QTime& start) {
    return toString(texts::HeaderStart) + timeText(start) + toString(texts::LineEnd);
}

QString reportEnd(const QTime& end) {
    return toString(texts::EndStart) + timeText(end);
}

QString dictionaryLine(QStringView tableReading, QStringView chosen, const QStringList& others) {
    QString line = toString(texts::DictionaryStart);
    line += tableReading;
    line += texts::DictionaryArrow;
    line += chosen;
    if (!others.isEmpty()) {
        line += texts::DictionaryOthers;
        line += others.join(toString(texts::DictionarySeparator));
    }
    line += texts::LineEnd;
    return line;
}

QString keptLine(QStringView token, dictionary::KeepReason reason) {
    QString line = toString(texts::KeptStart);
    line += token;
    line += texts::KeptOpen;
    line += texts::KeptReasons[size_t(reason)];
    line += texts::KeptClose;
    return line;
}

QString layoutLine(QStringView token, QStringView reading) {
    QString line = toString(texts::LayoutStart);
    line += token;
    line += texts::DictionaryArrow;
    line += reading;
    line += texts::LineEnd;
    return line;
}

QString finishedStatus(qsizetype sourceLength, qsizetype resultLength, const QTime& start, const QTime& end) {
    return toString(texts::FinishedStart) + QString::number(sourceLength) + toString(texts::FinishedResult) +
           QString::number(resultLength) + toString(texts::FinishedTime) + elapsedText(start, end) +
           toString(texts::FinishedEnd);
}

} // namespace run
