/*
 * Feeds the symbols viewer by streaming the file through one of two item handlers. The first
 * reading collects the distinct table names along with the first table's pairs; choosing another
 * table reads the file again and keeps only pairs under that name. Both share the pair lists and
 * the current header state, which are reset before each reading.
 */
#include "tables/AddSymbolsModel.h"

#include <algorithm>
#include <limits>

namespace tables {

void AddSymbolsModel::startReading() {
    m_src.clear();
    m_end.clear();
    m_countLng = 0;
    m_headerSeen = false;
}

SymbolsReadStatus AddSymbolsModel::LoadSymbols(const QString& FullSymbFileName) {
    m_names.clear();
    m_knownNames.clear();
    m_stopLoad = false;
    m_lastIndex = 0;
    startReading();
    return readSymbolsFile(FullSymbFileName, [this](const SymbolsItem& item) { LoadInArrays(item); });
}

void AddSymbolsModel::LoadInArrays(const SymbolsItem& item) {
    if (item.kind == SymbolsItemKind::Header) {
        m_nowLng = item.name;
        m_headerSeen = true;
        if (m_knownNames.contains(item.name))
            return;
        // Headers A, B, A: B finds the count at 1 and stops the pairs for good, so those under the
        // second A are not taken in this reading.
        if (m_countLng == 1)
            m_stopLoad = true;
        m_names.append(item.name);
        m_knownNames.insert(item.name);
        ++m_countLng;
        m_lastIndex = 0;
        return;
    }
    if (item.kind == SymbolsItemKind::Pair && m_headerSeen && !m_stopLoad)
        takePair(item);
}

bool AddSymbolsModel::chooseTable(int index, const QString& FullSymbFileName, SymbolsReadStatus& status) {
    if (index == m_lastIndex || index < 0 || index >= m_names.size())
        return false;
    // Set before reading, since LoadInArrays1 compares each header with the name at this index.
    m_lastIndex = index;
    startReading();
    status = readSymbolsFile(FullSymbFileName, [this](const SymbolsItem& item) { LoadInArrays1(item); });
    return true;
}

void AddSymbolsModel::LoadInArrays1(const SymbolsItem& item) {
    if (item.kind == SymbolsItemKind::Header) {
        m_nowLng = item.name;
        m_headerSeen = true;
        return;
    }
    // The name from the previous reading survives startReading(), so without the header flag,
    // pairs ahead of the first header could pass as the chosen table's.
    if (item.kind == SymbolsItemKind::Pair && m_headerSeen && m_lastIndex < m_names.size() &&
        m_nowLng == m_names.at(m_lastIndex))
        takePair(item);
}

void AddSymbolsModel::takePair(const SymbolsItem& item) {
    m_src.append(item.source);
    m_end.append(item.target);
}

int AddSymbolsModel::scrollMaximum() const {
    // With 30 pairs the last top row is 18, showing 18 to 29; with 5 the difference is -7 and
    // becomes 0.
    const qsizetype beyond = std::max<qsizetype>(0, CountSymbols() - RowCount);
    return static_cast<int>(std::min<qsizetype>(beyond, std::numeric_limits<int>::max()));
}

} // namespace tables
