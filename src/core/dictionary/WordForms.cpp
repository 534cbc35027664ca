#include "dictionary/WordForms.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>

namespace dictionary {

namespace {

// A text's hash is polynomial: hash(a + b) = hash(a) * shift(b) + hash(b), shift(b) being
// HashBase to the length of b. So a stem's hash is its word's first units' hash carried on over
// the strip, and a word's endings are hashed from its end, one unit more each time.
constexpr quint64 HashBase = 0x100000001b3ull;

quint64 hashOf(QStringView s) {
    quint64 h = 0;
    for (QChar u : s)
        h = h * HashBase + u.unicode();
    return h;
}

quint64 shiftOf(qsizetype length) {
    quint64 shift = 1;
    for (qsizetype i = 0; i < length; ++i)
        shift *= HashBase;
    return shift;
}

// What the table keeps of a stem's hash: two stems that share it only let a word through to
// hunspell. 0 marks a free slot.
quint32 slotHash(quint64 h) {
    const auto folded = quint32(h ^ (h >> 32));
    return folded ? folded : 1;
}

// What hunspell does beyond stems and suffix rules, and this test does not follow.
bool unmodelled(QByteArrayView keyword) {
    for (const char* k : {"PFX", "COMPOUND", "ICONV", "IGNORE", "BREAK", "CHECKSHARPS"})
        if (keyword.startsWith(k))
            return true;
    return false;
}

} // namespace

std::unique_ptr<const WordForms> WordForms::load(const QString& aff, const QString& dic) {
    QFile affFile(aff), dicFile(dic);
    if (!affFile.open(QIODevice::ReadOnly) || !dicFile.open(QIODevice::ReadOnly))
        return nullptr;
    std::unique_ptr<WordForms> forms(new WordForms);

    // SFX flag cross count, then that many rules: SFX flag strip append condition.
    QHash<QByteArray, int> rulesLeft;
    QHash<QString, int> byAppend;
    while (!affFile.atEnd()) {
        const QList<QByteArray> fields = affFile.readLine().simplified().split(' ');
        if (unmodelled(fields[0]))
            return nullptr;
        if (fields[0] != "SFX" || fields.size() < 4)
            continue;
        int& left = rulesLeft[fields[1]];
        if (left == 0) {
            left = fields[3].toInt();
            continue;
        }
        --left;
        if (fields.size() < 5 || fields[3].contains('/'))
            return nullptr; // a continuation class, or a rule this does not read
        auto text = [](const QByteArray& f) { return f == "0" ? QString() : QString::fromUtf8(f).toLower(); };
        const QString strip = text(fields[2]), append = text(fields[3]);
        auto it = byAppend.constFind(append);
        if (it == byAppend.constEnd()) {
            it = byAppend.insert(append, int(forms->m_suffixes.size()));
            forms->m_suffixes.push_back({append, {}});
        }
        std::vector<Strip>& strips = forms->m_suffixes[size_t(*it)].strips;
        const Strip taken{hashOf(strip), shiftOf(strip.size())};
        if (std::none_of(strips.begin(), strips.end(),
                         [&](const Strip& s) { return s.hash == taken.hash && s.shift == taken.shift; }))
            strips.push_back(taken);
    }
    for (size_t k = 0; k < forms->m_suffixes.size(); ++k) {
        const QString& append = forms->m_suffixes[k].append;
        forms->m_longestAppend = std::max(forms->m_longestAppend, append.size());
        const quint64 h = hashOf(append);
        forms->m_byHash.emplace_back(h, int(k));
        const auto [word, bit] = appendBit(h);
        forms->m_appendBits[word] |= bit;
    }
    std::sort(forms->m_byHash.begin(), forms->m_byHash.end());

    // A stem is what its line holds before the flags ("/") or the morphology (a tab).
    // The count of stems the file starts with, believed no further than the file's size.
    const qint64 count = std::min(dicFile.readLine().trimmed().toLongLong(), dicFile.size());
    size_t size = 1024;
    while (size < size_t(std::max<qint64>(count, 0)) * 3 / 2)
        size *= 2;
    forms->m_stems.assign(size, 0);
    qsizetype used = 0;
    while (!dicFile.atEnd()) {
        QByteArray line = dicFile.readLine();
        qsizetype end = 0;
        while (end < line.size() && line[end] != '\n' && line[end] != '\r' && line[end] != '\t' &&
               !(line[end] == '/' && (end == 0 || line[end - 1] != '\\')))
            ++end;
        if (end == 0)
            continue;
        const quint32 h = slotHash(hashOf(QString::fromUtf8(line.first(end)).remove(u'\\').toLower()));
        if (4 * (used + 1) > 3 * qsizetype(forms->m_stems.size())) {
            // More stems than the count said: grow.
            std::vector<quint32> old = std::move(forms->m_stems);
            forms->m_stems.assign(old.size() * 2, 0);
            for (quint32 o : old)
                if (o)
                    for (size_t s = o & (forms->m_stems.size() - 1);;
                         s = (s + 1) & (forms->m_stems.size() - 1))
                        if (!forms->m_stems[s]) {
                            forms->m_stems[s] = o;
                            break;
                        }
        }
        for (size_t s = h & (forms->m_stems.size() - 1);; s = (s + 1) & (forms->m_stems.size() - 1)) {
            if (forms->m_stems[s] == h)
                break;
            if (!forms->m_stems[s]) {
                forms->m_stems[s] = h;
                ++used;
                break;
            }
        }
    }
    return forms;
}

bool WordForms::hasStem(quint64 hash) const {
    const quint32 h = slotHash(hash);
    for (size_t s = h & (m_stems.size() - 1);; s = (s + 1) & (m_stems.size() - 1)) {
        if (m_stems[s] == h)
            return true;
        if (!m_stems[s])
            return false;
    }
}

bool WordForms::mayBeWord(QStringView w) const {
    const qsizetype n = w.size();
    constexpr qsizetype Longest = 128;
    if (n >= Longest)
        return true;
    std::array<quint64, Longest + 1> prefix; // prefix[i]: the hash of w's first i units
    prefix[0] = 0;
    for (qsizetype i = 0; i < n; ++i)
        prefix[size_t(i + 1)] = prefix[size_t(i)] * HashBase + w[i].unicode();
    if (hasStem(prefix[size_t(n)]))
        return true;
    quint64 ending = 0, shift = 1; // the hash of w's last `length` units, and its shift
    for (qsizetype length = 0; length <= m_longestAppend && length <= n; ++length) {
        if (length > 0) {
            ending += w[n - length].unicode() * shift;
            shift *= HashBase;
        }
        if (const auto [word, bit] = appendBit(ending); !(m_appendBits[word] & bit))
            continue;
        const QStringView end = w.last(length);
        // Two appends of one hash are told apart by their text.
        for (auto it = std::lower_bound(m_byHash.begin(), m_byHash.end(), std::pair(ending, 0));
             it != m_byHash.end() && it->first == ending; ++it) {
            const Suffix& suffix = m_suffixes[size_t(it->second)];
            if (suffix.append != end)
                continue;
            for (const Strip& strip : suffix.strips)
                if (hasStem(prefix[size_t(n - length)] * strip.shift + strip.hash))
                    return true;
        }
    }
    return false;
}

} // namespace dictionary
