#pragma once

#include "CommandLine.h"
#include "Outputs.h"

#include <QString>

#include <memory>
#include <optional>

class QIODevice;

namespace dictionary {
class Dictionary;
}

namespace cli {

/// Whether the input is read whole, as Open reads it: with --save (which needs the whole
/// source beside the result), an ".rtf" document, and a ".txt" file that is a saved translation
/// (its first line the source heading). Everything else streams.
bool readsWhole(const Options& o, const QString& name);

/// Streams one plain-text input: `out` gets the result as it is converted, the report target
/// its report.
Step<void> convertStreamed(const Options& o, const QString& direction, const QString& name, QIODevice& in,
                           QIODevice& out, QIODevice& err, std::optional<Target>& report,
                           const std::shared_ptr<dictionary::Dictionary>& dictionary);

/// Joins the sources and results of the inputs for --save.
struct SavedTexts {
    QString source;
    QString result;
};

/// Reads one input whole, as Open reads it, and converts it: `out` gets the result, then the
/// report target its report.
Step<void> convertWhole(const Options& o, const QString& direction, const QString& name, QIODevice& in,
                        QIODevice& out, QIODevice& err, std::optional<Target>& report,
                        const std::shared_ptr<dictionary::Dictionary>& dictionary, SavedTexts* saved);

} // namespace cli
