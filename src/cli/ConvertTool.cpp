#include "ConvertTool.h"

#include "CommandLine.h"
#include "ConvertInput.h"
#include "FileChecks.h"
#include "Outputs.h"
#include "ToolMessages.h"
#include "dictionary/Dictionary.h"
#include "run/TranslationRun.h"

#include <QIODevice>

#include <memory>
#include <optional>

#ifndef TAVROLIN_VERSION
#define TAVROLIN_VERSION "unknown"
#endif

namespace cli {

namespace {

/// Keeps the last dictionary opened until the process ends: hunspell's teardown frees its words
/// one small allocation at a time, about 20 ms a copy of the dictionary after the output is
/// done, where the end of the process gives the memory back at once.
void keepUntilExit(std::shared_ptr<dictionary::Dictionary> dictionary) {
    static auto* const kept = new std::shared_ptr<dictionary::Dictionary>;
    *kept = std::move(dictionary);
}

/// Converts every input; true when one of them could not be read and was skipped.
Step<bool> convert(const Options& o, QIODevice& in, QIODevice& out, QIODevice& err) {
    const Step<QStringList> entries = directionList(o.symbols);
    if (!entries)
        return base::unexpected(entries.error());
    if (Step<void> checked = checkNoInputIsWritten(o, in, out); !checked)
        return base::unexpected(checked.error());
    const QString stdoutName = QStringLiteral("standard output");
    if (o.listDirections) {
        // Three fields parted by tabs: cut -f2 gives the entries, as the window's list names them.
        for (qsizetype i = 0; i < entries->size(); ++i) {
            const QString& entry = (*entries)[i];
            const QString line =
                QStringLiteral("%1\t%2\t%3\n").arg(QString::number(i + 1), entry, latinName(entry));
            if (Step<void> written = writeUtf8(out, line, stdoutName); !written)
                return base::unexpected(written.error());
        }
        if (Step<void> closed = closeOutput(out, stdoutName); !closed)
            return base::unexpected(closed.error());
        return false;
    }
    const Step<QString> direction = directionEntry(o.direction, o.symbols, *entries);
    if (!direction)
        return base::unexpected(direction.error());
    if (Step<void> writable = checkWritable(out, stdoutName); !writable)
        return base::unexpected(writable.error());
    std::shared_ptr<dictionary::Dictionary> dictionary;
    if (o.dictionary) {
        if (*direction != run::NaTranslateLR)
            return usageFailure(QStringLiteral("--dictionary reads Latin words: it needs -d lr"));
        dictionary = dictionary::Dictionary::openInstalled();
        if (!dictionary)
            return failure(
                QStringLiteral("--dictionary needs the Russian hunspell dictionary ru_RU, and none "
                               "is installed (Debian: apt-get install hunspell-ru)"));
        Step<std::shared_ptr<const dictionary::KeepList>> keep = keepList(o.keep);
        if (!keep)
            return base::unexpected(keep.error());
        dictionary->setKeepList(std::move(*keep));
        keepUntilExit(dictionary);
    }

    // Both targets are opened before anything is converted, so that one that cannot be written
    // is reported before any output.
    std::optional<Target> report;
    if (!o.report.isEmpty()) {
        report.emplace(o.report, out, err, true);
        if (Step<void> opened = report->open(); !opened)
            return base::unexpected(opened.error());
    }
    std::optional<Target> saved;
    SavedTexts savedTexts;
    if (!o.save.isEmpty()) {
        saved.emplace(o.save, out, err, false);
        if (Step<void> opened = saved->open(); !opened)
            return base::unexpected(opened.error());
    }
    bool skipped = false;
    for (const QString& name : o.inputs) {
        Step<void> converted = readsWhole(o, name)
                                   ? convertWhole(o, *direction, name, in, out, err, report, dictionary,
                                                  saved ? &savedTexts : nullptr)
                                   : convertStreamed(o, *direction, name, in, out, err, report, dictionary);
        if (!converted && !converted.error().skipsInput)
            return base::unexpected(converted.error());
        if (!converted) {
            writeLine(err, QStringLiteral("%1: %2").arg(QLatin1String(Program), converted.error().text));
            skipped = true;
        }
        if (report)
            if (Step<void> written = report->endInput(); !written)
                return base::unexpected(written.error());
    }
    if (report)
        if (Step<void> committed = report->commit(); !committed)
            return base::unexpected(committed.error());
    if (saved)
        if (Step<void> written = save(*saved, o.save, savedTexts.source, savedTexts.result); !written)
            return base::unexpected(written.error());
    if (Step<void> closed = closeOutput(out, stdoutName); !closed)
        return base::unexpected(closed.error());
    return skipped;
}

/// --version as GNU programs give it.
QString versionText() {
    return QStringLiteral("%1 (Tavrolin) %2\n"
                          "Copyright (C) 2026 Kestrovar soft\n"
                          "License GPLv2+: GNU GPL version 2 or later "
                          "<https://gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QLatin1String(Program), QLatin1String(TAVROLIN_VERSION));
}

} // namespace

int runConvertTool(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err) {
    CommandLine line;
    Options o;
    Step<void> done;
    bool skipped = false;
    const Step<Parsed> parsed = parse(line, arguments, o);
    if (!parsed) {
        done = base::unexpected(parsed.error());
    } else if (*parsed == Parsed::Help) {
        done = writeUtf8(out, line.helpText(), QStringLiteral("standard output"));
    } else if (*parsed == Parsed::Version) {
        done = writeUtf8(out, versionText(), QStringLiteral("standard output"));
    } else {
        const Step<bool> converted = convert(o, in, out, err);
        if (converted)
            skipped = *converted;
        else
            done = base::unexpected(converted.error());
    }
    if (done && parsed && *parsed != Parsed::Run)
        done = closeOutput(out, QStringLiteral("standard output"));
    if (done)
        return skipped ? 1 : 0;
    writeLine(err, QStringLiteral("%1: %2").arg(QLatin1String(Program), done.error().text));
    if (done.error().usage)
        writeLine(err, QStringLiteral("Try '%1 --help' for more information.").arg(QLatin1String(Program)));
    return 2;
}

} // namespace cli
