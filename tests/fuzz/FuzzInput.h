#pragma once

#include "engine/Engine.h"
#include "run/TranslationRun.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

/// Reads a fuzzer's bytes as a whole run: switches, a standard table, an additional table and a
/// text. Characters come mostly from a pool that makes matches likely (digraph letters, w/x/q,
/// the signs for ъ and ь, Cyrillic in both cases, CR LF, a surrogate pair), and sometimes as raw
/// UTF-16 units, so every unit is reachable.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}

    bool empty() const { return m_p >= m_end; }
    uint8_t byte() { return empty() ? 0 : *m_p++; }

    QChar character() {
        static const QString pool =
            QStringLiteral("aAsScChHzZjJeEoOwWxXqQ`' \r\nжЖщЩёЁяЯъь5,ß") + QString::fromUcs4(U"\U0001F600");
        const uint8_t b = byte();
        if (b < 2 * pool.size())
            return pool[b % pool.size()];
        return QChar(char16_t(byte() << 8 | byte()));
    }

    QString string(int maxLength) {
        const int n = byte() % (maxLength + 1);
        QString s;
        for (int i = 0; i < n && !empty(); ++i)
            s += character();
        return s;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

struct Case {
    run::RunInput input;
    engine::StandardTable table;
    engine::AdditionalTable additional;
};

inline Case readCase(const uint8_t* data, size_t size) {
    Bytes b(data, size);
    Case c;
    const uint8_t flags = b.byte();
    const int direction = flags % 3;
    c.input.direction = direction == 0   ? run::NaTranslateLR
                        : direction == 1 ? run::NaTranslateRL
                                         : QStringLiteral("Table");
    c.input.showLog = flags & 4;
    c.input.visibleProcess = flags & 8;
    c.input.transSelect = flags & 16;
    c.table = engine::defaultStandardTable();
    for (int changes = b.byte() % 34; changes > 0; --changes)
        c.table[b.byte() % engine::LetterCount] = b.string(4);
    for (int pairs = b.byte() % 48; pairs > 0; --pairs) {
        c.additional.keys << b.string(6);
        c.additional.values << b.string(4);
    }
    c.additional.count = qint32(c.additional.keys.size());
    if (flags & 32)
        c.input.selectedText = b.string(16);
    while (!b.empty())
        c.input.srcText += b.character();
    return c;
}

} // namespace fuzz
