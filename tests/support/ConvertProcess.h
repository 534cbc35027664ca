#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// Runs the real tavrolin-convert (its path comes from the TAVROLIN_CONVERT compile definition)
/// with a settings store of its own, and collects what it gave.
namespace convertprocess {

struct Run {
    QStringList args;
    QByteArray input;          ///< standard input, unless inputFile is set
    QString inputFile;         ///< standard input read from this file (/dev/zero)
    QString outputFile;        ///< standard output into this file (/dev/full) instead of collected
    bool closedOutput = false; ///< standard output closed (`>&-`)
    bool appendOutput = false; ///< outputFile appended to (`>>`), not truncated
    QStringList environment;   ///< more NAME=VALUE entries of the environment
    QString program;           ///< the program to run, or empty: program()
};

/// A copy of the program in `folder`, or in a folder of its own: the program takes the
/// Symbols.ini beside itself as the user's tables, and the window makes one beside the built
/// programs, so the tests run a copy that has only what a test puts beside it.
inline QString programIn(const QString& folder) {
    const QString copy = folder + QStringLiteral("/tavrolin-convert");
    if (!QFile::exists(copy))
        QFile::copy(QStringLiteral(TAVROLIN_CONVERT), copy);
    return copy;
}
inline QString program() {
    static QTemporaryDir folder;
    static const QString copy = programIn(folder.path());
    return copy;
}

inline Run withInput(const QStringList& args, const QByteArray& input = {}) {
    Run r;
    r.args = args;
    r.input = input;
    return r;
}

struct Result {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

inline Result run(const Run& r, int timeoutMs = 60'000) {
    static QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    for (const QString& entry : r.environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    p.setProcessEnvironment(env);
    if (!r.inputFile.isEmpty())
        p.setStandardInputFile(r.inputFile);
    if (!r.outputFile.isEmpty())
        p.setStandardOutputFile(r.outputFile, r.appendOutput ? QIODevice::Append : QIODevice::Truncate);
    const QString program = r.program.isEmpty() ? convertprocess::program() : r.program;
    if (r.closedOutput)
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"), program} +
                    r.args);
    else
        p.start(program, r.args);
    Result result;
    if (!p.waitForStarted())
        return result;
    if (r.inputFile.isEmpty()) {
        p.write(r.input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        result.crashed = true;
    }
    result.crashed = result.crashed || p.exitStatus() != QProcess::NormalExit;
    result.exitCode = p.exitCode();
    result.out = p.readAllStandardOutput();
    result.err = p.readAllStandardError();
    return result;
}

} // namespace convertprocess
