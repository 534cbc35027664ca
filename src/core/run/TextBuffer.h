#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Platform.h"

namespace run {

/// The UTF-16 units of a string (QString::utf16() gives them as ushort).
inline const char16_t* units(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

/// An append-only UTF-16 buffer over a QString, for texts built a few units at a time:
/// appends are a bounds check and a copy, and the grown string is handed over without a copy.
class TextBuffer {
public:
    explicit TextBuffer(qsizetype capacity = 0) { reserve(std::max<qsizetype>(capacity, 16)); }

    void append(const char16_t* p, qsizetype n) {
        if (m_size + n > m_capacity)
            reserve(std::max(m_size + n, m_capacity + m_capacity / 2));
        // Most appends are one to three units long: a loop beats a call to memcpy.
        if (n <= 8) {
            for (qsizetype i = 0; i < n; ++i)
                m_data[m_size + i] = p[i];
        } else {
            std::memcpy(m_data + m_size, p, size_t(n) * sizeof(char16_t));
        }
        m_size += n;
    }
    void append(char16_t c) {
        if (m_size == m_capacity)
            reserve(m_capacity + m_capacity / 2);
        m_data[m_size++] = c;
    }
    void append(QStringView s) { append(s.utf16(), s.size()); }
    template <qsizetype N> void appendLiteral(const char16_t (&s)[N]) { append(s, N - 1); }

    qsizetype size() const { return m_size; }
    QStringView view() const { return QStringView(m_data, m_size); }
    /// Empties the buffer and keeps its room.
    void clear() { m_size = 0; }
    qsizetype capacity() const { return m_capacity; }
    const char16_t* data() const { return m_data; }

    /// Room for at least `n` more units past the end, growing by half at least. Loops that
    /// write through end() make sure of their room once per chunk with this.
    void reserveMore(qsizetype n) {
        if (m_size + n > m_capacity)
            reserve(std::max(m_size + n, m_capacity + m_capacity / 2));
    }
    /// Where the next unit goes; after writing through it, hand the new end to setEnd().
    char16_t* end() { return m_data + m_size; }
    void setEnd(char16_t* e) { m_size = e - m_data; }

    /// The text built so far; the buffer is empty afterwards. Room reserved beyond the text is
    /// given back when it is more than a quarter of it: less is kept, as a string shrunk to its
    /// text makes the allocator hand the next run's buffer of the same room fresh pages.
    QString take() {
        m_text.truncate(m_size);
        if (m_capacity - m_size > m_size / 4 + 64)
            m_text.squeeze();
        QString out = std::move(m_text);
        m_text = QString();
        m_data = nullptr;
        m_size = m_capacity = 0;
        return out;
    }

private:
    void reserve(qsizetype capacity) {
        // reserve() allocates what is asked; resize() alone would round up to a power of two.
        m_text.reserve(capacity);
        m_text.resize(capacity);
        m_data = reinterpret_cast<char16_t*>(m_text.data());
        m_capacity = capacity;
        platform::adviseHugePages(m_data, size_t(m_capacity) * sizeof(char16_t));
    }

    QString m_text;
    char16_t* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace run
