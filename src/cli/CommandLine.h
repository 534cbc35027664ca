#pragma once

#include "ToolMessages.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

namespace dictionary {
class KeepList;
}

namespace cli {

/// What the command line asks for.
struct Options {
    QString direction;
    bool defaultTable = false;
    QString symbols;
    QString report;
    QString save;
    bool listDirections = false;
    QByteArray encoding;
    bool verbose = false;
    bool wordCapitals = false;
    bool dictionary = false;
    QString keep; ///< --keep: the words to keep as written; empty: the window's list
    QStringList inputs;
};

enum class Parsed { Run, Help, Version };

/// The program's options and its help.
struct CommandLine {
    CommandLine();

    /// The help text, with the program's own name in its usage line.
    QString helpText() const;

    /// Every option, in the order the help gives them: those the parser takes, and the only list
    /// of them (the GNU reading of the arguments and the completion's test read it too).
    QList<QCommandLineOption> options() const {
        return {help,           version,  direction,  defaultTable, symbols, report,      save,
                listDirections, encoding, dictionary, keep,         verbose, wordCapitals};
    }

    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Print this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Print the program's name, version and licence and exit.")};
    QCommandLineOption direction{
        {QStringLiteral("d"), QStringLiteral("direction")},
        QStringLiteral("Convert in this direction: lr (Latin to Cyrillic, the default), rl (Cyrillic to "
                       "Latin), or an entry of --list-directions: its name, its name in Latin letters "
                       "(any case) or its number."),
        QStringLiteral("lr|rl|ENTRY|N"),
        QStringLiteral("lr")};
    QCommandLineOption defaultTable{
        {QStringLiteral("t"), QStringLiteral("default-table")},
        QStringLiteral("Use the default standard table instead of the one kept in the settings.")};
    QCommandLineOption symbols{{QStringLiteral("s"), QStringLiteral("symbols")},
                               QStringLiteral("Read the additional tables from FILE (the format of "
                                              "Symbols.ini); without it, the Symbols.ini the Tavrolin "
                                              "window reads, or the example tables installed with "
                                              "the program when there is none."),
                               QStringLiteral("FILE")};
    QCommandLineOption report{
        {QStringLiteral("r"), QStringLiteral("report")},
        QStringLiteral("Write the step-by-step report to FILE (after each result when it is the "
                       "file standard output goes to)."),
        QStringLiteral("FILE")};
    QCommandLineOption save{
        {QStringLiteral("o"), QStringLiteral("save")},
        QStringLiteral("Also write source and result to OUT as the window's Save as does: "
                       "RTF when OUT ends in .rtf, the two-section text file otherwise."),
        QStringLiteral("OUT")};
    QCommandLineOption listDirections{
        {QStringLiteral("l"), QStringLiteral("list-directions")},
        QStringLiteral("Print the directions the window's list would offer for the tables file, one a "
                       "line, and exit: its number, a tab, the entry, a tab and its name in Latin "
                       "letters.")};
    QCommandLineOption encoding{{QStringLiteral("e"), QStringLiteral("encoding")},
                                QStringLiteral("Read text input in encoding NAME (such as KOI8-R, UTF-16LE, "
                                               "windows-1251) instead of detecting it."),
                                QStringLiteral("NAME")};
    QCommandLineOption dictionary{
        {QStringLiteral("D"), QStringLiteral("dictionary")},
        QStringLiteral("With -d lr: read each word as Russian written in any common way (the table, "
                       "passport, translit, BGN/PCGN, chat spelling) and keep the reading that the "
                       "installed hunspell dictionary ru_RU knows; a word it knows no reading of "
                       "converts by the table. Each word is decided on its own: Russian typed with the "
                       "US keyboard layout on is read by the layout, and addresses, paths, options, "
                       "names, English words (hunspell en_US) and the words to keep stay as written.")};
    QCommandLineOption keep{
        QStringLiteral("keep"),
        QStringLiteral("With --dictionary: keep the words of FILE (UTF-8, one a line) as written, "
                       "instead of the list the Tavrolin window keeps."),
        QStringLiteral("FILE")};
    QCommandLineOption verbose{
        {QStringLiteral("v"), QStringLiteral("verbose")},
        QStringLiteral("Print the encoding each input was read in and the status line of its "
                       "conversion on standard error; without it a conversion prints nothing there.")};
    QCommandLineOption wordCapitals{
        QStringLiteral("word-capitals"),
        QStringLiteral("Write a capital Cyrillic letter that becomes several Latin letters by the case of "
                       "its word: ZH in a word in capitals, Zh in any other.")};
};

/// The command line as getopt_long reads it, in forms QCommandLineParser reads alike: a long
/// option as its full name (an unambiguous start of one stands for it), short options apart
/// (-tdlr is -t and -d lr), each value after "=". What getopt_long refuses is refused in its
/// words ("unrecognized option '--frob'", "option requires an argument -- 'd'").
Step<QStringList> gnuArguments(const QList<QCommandLineOption>& options, const QStringList& arguments);

/// Reads `arguments` into `o` and checks them: empty file names and unknown encodings are
/// refused. Without --symbols, the Symbols.ini the window reads, when it is there, else the
/// example tables installed with the program (those the window's first start copies); without
/// inputs, standard input.
Step<Parsed> parse(CommandLine& line, const QStringList& arguments, Options& o);

/// The words to keep: those of `given` (--keep), or of the window's list when it is empty (none
/// when that is missing); a named file must be there and readable.
Step<std::shared_ptr<const dictionary::KeepList>> keepList(const QString& given);

/// The direction entries of the window's list for the symbols file: the two standard ones,
/// then two per table of the file.
Step<QStringList> directionList(const QString& symbols);

/// The name of `entry` in Latin letters: converted by the default standard table, not the
/// user's, so that the name stays the same when the user edits the table.
QString latinName(const QString& entry);

/// The run's direction entry for the --direction value: lr, rl, an entry, its Latin name in any
/// case, or its number in the list (from 1).
Step<QString> directionEntry(const QString& given, const QString& symbols, const QStringList& entries);

} // namespace cli
