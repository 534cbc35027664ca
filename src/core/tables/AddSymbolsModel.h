#pragma once

#include "tables/SymbolsFile.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tables {

/// What the additional symbols viewer knows, without the window: the table names of the file,
/// the pairs of the table on show and the scroll range. Only the pairs of one table are held.
///
/// Pair items in front of the first header item belong to no table and are shown with none:
/// the viewer then shows exactly the pairs a run converts with.
class AddSymbolsModel {
public:
    /// Rows on show at a time.
    static constexpr int RowCount = 12;

    /// The first reading: every distinct table name once, in order of first appearance, the
    /// first of them on show (LastIndex 0), with the pairs of the first table that stand before
    /// the header of the second distinct name. Replaces everything the model held.
    SymbolsReadStatus LoadSymbols(const QString& FullSymbFileName);

    /// Shows table `index` of names() with the pairs under every header of that name, read
    /// afresh from the file. Returns false, and reads nothing, when that table is already on
    /// show or there is no such index; status then stays untouched. On a failed read the pairs
    /// read before the failure stay.
    bool chooseTable(int index, const QString& FullSymbFileName, SymbolsReadStatus& status);

    /// One item of the first reading.
    void LoadInArrays(const SymbolsItem& item);
    /// One item of the reading after a table was chosen.
    void LoadInArrays1(const SymbolsItem& item);

    const QStringList& names() const { return m_names; }
    const QStringList& SrcSymbols() const { return m_src; }
    const QStringList& EndSymbols() const { return m_end; }
    qsizetype CountSymbols() const { return m_src.size(); }
    int CountLng() const { return m_countLng; }
    bool StopLoad() const { return m_stopLoad; }
    int LastIndex() const { return m_lastIndex; }
    const QString& NowLng() const { return m_nowLng; }

    /// The last valid top row: every position from 0 to here shows twelve pairs (or all of
    /// them when there are fewer). 0 while the table fits.
    int scrollMaximum() const;

private:
    void startReading();
    void takePair(const SymbolsItem& item);

    QStringList m_names;
    QSet<QString> m_knownNames;
    QStringList m_src;
    QStringList m_end;
    int m_countLng = 0;
    bool m_stopLoad = false;
    int m_lastIndex = 0;
    QString m_nowLng;
    /// Whether the reading under way has met a header item yet.
    bool m_headerSeen = false;
};

} // namespace tables
