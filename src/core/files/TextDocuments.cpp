#include "files/TextDocuments.h"

#include "files/RtfReader.h"
#include "files/RtfWriter.h"
#include "files/TranslationText.h"
#include "text/LineEnds.h"
#include "text/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace files {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString tooLarge(const QString& path) {
    return QStringLiteral("Файл «%1» слишком велик: открыть можно файл не больше %2 МБ.")
        .arg(shown(path))
        .arg(maxDocumentBytes / (1024 * 1024));
}

OpenResult refused(QString error) {
    return {std::move(error), QString(), std::nullopt};
}

} // namespace

OpenResult openDocument(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return refused(QStringLiteral("Файл «%1» не найден.").arg(shown(path)));
    // Folders, devices and pipes: reading them could block or never end.
    if (!info.isFile())
        return refused(QStringLiteral("«%1» — не файл.").arg(shown(path)));
    if (info.size() > maxDocumentBytes)
        return refused(tooLarge(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(
            QStringLiteral("Не удалось открыть файл «%1»: %2").arg(shown(path), file.errorString()));
    const QByteArray bytes = file.read(maxDocumentBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(
            QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(shown(path), file.errorString()));
    if (bytes.size() > maxDocumentBytes)
        return refused(tooLarge(path));

    const QString extension = path.right(4).toUpper();
    if (extension == u".RTF") {
        std::optional<QString> text = rtfPlainText(bytes);
        if (!text)
            return refused(QStringLiteral("Файл «%1» не является документом RTF.").arg(shown(path)));
        return {QString(), std::move(*text), std::nullopt};
    }

    const QString text = text::decodeText(bytes);
    // NUL never occurs in text; a UTF-16 file (byte-order mark or NUL pattern) is decoded by then.
    if (text.contains(QChar(u'\0')))
        return refused(QStringLiteral("Файл «%1» не является текстовым файлом.").arg(shown(path)));
    if (extension == u".TXT") {
        TranslationText read = parseTranslationText(text);
        return {QString(), std::move(read.source), std::move(read.result)};
    }
    return {QString(), text::withCrLfLineBreaks(text), std::nullopt};
}

QString rtfDocumentText(QStringView source, QStringView result) {
    return QStringView(sourceHeading) % u"\r\n" % source % u"\r\n" % QStringView(resultHeading) % u"\r\n" %
           result;
}

QString saveDocument(const QString& path, int filterIndex, QStringView source, QStringView result) {
    const QByteArray bytes = filterIndex == 2 ? plainTextToRtf(rtfDocumentText(source, result))
                                              : translationTextBytes(source, result);
    QSaveFile file(path);
    const auto failed = [&] {
        return QStringLiteral("Не удалось сохранить файл «%1»: %2").arg(shown(path), file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    if (file.write(bytes) != bytes.size()) {
        const QString error = failed();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return failed();
    return QString();
}

QString withDefaultExtension(const QString& fileName, int filterIndex) {
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty() || name.contains(u'.'))
        return fileName;
    switch (filterIndex) {
    case 1:
        return fileName + u".txt";
    case 2:
        return fileName + u".rtf";
    default:
        return fileName;
    }
}

QStringList fileNameFilters() {
    return {QStringLiteral("Текстовые документы (*.txt)"), QStringLiteral("Документ RTF (*.rtf)"),
            QStringLiteral("Все файлы (*.*)")};
}

} // namespace files
