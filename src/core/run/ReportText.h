#pragma once

// Every text the run writes: the report (its header, the line of each step, the dictionary's
// lines, its end) and the run's status. A change of their wording is made here and nowhere else;
// the report writer's copy lengths and bounds are derived from these (ReportWriter.h).

#include "dictionary/TokenSorter.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <string_view>

namespace run {

/// The texts of the report and of the status, each with its length (size()).
namespace texts {
/// The report's first line and the start of its second, which the start time ends.
inline constexpr std::u16string_view HeaderStart = u"Отчет о переводе!\r\nНачало: ";
inline constexpr std::u16string_view LineEnd = u"\r\n";
/// The report's last line, which the end time ends (no line break after it).
inline constexpr std::u16string_view EndStart = u"Окончание: ";

/// The line of a step whose result differs from its group: group, Equals, result, Ok.
inline constexpr std::u16string_view Equals = u" = ";
inline constexpr std::u16string_view Ok = u"      -  OK\r\n";
/// The line of a space the Latin-to-Cyrillic direction leaves as it is.
inline constexpr std::u16string_view SpaceLine = u"Пробел - далее\r\n";
/// After the group of a step that leaves it as it is, Latin to Cyrillic ...
inline constexpr std::u16string_view NotFoundKept = u" - символ не найден, оставлен без перевода\r\n";
/// ... and in the other directions.
inline constexpr std::u16string_view NotFound = u" - символ не найден\r\n";

/// The line of a word the dictionary read otherwise than the table: DictionaryStart, the
/// table's reading, DictionaryArrow, the chosen one, [DictionaryOthers, the others joined by
/// DictionarySeparator], LineEnd.
inline constexpr std::u16string_view DictionaryStart = u"Словарь: ";
inline constexpr std::u16string_view DictionaryArrow = u" -> ";
inline constexpr std::u16string_view DictionaryOthers = u", другие: ";
inline constexpr std::u16string_view DictionarySeparator = u", ";

/// The line of a token the dictionary-guided conversion kept as written: KeptStart, the token's
/// core, KeptOpen, its reason (KeptReasons, by dictionary::KeepReason), KeptClose.
inline constexpr std::u16string_view KeptStart = u"Оставлено как написано: ";
inline constexpr std::u16string_view KeptOpen = u" (";
inline constexpr std::u16string_view KeptClose = u")\r\n";
inline constexpr std::u16string_view KeptReasons[] = {
    u"список слов пользователя",
    u"веб-адрес",
    u"адрес почты",
    u"путь",
    u"имя файла",
    u"параметр команды",
    u"с цифрами",
    u"сочетание клавиш",
    u"римское число",
    u"аббревиатура",
    u"имя без русского прочтения",
    u"английское слово",
};
static_assert(std::size(KeptReasons) == size_t(dictionary::KeepReason::English) + 1);
/// The line of a token typed with the US layout on: LayoutStart, the token, DictionaryArrow, its
/// reading by the layout, LineEnd.
inline constexpr std::u16string_view LayoutStart = u"Раскладка: ";

/// The finished status: FinishedStart, source length, FinishedResult, result length,
/// FinishedTime, hh:mm:ss, FinishedEnd.
inline constexpr std::u16string_view FinishedStart = u"Завершено. Исх. симв: ";
inline constexpr std::u16string_view FinishedResult = u", кон. символов: ";
inline constexpr std::u16string_view FinishedTime = u" за ";
inline constexpr std::u16string_view FinishedEnd = u" сек.";
inline constexpr std::u16string_view Stopped = u"Перевод остановлен.";
inline constexpr std::u16string_view Working = u"Идет кодирование/декодирование, подождите...";
/// The result of a run with an empty source.
inline constexpr std::u16string_view NoSource = u"Нет текста для перевода...";

inline QString toString(std::u16string_view s) {
    return QStringView(s.data(), qsizetype(s.size())).toString();
}
} // namespace texts

/// A time of day as text in the user's locale format for times (hours, minutes, seconds).
QString timeText(const QTime& t);

/// The report's first lines, for a run that starts at `start`.
QString reportHeader(const QTime& start);
/// The report's last line (no line break after it).
QString reportEnd(const QTime& end);
/// The report's line of a word the dictionary read as `chosen` where the table gave
/// `tableReading`; `others` are the other valid readings.
QString dictionaryLine(QStringView tableReading, QStringView chosen, const QStringList& others);

/// The report's line of a token kept as written: `token` is its core (dictionary::coreOf).
QString keptLine(QStringView token, dictionary::KeepReason reason);
/// The report's line of a token read by the US layout as `reading`.
QString layoutLine(QStringView token, QStringView reading);

/// The status text a finished run ends with: "Завершено. Исх. симв: " L ", кон. символов: " M
/// " за " hh:mm:ss " сек.", the time being `end` minus `start` in whole seconds (over midnight too).
QString finishedStatus(qsizetype sourceLength, qsizetype resultLength, const QTime& start, const QTime& end);
} // namespace run
