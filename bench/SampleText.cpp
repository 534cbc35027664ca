#include "SampleText.h"

#include "engine/StandardTable.h"
#include "run/TranslationRun.h"

#include <QRandomGenerator>
#include <QStringList>

namespace bench {

namespace {

const QStringList& words() {
    static const QStringList list =
        QStringLiteral(
            "привет как дела у нас всё хорошо вчера мы ездили на дачу погода была тёплая и солнечная дети "
            "купались в речке а вечером жарили шашлыки пиши чаще мы очень скучаем по тебе мама передаёт "
            "большой "
            "привет папа говорит что ждёт в гости летом расскажи как твоя работа нашёл ли ты новую квартиру "
            "здесь говорят что зима будет холодной цены опять выросли но жить можно сосед купил новую машину "
            "бабушка испекла пирожки с капустой и яблоками жаль что ты не можешь их попробовать письмо "
            "пришло "
            "через две недели почта работает медленно позвони когда будет время мы всегда дома по вечерам "
            "щука ёжик объявление съешь ещё этих мягких французских булок да выпей чаю подъезд счастье "
            "вещь жизнь площадь чёрный желание щедрый юность яблоко ящик эхо этаж шёпот цыплёнок хочется "
            "обязательно приезжай следующим летом вместе съездим к морю отдохнём и поговорим обо всём")
            .split(QLatin1Char(' '));
    return list;
}

} // namespace

QString russianText(qsizetype characters) {
    QRandomGenerator rng(2026);
    QString text;
    text.reserve(characters + 64);
    bool sentenceStart = true;
    while (text.size() < characters) {
        QString w = words()[int(rng.bounded(int(words().size())))];
        if (sentenceStart)
            w[0] = w[0].toUpper();
        text += w;
        const quint32 r = rng.bounded(100);
        if (r < 8) {
            text += QStringLiteral(". ");
            sentenceStart = true;
        } else if (r < 14) {
            text += QStringLiteral(", ");
            sentenceStart = false;
        } else if (r < 16) {
            text += QStringLiteral(".\r\n");
            sentenceStart = true;
        } else {
            text += u' ';
            sentenceStart = false;
        }
    }
    text.truncate(characters);
    return text;
}

QString latinText(qsizetype characters) {
    run::RunInput input;
    input.srcText = russianText(characters);
    input.direction = run::NaTranslateRL;
    engine::StandardTable table = engine::defaultStandardTable();
    engine::EngineState state;
    QString latin = run::convertLoaded(input, QTime(0, 0), table, {}, state).endText;
    latin.truncate(characters);
    return latin;
}

engine::AdditionalTable largeAdditionalTable(qsizetype pairs, bool distinct) {
    QRandomGenerator rng(17);
    engine::AdditionalTable table;
    table.keys.reserve(pairs);
    table.values.reserve(pairs);
    for (qsizetype p = 0; p < pairs; ++p) {
        QString key(distinct ? 5 : 1 + int(rng.bounded(5)), Qt::Uninitialized);
        qsizetype n = p;
        for (QChar& c : key) {
            c = QChar(char16_t(u'a' + (distinct ? n % 26 : rng.bounded(26))));
            n /= 26;
        }
        QString value(1 + int(rng.bounded(3)), Qt::Uninitialized);
        for (QChar& c : value)
            c = QChar(char16_t(u'а' + rng.bounded(32)));
        table.keys << key;
        table.values << value;
    }
    table.count = qint32(pairs);
    table.AddDirection = 1;
    return table;
}

} // namespace bench
