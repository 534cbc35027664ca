#include "mainwindow/FileCommands.h"

#include "files/TextDocuments.h"
#include "settings/Reg.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

namespace mainwindow {

namespace {

FileDialogAnswer showFileDialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dialog.selectNameFilter(request.filters[request.filterIndex - 1]);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.path = dialog.selectedFiles().constFirst();
    answer.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = 1;
    return answer;
}

bool showFontDialog(QWidget* parent, const QString& title, QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent, title);
    if (ok)
        font = chosen;
    return ok;
}

// Name, size, bold, italic, strikethrough and underline, in this order.
void copyFontValues(const QFont& from, QWidget& to) {
    QFont f = to.font();
    f.setFamily(from.family());
    f.setPointSizeF(from.pointSizeF());
    f.setBold(from.bold());
    f.setItalic(from.italic());
    f.setStrikeOut(from.strikeOut());
    f.setUnderline(from.underline());
    to.setFont(f);
}

} // namespace

QString fileErrorText(const files::FileError& error) {
    const QString path = QDir::toNativeSeparators(error.path);
    switch (error.kind) {
    case files::FileErrorKind::Missing:
        return QStringLiteral("Файл «%1» не найден.").arg(path);
    case files::FileErrorKind::NotAFile:
        return QStringLiteral("«%1» — не файл.").arg(path);
    case files::FileErrorKind::TooLarge:
        return QStringLiteral("Файл «%1» слишком велик: открыть можно файл не больше %2 МБ.")
            .arg(path)
            .arg(files::maxDocumentBytes / (1024 * 1024));
    case files::FileErrorKind::CannotOpen:
        return QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, error.reason);
    case files::FileErrorKind::CannotRead:
        return QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, error.reason);
    case files::FileErrorKind::NotText:
        return QStringLiteral("Файл «%1» не является текстовым файлом.").arg(path);
    case files::FileErrorKind::NotRtf:
        return QStringLiteral("Файл «%1» не является документом RTF.").arg(path);
    case files::FileErrorKind::UnknownEncoding:
        return QStringLiteral("Файл «%1»: неизвестная кодировка «%2».").arg(path, error.reason);
    case files::FileErrorKind::CannotWrite:
        return QStringLiteral("Не удалось сохранить файл «%1»: %2").arg(path, error.reason);
    case files::FileErrorKind::UnsupportedTarget:
        return QStringLiteral("Не удалось сохранить файл «%1»: это блочное устройство или сокет, "
                              "в них программа не сохраняет.")
            .arg(path);
    }
    return path;
}

FileCommands::FileCommands(QWidget* parent, widgets::TextBox& srcText, widgets::TextBox& endText)
    : fileDialog(showFileDialog), fontDialog(showFontDialog), m_parent(parent), m_src(srcText),
      m_end(endText), m_font(QStringLiteral("MS Sans Serif"), 8) {}

QString FileCommands::initialFolder(const QString& stored) {
    return QFileInfo(stored).isDir() ? stored : QString();
}

FileDialogAnswer FileCommands::ask(bool save, const QString& title, const QString& folderValue,
                                   const QString& fileName) {
    FileDialogRequest request;
    request.save = save;
    request.title = title;
    // The folder is read from the store every time, never written back.
    request.folder = initialFolder(
        settings::GetRegString(settings::Company, settings::SectionApp, folderValue, QStringLiteral("No")));
    request.fileName = fileName;
    request.filters = files::fileNameFilters();
    request.filterIndex = m_filterIndex;
    const FileDialogAnswer answer = fileDialog(m_parent, request);
    if (answer.accepted)
        m_filterIndex = answer.filterIndex;
    return answer;
}

void FileCommands::open() {
    const FileDialogAnswer answer =
        ask(false, QStringLiteral("Открытие перевода..."), QStringLiteral("OpenDir"), m_lastName);
    if (!answer.accepted)
        return;
    m_lastName = QFileInfo(answer.path).fileName();
    openPath(answer.path);
}

void FileCommands::openPath(const QString& path) {
    const files::FileResult<files::Document> opened = files::readDocument(path);
    if (!opened) {
        widgets::MessageBox::show(m_parent, fileErrorText(opened.error()), QMessageBox::Warning);
        return;
    }
    m_src.setText(opened->source);
    if (opened->result)
        m_end.setText(*opened->result);
}

void FileCommands::saveAs() {
    const FileDialogAnswer answer = ask(true, QStringLiteral("Сохранение перевода..."),
                                        QStringLiteral("SaveDir"), QStringLiteral("Tavrolin.txt"));
    if (!answer.accepted)
        return;
    const QString path = files::withDefaultExtension(answer.path, answer.filterIndex);
    m_lastName = QFileInfo(path).fileName();
    const files::FileResult<void> saved =
        files::saveDocument(path, answer.filterIndex, m_src.text(), m_end.text());
    if (!saved)
        widgets::MessageBox::show(m_parent, fileErrorText(saved.error()), QMessageBox::Warning);
}

void FileCommands::chooseFont() {
    QFont font = m_font;
    if (!fontDialog(m_parent, QStringLiteral("Выбор шрифта"), font))
        return;
    m_font = font;
    copyFontValues(font, m_src);
    copyFontValues(font, m_end);
}

} // namespace mainwindow
