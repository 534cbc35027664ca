#pragma once

#include "files/TextDocuments.h"

#include <QDir>
#include <QString>

#include <optional>

/// readDocument() and saveDocument() seen as the tests of the text files look at them: the
/// texts read, or the error's kind and a description that names the file as the window shows it.
namespace testfiles {

struct Opened {
    QString source;
    std::optional<QString> result;
    std::optional<files::FileErrorKind> kind; ///< set when the file was refused
    QString error;                            ///< the native path and the reason, when refused
    bool ok() const { return !kind.has_value(); }
};

inline QString describe(const files::FileError& e) {
    return QDir::toNativeSeparators(e.path) + QStringLiteral(": kind ") + QString::number(int(e.kind)) +
           QStringLiteral(": ") + e.reason;
}

inline Opened openDocument(const QString& path, const files::ReadOptions& options = {}) {
    files::FileResult<files::Document> read = files::readDocument(path, options);
    if (!read)
        return {QString(), std::nullopt, read.error().kind, describe(read.error())};
    return {read->source, read->result, std::nullopt, QString()};
}

/// Empty on success, else the description of the error.
inline QString saveDocument(const QString& path, int filterIndex, QStringView source, QStringView result) {
    const files::FileResult<void> saved = files::saveDocument(path, filterIndex, source, result);
    return saved ? QString() : describe(saved.error());
}

} // namespace testfiles
