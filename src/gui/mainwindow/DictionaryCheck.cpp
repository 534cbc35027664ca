#include "mainwindow/DictionaryCheck.h"

#include "dictionary/Dictionary.h"
#include "engine/Alphabet.h"
#include "settings/Reg.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QAction>
#include <QMenu>
#include <QSyntaxHighlighter>
#include <QTextCursor>

namespace mainwindow {

namespace {

bool isCyrillicLetter(QChar c) {
    return engine::LetterIndex(engine::lowerUnit(c.unicode())) >= 0;
}

/// Where the word around `position` of `text` starts and ends; empty when no word is there.
std::pair<int, int> wordAround(const QString& text, int position) {
    int start = std::clamp(position, 0, int(text.size()));
    int end = start;
    while (start > 0 && isCyrillicLetter(text[start - 1]))
        --start;
    while (end < text.size() && isCyrillicLetter(text[end]))
        ++end;
    return {start, end};
}

} // namespace

/// Underlines the marked words of the result box, block by block as the box lays them out: a
/// keystroke's conversion of a few lines costs only their blocks.
class WordMarksHighlighter : public QSyntaxHighlighter {
public:
    WordMarksHighlighter(QTextDocument* document, const DictionaryCheck::Marks& marks)
        : QSyntaxHighlighter(document), m_marks(marks) {
        m_unknown.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_unknown.setUnderlineColor(Qt::red);
        m_several.setUnderlineStyle(QTextCharFormat::DotLine);
        m_several.setUnderlineColor(Qt::blue);
    }

protected:
    void highlightBlock(const QString& text) override {
        if (m_marks.isEmpty())
            return;
        for (int i = 0; i < text.size();) {
            if (!isCyrillicLetter(text[i])) {
                ++i;
                continue;
            }
            int end = i;
            while (end < text.size() && isCyrillicLetter(text[end]))
                ++end;
            const auto it = m_marks.constFind(text.mid(i, end - i));
            if (it != m_marks.constEnd())
                setFormat(i, end - i, it->known ? m_several : m_unknown);
            i = end;
        }
    }

private:
    const DictionaryCheck::Marks& m_marks;
    QTextCharFormat m_unknown;
    QTextCharFormat m_several;
};

DictionaryCheck::Marks DictionaryCheck::collect(const std::vector<run::WordMark>& marks,
                                                const QString& endText) {
    Marks out;
    for (const run::WordMark& m : marks) {
        if (m.known && m.alternatives.isEmpty())
            continue;
        out.insert(endText.mid(m.position, m.length), {m.known, m.alternatives});
    }
    return out;
}

DictionaryCheck::DictionaryCheck(widgets::TextBox& result, QAction& action, QObject* parent)
    : QObject(parent), m_result(result), m_action(action) {
    setObjectName(QStringLiteral("DictionaryCheck"));
    m_action.setCheckable(true);
    m_highlighter = new WordMarksHighlighter(m_result.document(), m_marks);
    connect(&m_action, &QAction::toggled, this, &DictionaryCheck::toggled);
    m_result.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_result, &QWidget::customContextMenuRequested, this, &DictionaryCheck::contextMenu);
}

DictionaryCheck::~DictionaryCheck() = default;

void DictionaryCheck::start() {
    if (m_started)
        return;
    const bool stored =
        settings::GetRegString(settings::Company, settings::SectionApp, SettingName, 0) == QLatin1String("1");
    // Opened before the check mark is set, so that a stored switch finds it (or stays off).
    if (stored && open())
        m_action.setChecked(true);
    m_on = m_action.isChecked();
    m_started = true;
}

bool DictionaryCheck::open() {
    if (!m_dictionary)
        m_dictionary = dictionary::Dictionary::openInstalled();
    return m_dictionary != nullptr;
}

void DictionaryCheck::toggled(bool on) {
    if (on && !open()) {
        m_action.setChecked(false);
        if (m_started)
            widgets::MessageBox::show(m_result.window(),
                                      QStringLiteral("Русский словарь hunspell (ru_RU) не установлен: "
                                                     "сверять со словарём нечем. В Debian его ставит "
                                                     "пакет hunspell-ru."),
                                      QMessageBox::Warning);
        return;
    }
    m_on = on;
    if (!m_started)
        return;
    settings::SaveRegString(settings::Company, settings::SectionApp, SettingName, on ? 1 : 0);
    if (!on)
        show({}, true);
    emit switched();
}

void DictionaryCheck::show(Marks marks, bool whole) {
    if (whole) {
        m_marks = std::move(marks);
        m_highlighter->rehighlight();
        return;
    }
    // The blocks the new lines went into are highlighted as they go in; the marks grow until the
    // next whole conversion.
    m_marks.insert(marks);
}

void DictionaryCheck::contextMenu(const QPoint& pos) {
    std::unique_ptr<QMenu> menu(contextMenuAt(pos));
    menu->exec(m_result.mapToGlobal(pos));
}

QMenu* DictionaryCheck::contextMenuAt(const QPoint& pos) {
    widgets::TextBox& box = m_result;
    QMenu* menu = box.createStandardContextMenu(pos);
    const QTextCursor at = box.cursorForPosition(pos);
    const QTextBlock block = at.block();
    const auto [start, end] = wordAround(block.text(), at.positionInBlock());
    const auto it = m_marks.constFind(block.text().mid(start, end - start));
    if (it != m_marks.constEnd() && !it->alternatives.isEmpty() && !box.isReadOnly()) {
        QAction* first = menu->actions().value(0);
        for (const QString& reading : it->alternatives) {
            QAction* choice = new QAction(reading, menu);
            choice->setObjectName(QStringLiteral("mnuReading"));
            connect(choice, &QAction::triggered, this, [block, from = start, to = end, reading] {
                QTextCursor c(block);
                c.setPosition(block.position() + from);
                c.setPosition(block.position() + to, QTextCursor::KeepAnchor);
                c.insertText(reading);
            });
            menu->insertAction(first, choice);
        }
        menu->insertSeparator(first);
    }
    return menu;
}

} // namespace mainwindow
