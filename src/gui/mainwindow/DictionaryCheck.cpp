#include "mainwindow/DictionaryCheck.h"

#include "dictionary/Dictionary.h"
#include "dictionary/KeepList.h"
#include "dictionary/TokenSorter.h"
#include "engine/Alphabet.h"
#include "settings/Reg.h"
#include "startup/StringTable.h"
#include "widgets/MessageBox.h"
#include "widgets/TextBox.h"

#include <QAction>
#include <QDir>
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

/// Where the core (dictionary::coreOf) of the whitespace-delimited token around `position`
/// starts and ends.
std::pair<int, int> tokenAround(const QString& text, int position) {
    int start = std::clamp(position, 0, int(text.size()));
    int end = start;
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    const dictionary::TokenCore c = dictionary::coreOf(QStringView(text).sliced(start, end - start));
    return {start + int(c.from), start + int(c.to)};
}

// The caption of "Не переводить", in the language of the window's other captions.
constexpr int KeepCaption = 138;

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
            if (it != m_marks.constEnd() && !(it->known && it->alternatives.isEmpty()))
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
                                                const QString& endText,
                                                const std::vector<run::WordMark>& tokens) {
    Marks out;
    for (const run::WordMark& m : marks) {
        if (m.known && m.alternatives.isEmpty())
            continue;
        out.insert(endText.mid(m.position, m.length), {m.known, m.alternatives, {}, false, {}});
    }
    for (const run::WordMark& m : tokens) {
        const QString text = endText.mid(m.position, m.length);
        const dictionary::TokenCore c = dictionary::coreOf(text);
        if (c.to == c.from || m.source.isEmpty())
            continue;
        const QString key = text.mid(c.from, c.to - c.from);
        // A word the dictionary did not know, or read more than one way, keeps its mark.
        Mark& mark = out.insert(key, out.value(key, {true, {}, {}, false, {}})).value();
        mark.source = m.source;
        mark.kept = m.kept;
        mark.reading = m.reading;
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
    if (!m_dictionary) {
        m_dictionary = dictionary::Dictionary::openInstalled();
        // The user's words to keep; a list that cannot be read keeps none.
        if (m_dictionary)
            m_dictionary->setKeepList(dictionary::KeepList::read(dictionary::KeepList::standardPath()));
    }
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
    // What the dictionary offers goes before the usual items.
    QAction* const usual = menu->actions().value(0);
    const QTextCursor at = box.cursorForPosition(pos);
    const QTextBlock block = at.block();
    const auto [start, end] = wordAround(block.text(), at.positionInBlock());
    const auto it = m_marks.constFind(block.text().mid(start, end - start));
    if (it != m_marks.constEnd() && !it->alternatives.isEmpty() && !box.isReadOnly()) {
        for (const QString& reading : it->alternatives) {
            QAction* choice = new QAction(reading, menu);
            choice->setObjectName(QStringLiteral("mnuReading"));
            connect(choice, &QAction::triggered, this, [block, from = start, to = end, reading] {
                QTextCursor c(block);
                c.setPosition(block.position() + from);
                c.setPosition(block.position() + to, QTextCursor::KeepAnchor);
                c.insertText(reading);
            });
            menu->insertAction(usual, choice);
        }
        menu->insertSeparator(usual);
    }
    const auto [from, to] = tokenAround(block.text(), at.positionInBlock());
    const auto token = m_marks.constFind(block.text().mid(from, to - from));
    if (token != m_marks.constEnd() && !token->source.isEmpty() && !box.isReadOnly() && m_dictionary) {
        QAction* item = nullptr;
        if (token->kept && !token->reading.isEmpty()) {
            item = new QAction(token->reading, menu);
            item->setObjectName(QStringLiteral("mnuRussianReading"));
            connect(item, &QAction::triggered, this, [block, from = from, to = to, reading = token->reading] {
                QTextCursor c(block);
                c.setPosition(block.position() + from);
                c.setPosition(block.position() + to, QTextCursor::KeepAnchor);
                c.insertText(reading);
            });
        } else if (!token->kept) {
            item = new QAction(startup::LoadResString(KeepCaption, startup::userLanguage()), menu);
            item->setObjectName(QStringLiteral("mnuKeepAsWritten"));
            connect(item, &QAction::triggered, this,
                    [this, source = token->source] { keepAsWritten(source); });
        }
        if (item) {
            menu->insertAction(usual, item);
            menu->insertSeparator(usual);
        }
    }
    return menu;
}

bool DictionaryCheck::keepAsWritten(const QString& source) {
    restore(source);
    if (!m_dictionary)
        return false;
    std::shared_ptr<const dictionary::KeepList> keep = m_dictionary->keepList();
    m_dictionary->setKeepList(keep ? keep->with(source)
                                   : std::make_shared<const dictionary::KeepList>(QStringList{source}));
    QString error;
    if (dictionary::KeepList::append(dictionary::KeepList::standardPath(), source, &error))
        return true;
    widgets::MessageBox::show(m_result.window(),
                              QStringLiteral("Список слов, которые не переводятся, не сохранён (%1): %2")
                                  .arg(QDir::toNativeSeparators(dictionary::KeepList::standardPath()), error),
                              QMessageBox::Warning);
    return false;
}

void DictionaryCheck::restore(const QString& source) {
    // The results read from the source in any letter case, by what the box shows.
    QHash<QString, QString> latinOf;
    for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
        if (!it->kept && it->source.compare(source, Qt::CaseInsensitive) == 0)
            latinOf.insert(it.key(), it->source);
    if (latinOf.isEmpty())
        return;
    QTextDocument* document = m_result.document();
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // From the end, so that the positions before stay where they are.
        for (int end = int(text.size()); end > 0;) {
            while (end > 0 && text[end - 1].isSpace())
                --end;
            const auto [from, to] = tokenAround(text, end);
            int start = end;
            while (start > 0 && !text[start - 1].isSpace())
                --start;
            if (const auto it = latinOf.constFind(text.mid(from, to - from)); it != latinOf.constEnd()) {
                edit.setPosition(block.position() + from);
                edit.setPosition(block.position() + to, QTextCursor::KeepAnchor);
                edit.insertText(*it);
            }
            end = start;
        }
    }
    edit.endEditBlock();
    // The restored tokens are kept ones now, whose menu offers the reading they had.
    for (auto it = latinOf.cbegin(); it != latinOf.cend(); ++it) {
        Mark now;
        now.known = true;
        now.source = *it;
        now.kept = true;
        now.reading = it.key();
        m_marks.insert(*it, now);
    }
    m_highlighter->rehighlight();
}

} // namespace mainwindow
