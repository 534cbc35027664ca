/*
 * Keeps the last compiled table of each kind, so a call with equal contents shares it; oversized
 * additional tables bypass this.
 */
#include "engine/Compiled.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

/// The last table compiled for one direction.
template <class Compiled, class Table> class LastCompiled {
public:
    std::shared_ptr<const Compiled> get(const Table& table) {
        // Held while compiling, so a second thread asking for the same table waits and shares the
        // result.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_compiled || m_table != table) {
            // Compiled before m_table changes: if the constructor throws, the old pair still
            // matches.
            m_compiled = std::make_shared<const Compiled>(table);
            m_table = table;
        }
        return m_compiled;
    }

private:
    std::mutex m_mutex;
    Table m_table;
    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace

std::shared_ptr<const CompiledLatinTable> compiledLatin(const StandardTable& table) {
    static LastCompiled<CompiledLatinTable, StandardTable> last;
    return last.get(table);
}

std::shared_ptr<const CompiledCyrillicTable> compiledCyrillic(const StandardTable& table) {
    static LastCompiled<CompiledCyrillicTable, StandardTable> last;
    return last.get(table);
}

// Lets LastCompiled compare additional tables; the same pairs in another order count as different.
static bool operator!=(const AdditionalTable& a, const AdditionalTable& b) {
    return a.keys != b.keys || a.values != b.values;
}

std::shared_ptr<const CompiledAdditionalTable> compiledAdditional(const AdditionalTable& table) {
    // The two lists may differ in length, so the longer one decides.
    if (std::max(table.keys.size(), table.values.size()) > KeptPairs)
        return std::make_shared<const CompiledAdditionalTable>(table);
    static LastCompiled<CompiledAdditionalTable, AdditionalTable> last;
    return last.get(table);
}

} // namespace engine
