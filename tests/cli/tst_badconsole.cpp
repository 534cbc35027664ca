// What the real tavrolin-convert does with hostile inputs and outputs: endless devices, NUL
// bytes, full or closed standard output, special files as --symbols, --save and --report
// targets. Nothing may hang, read without bound or report a failure as success, and no device,
// FIFO, socket or link is ever replaced by a regular file.
#include "ConvertProcess.h"
#include "TestFiles.h"

#include "files/TranslationText.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <map>
#include <thread>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

using testfiles::readFile;
using testfiles::writeFile;

#ifdef Q_OS_UNIX
/// The file type bits of the path itself (links not followed), or 0.
mode_t typeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

/// A character device node of the test's own (major, minor), so that a fault replaces it and
/// not the system's /dev/null; false where nodes cannot be made (not root).
bool makeDevice(const QString& path, unsigned major, unsigned minor) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}
#endif

/// Every file and link under the folder, by its path in it: a file's bytes, a link's target.
std::map<QString, QByteArray> filesUnder(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            files[name] = "link to " + QFile::encodeName(info.symLinkTarget());
        else if (info.isFile())
            files[name] = readFile(info.filePath());
    }
    return files;
}

const QByteArray tryHelp = "Try 'tavrolin-convert --help' for more information.\n";

} // namespace

class TestBadConsole : public QObject {
    Q_OBJECT
private slots:
    void streams_data();
    void streams();
    void devicesAreWrittenInto_data();
    void devicesAreWrittenInto();
    void fifoIsWrittenInto();
    void fifoIsReadAsItIsWritten();
    void socketIsRefused();
    void linksAreKept();
    void saveToOwnStandardOutput();
    void oddNames_data();
    void oddNames();
    void inputsAreNeverWrittenOver_data();
    void inputsAreNeverWrittenOver();
    void readFilesAreNeverWrittenOver_data();
    void readFilesAreNeverWrittenOver();
    void reportIntoStandardOutputFollowsTheResult();
    void reportsEndTheirLastLine_data();
    void reportsEndTheirLastLine();
    void fullFileSystem();
};

void TestBadConsole::streams_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("inputFile");
    QTest::addColumn<QString>("outputFile");
    QTest::addColumn<bool>("closedOutput");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");

    const QString none;
    auto row = [&](const char* name, std::initializer_list<const char*> args, const QString& inputFile,
                   const QString& outputFile, bool closed, int exitCode, const QByteArray& err) {
        QStringList list;
        for (const char* a : args)
            list << QString::fromUtf8(a);
        QTest::newRow(name) << list << inputFile << outputFile << closed << exitCode << err;
    };
    // An input that cannot be read is said and skipped, with status 1.
    row("/dev/zero as input file", {"/dev/zero"}, none, none, false, 1,
        "cannot read /dev/zero: not a regular file");
    row("/dev/urandom as input file", {"/dev/urandom"}, none, none, false, 1,
        "cannot read /dev/urandom: not a regular file");
    row("folder as input file: said as cat says it", {"@"}, none, none, false, 1, "Is a directory\n");
    // Streamed without bound, so these end at the first NUL, before any output.
    row("/dev/zero as standard input: stops at its NUL", {}, QStringLiteral("/dev/zero"), none, false, 1,
        "standard input is not a text file: it holds NUL characters");
    row("/dev/urandom as standard input: stops at a NUL", {}, QStringLiteral("/dev/urandom"), none, false, 1,
        "standard input is not a text file");
    row("/dev/zero as a .txt input", {"@zero.txt"}, none, none, false, 1, "not a regular file");
    row("NUL in a file", {"@nul.bin"}, none, none, false, 1, "@nul.bin is not a text file");
    row("NUL in standard input", {"-"}, QStringLiteral("@nul.bin"), none, false, 1,
        "standard input is not a text file");
    row("a link loop as input", {"@loop"}, none, none, false, 1,
        "cannot read @loop: Too many levels of symbolic links");
    row("standard output is /dev/full", {"@a.txt"}, none, QStringLiteral("/dev/full"), false, 2,
        "tavrolin-convert: cannot write standard output: No space left on device\n");
    row("--list-directions into /dev/full", {"-l"}, none, QStringLiteral("/dev/full"), false, 2,
        "cannot write standard output: No space left on device");
    row("--help into /dev/full", {"--help"}, none, QStringLiteral("/dev/full"), false, 2,
        "cannot write standard output: No space left on device");
    row("standard output closed", {"@a.txt"}, none, none, true, 2,
        "tavrolin-convert: cannot write standard output: Bad file descriptor\n");
    // A closed or full standard output fails whether or not anything is written to it (as
    // `cat` fails on a closed one).
    row("standard output closed, nothing to write", {"@empty.txt"}, none, none, true, 2,
        "tavrolin-convert: cannot write standard output: Bad file descriptor\n");
    row("standard output closed, empty standard input", {}, QStringLiteral("/dev/null"), none, true, 2,
        "tavrolin-convert: cannot write standard output: Bad file descriptor\n");
    row("standard output closed, --help", {"--help"}, none, none, true, 2,
        "cannot write standard output: Bad file descriptor");
    row("standard output closed, --list-directions", {"-l"}, none, none, true, 2,
        "cannot write standard output: Bad file descriptor");
    row("standard output closed, with a report file", {"-r", "@r.txt", "@empty.txt"}, none, none, true, 2,
        "cannot write standard output: Bad file descriptor");
    row("standard output is /dev/full, nothing to write", {"@empty.txt"}, none, QStringLiteral("/dev/full"),
        false, 2, "tavrolin-convert: cannot write standard output: No space left on device\n");
    row("standard output is /dev/full, empty standard input", {}, QStringLiteral("/dev/null"),
        QStringLiteral("/dev/full"), false, 2, "cannot write standard output: No space left on device");
    row("standard output is /dev/full, empty .txt input with a report", {"-r", "@r.txt", "@empty.txt"}, none,
        QStringLiteral("/dev/full"), false, 2, "cannot write standard output: No space left on device");
    row("--symbols /dev/zero", {"-s", "/dev/zero", "@a.txt"}, none, none, false, 2,
        "cannot read the symbols file /dev/zero: not a regular file");
    row("--symbols FIFO: no wait", {"-s", "@fifo", "@a.txt"}, none, none, false, 2,
        "cannot read the symbols file @fifo: not a regular file");
    row("--symbols folder", {"-s", "@", "-d", "T", "@a.txt"}, none, none, false, 2, "Is a directory");
    row("--symbols missing", {"-s", "@missing.ini", "-d", "T", "@a.txt"}, none, none, false, 2,
        "No such file or directory");
    row("--symbols a link loop", {"-s", "@loop", "@a.txt"}, none, none, false, 2,
        "cannot read the symbols file @loop: Too many levels of symbolic links");
    row("--direction of no table", {"-s", "@Symbols.ini", "-d", "Nope", "@a.txt"}, none, none, false, 2,
        "neither lr, rl nor an entry of @Symbols.ini (see --list-directions)\n" + tryHelp);
    row("--report into a missing folder", {"-r", "@missing/r.txt", "@a.txt"}, none, none, false, 2,
        "cannot write @missing/r.txt: ");
    row("--save into a missing folder", {"-o", "@missing/s.txt", "@a.txt"}, none, none, false, 2,
        "cannot write @missing/s.txt: ");
    row("--save onto a folder", {"-o", "@", "@a.txt"}, none, none, false, 2, "Is a directory");
}

void TestBadConsole::streams() {
    QFETCH(QStringList, args);
    QFETCH(QString, inputFile);
    QFETCH(QString, outputFile);
    QFETCH(bool, closedOutput);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    const QString at = dir.path() + u'/';
    QVERIFY(writeFile(at + QStringLiteral("a.txt"), "privet"));
    QVERIFY(writeFile(at + QStringLiteral("empty.txt"), ""));
    QVERIFY(writeFile(at + QStringLiteral("nul.bin"), QByteArray("ab\0c\n", 5)));
    QVERIFY(writeFile(at + QStringLiteral("Symbols.ini"), "LNG T\r\nTra=b\r\n"));
#ifdef Q_OS_UNIX
    QCOMPARE(::mkfifo(QFile::encodeName(at + QStringLiteral("fifo")).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), at + QStringLiteral("zero.txt")));
    QVERIFY(QFile::link(at + QStringLiteral("loop"), at + QStringLiteral("loop")));
#endif
    for (QString& a : args)
        if (a.startsWith(u'@'))
            a = at + a.mid(1);
    inputFile.replace(u'@', at);
    err.replace('@', at.toUtf8());

    convertprocess::Run run;
    run.args = args;
    run.inputFile = inputFile;
    run.outputFile = outputFile;
    run.closedOutput = closedOutput;
    QElapsedTimer timer;
    timer.start();
    const convertprocess::Result r = convertprocess::run(run, 30'000);
    QVERIFY2(!r.crashed, "crashed or hung");
    qInfo("%lld ms", timer.elapsed());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(err), r.err.constData());
    // Only bad usage points to --help.
    QVERIFY2(r.err.contains(tryHelp) == err.endsWith(tryHelp), r.err.constData());
    if (exitCode == 2) {
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(at + QStringLiteral("r.txt"))); // no report of a run that failed
    }
    if (exitCode == 1) {
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.out.isEmpty());
    }
}

void TestBadConsole::oddNames_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("option"); ///< an option the name is given to, or none: an input
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    // Names as the system gives them, bytes: a Windows-1251 name is no valid UTF-8.
    const QByteArray cp1251 = "\xef\xe8\xf1\xfc\xec\xee.lat";
    QTest::newRow("a Windows-1251 name") << cp1251 << QByteArray() << 0 << QByteArray();
    QTest::newRow("a name with a line break") << QByteArray("a\nb.lat") << QByteArray() << 0 << QByteArray();
    QTest::newRow("a name that starts with a dash")
        << QByteArray("./-d") << QByteArray() << 0 << QByteArray();
    QTest::newRow("a Windows-1251 .txt") << QByteArray("\xef.txt") << QByteArray() << 0 << QByteArray();
    // A name is said on one line, quoted as coreutils quote it (`cat`: shell-escape with ':'
    // quoted), plain names as they are.
    QTest::newRow("a missing Windows-1251 name: its bytes as escapes")
        << QByteArray("\xef\xe8") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read ''$'\\357\\350': No such file or directory\n");
    QTest::newRow("a Windows-1251 .rtf is not read whole")
        << QByteArray("\xef.rtf") << QByteArray() << 1 << QByteArray("cannot read ''$'\\357''.rtf' whole: ");
    QTest::newRow("a missing name: as it is")
        << QByteArray("missing.lat") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read missing.lat: No such file or directory\n");
    QTest::newRow("a missing name with a line break")
        << QByteArray("a\nb.lat") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read 'a'$'\\n''b.lat': No such file or directory\n");
    QTest::newRow("a missing .txt with a line break")
        << QByteArray("a\nb.txt") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read 'a'$'\\n''b.txt': No such file or directory\n");
    QTest::newRow("a missing .rtf that ends in a line break")
        << QByteArray("a.rtf\n") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read 'a.rtf'$'\\n': No such file or directory\n");
    QTest::newRow("a missing name with a terminal's escape sequence")
        << QByteArray("\x1b[2J\rok") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read ''$'\\033''[2J'$'\\r''ok': No such file or directory\n");
    QTest::newRow("a missing name with a quote")
        << QByteArray("it's") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read \"it's\": No such file or directory\n");
    QTest::newRow("a missing name with a quote and a line break")
        << QByteArray("'\n") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read ''\\'''$'\\n': No such file or directory\n");
    QTest::newRow("a missing name with signs of the shell")
        << QByteArray("a b:$c") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read 'a b:$c': No such file or directory\n");
    QTest::newRow("a missing Cyrillic name: as it is")
        << QByteArray("привет") << QByteArray() << 1
        << QByteArray("tavrolin-convert: cannot read привет: No such file or directory\n");
    QTest::newRow("a missing symbols file with a line break")
        << QByteArray("t\n.ini") << QByteArray("-s") << 2
        << QByteArray("tavrolin-convert: cannot read the symbols file 't'$'\\n''.ini': No such file or "
                      "directory\n");
    QTest::newRow("a report into a missing folder, with a line break")
        << QByteArray("no/r\n.txt") << QByteArray("-r") << 2
        << QByteArray("tavrolin-convert: cannot write 'no/r'$'\\n''.txt': No such file or directory\n");
    QTest::newRow("a saved file into a missing folder, with a tab")
        << QByteArray("no/s\t.txt") << QByteArray("-o") << 2
        << QByteArray("tavrolin-convert: cannot write 'no/s'$'\\t''.txt': No such file or directory\n");
    // Only inputs take them: a report or a symbols file so named is refused, never written
    // under another name.
    QTest::newRow("--report") << cp1251 + ".log" << QByteArray("-r") << 2
                              << QByteArray(
                                     "cannot write ''$'\\357\\350\\361\\374\\354\\356''.lat.log': a name "
                                     "that is not valid UTF-8");
    QTest::newRow("--symbols")
        << cp1251 << QByteArray("-s") << 2
        << QByteArray("cannot read the symbols file ''$'\\357\\350\\361\\374\\354\\356''.lat': "
                      "a name");
}

void TestBadConsole::oddNames() {
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, option);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    const QByteArray at = QFile::encodeName(dir.path()) + '/';
    const QByteArray path = at + name;
    if (option.isEmpty() && exitCode == 0) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "privet", 6), ssize_t(6));
        ::close(fd);
    }
    // The name goes to the program as its bytes, through the shell's printf, in the folder, so
    // that the folder's own name is not said.
    QByteArray octal;
    for (const char c : name)
        octal += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    const QByteArray run = "n=$(printf '" + octal + "x'); n=${n%x}; exec \"$0\" -t " + option + " \"$n\"" +
                           (option.isEmpty() ? "" : " -");
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QString::fromLatin1(run), convertprocess::program()});
    QVERIFY(p.waitForStarted());
    p.write("ja");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30'000));
    const QByteArray out = p.readAllStandardOutput();
    const QByteArray errors = p.readAllStandardError();
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(errors.contains(err), errors.constData());
    if (exitCode == 0) {
        QVERIFY2(errors.isEmpty(), errors.constData());
        QCOMPARE(QString::fromUtf8(out), option.isEmpty() ? QStringLiteral("привет") : QStringLiteral("я"));
    }
    // Nothing was made under another name (counted by the system: QDir leaves out names that are
    // no valid UTF-8).
    int made = 0;
    if (DIR* folder = ::opendir(at.constData())) {
        while (const dirent* entry = ::readdir(folder))
            made += qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0;
        ::closedir(folder);
    }
    QCOMPARE(made, option.isEmpty() && exitCode == 0 ? 1 : 0);
#else
    QSKIP("names as bytes are Unix's");
#endif
}

void TestBadConsole::inputsAreNeverWrittenOver_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("standardInput"); ///< a file of the test folder, or none
    QTest::addColumn<QString>("appendTo");      ///< the file standard output appends to, or none
    QTest::addColumn<QByteArray>("err");
    auto row = [](const char* name, const QStringList& args, const char* in, const char* out,
                  const QByteArray& err) {
        QTest::newRow(name) << args << QString::fromLatin1(in) << QString::fromLatin1(out) << err;
    };
    const QString in = QStringLiteral("@in.lat");
    const QString r = QStringLiteral("-r");
    const QString o = QStringLiteral("-o");
    row("--report names the input", {r, in, in}, "", "", "--report @in.lat is the input @in.lat");
    row("--save names the input", {o, in, in}, "", "", "--save @in.lat is the input @in.lat");
    row("--save names the second input through a link",
        {o, QStringLiteral("@link"), QStringLiteral("@b"), in}, "", "", "--save @link is the input @in.lat");
    row("--report names standard input's file", {r, in}, "in.lat", "",
        "--report @in.lat is the input standard input");
    row("standard output appends to the input", {in}, "", "in.lat", "@in.lat: input file is output file");
    row("standard output appends to standard input's file", {}, "in.lat", "in.lat",
        "standard input: input file is output file");
    row("standard output appends to a .txt input after another",
        {QStringLiteral("@b"), QStringLiteral("@in.txt")}, "", "in.txt",
        "@in.txt: input file is output file");
}

void TestBadConsole::inputsAreNeverWrittenOver() {
    // Refused with status 2 before anything is written, as `cat` refuses "input file is output
    // file": every input stays as it was.
    QFETCH(QStringList, args);
    QFETCH(QString, standardInput);
    QFETCH(QString, appendTo);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    const QString at = dir.path() + u'/';
    const QByteArray content = "privet\n";
    for (const char* name : {"in.lat", "in.txt", "b"})
        QVERIFY(writeFile(at + QString::fromLatin1(name), content));
    QVERIFY(QFile::link(at + QStringLiteral("in.lat"), at + QStringLiteral("link")));
    for (QString& a : args)
        a.replace(u'@', at);
    err.replace('@', at.toUtf8());
    convertprocess::Run run = convertprocess::withInput(args);
    if (!standardInput.isEmpty())
        run.inputFile = at + standardInput;
    if (!appendTo.isEmpty()) {
        run.outputFile = at + appendTo;
        run.appendOutput = true;
    }
    const convertprocess::Result result = convertprocess::run(run);
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith(QByteArray("tavrolin-convert: " + err)), result.err.constData());
    QVERIFY2(!result.err.contains(tryHelp), result.err.constData());
    QVERIFY(result.out.isEmpty());
    for (const char* name : {"in.lat", "in.txt", "b"})
        QCOMPARE(readFile(at + QString::fromLatin1(name)), content);
#ifdef Q_OS_UNIX
    QCOMPARE(typeOf(at + QStringLiteral("link")), mode_t(S_IFLNK));
#endif
}

void TestBadConsole::readFilesAreNeverWrittenOver_data() {
    QTest::addColumn<QStringList>("args"); ///< "{in}" stands for the input
    QTest::addColumn<QString>("appendTo"); ///< the file standard output appends to, or none
    QTest::addColumn<bool>("ownTables");   ///< the program has a Symbols.ini beside it
    QTest::addColumn<QByteArray>("err");
    auto row = [](const char* name, std::initializer_list<const char*> args, const char* out, bool own,
                  const QByteArray& err) {
        QStringList list;
        for (const char* a : args)
            list << QString::fromUtf8(a);
        QTest::newRow(name) << list << QString::fromUtf8(out) << own << err;
    };
    // The tables file, given or the user's own, and the settings store (the standard table's
    // section and the window's): read, or kept for the window, so never written.
    row("--report names the tables file", {"-s", "@t.ini", "-d", "Id", "-r", "@t.ini", "{in}"}, "", false,
        "--report @t.ini is the tables file @t.ini: it is never written over");
    row("--save names the tables file", {"-s", "@t.ini", "-d", "Id", "-o", "@t.ini", "{in}"}, "", false,
        "--save @t.ini is the tables file @t.ini: it is never written over");
    row("--save names a .txt tables file through a link", {"-s", "@tables.txt", "-o", "@tables-link", "{in}"},
        "", false, "--save @tables-link is the tables file @tables.txt");
    row("--report names the tables file by another path", {"-s", "@t.ini", "-r", "@sub/../t.ini", "{in}"}, "",
        false, "--report @sub/../t.ini is the tables file @t.ini");
    row("--report names the user's own Symbols.ini", {"-d", "Own", "-r", "@program/Symbols.ini", "{in}"}, "",
        true, "--report @program/Symbols.ini is the tables file @program/Symbols.ini");
    row("--save names the stored standard table", {"-o", "@config/Kestrovar_soft/Symbols.conf", "{in}"}, "",
        false, "is the settings file '@config/Kestrovar soft/Symbols.conf': it is never written over");
    row("--report names the stored standard table with -t",
        {"-t", "-r", "@config/Kestrovar_soft/Symbols.conf", "{in}"}, "", false,
        "is the settings file '@config/Kestrovar soft/Symbols.conf'");
    row("--save names the window's settings", {"-o", "@config/Kestrovar_soft/Tavrolin.conf", "{in}"}, "",
        false, "is the settings file '@config/Kestrovar soft/Tavrolin.conf'");
    // The words to keep, --keep's file or the window's own list: a report over it loses them.
    row("--report names the words to keep", {"-D", "--keep", "@keep.txt", "-r", "@keep.txt", "{in}"}, "",
        false, "--report @keep.txt is the words to keep @keep.txt: it is never written over");
    row("--save names the window's words to keep", {"-o", "@data/Kestrovar_soft/Tavrolin/keep.txt", "{in}"},
        "", false, "is the words to keep '@data/Kestrovar soft/Tavrolin/keep.txt'");
    // Two outputs in one file: the one would replace the other.
    row("--report and --save name one new file", {"-r", "@o.txt", "-o", "@o.txt", "{in}"}, "", false,
        "--report @o.txt and --save @o.txt name one file");
    row("--report and --save name one file", {"-r", "@old.txt", "-o", "@old.txt", "{in}"}, "", false,
        "--report @old.txt and --save @old.txt name one file");
    row("--report and --save name one new file by two paths", {"-r", "@sub/../o.txt", "-o", "@o.txt", "{in}"},
        "", false, "--report @sub/../o.txt and --save @o.txt name one file");
    row("--report names a dangling link, --save its target", {"-r", "@dangling", "-o", "@made.txt", "{in}"},
        "", false, "--report @dangling and --save @made.txt name one file");
    row("--report and --save name standard output's file", {"-r", "@out.txt", "-o", "/dev/stdout", "{in}"},
        "out.txt", false, "--report @out.txt and --save /dev/stdout name one file");
    // Standard output going into a file read, as `cat` refuses it.
    row("standard output appends to the tables file", {"-s", "@t.ini", "{in}"}, "t.ini", false,
        "@t.ini: input file is output file");
    row("standard output appends to the tables file, --list-directions", {"-s", "@t.ini", "-l"}, "t.ini",
        false, "@t.ini: input file is output file");
    row("standard output appends to the user's own Symbols.ini", {"{in}"}, "program/Symbols.ini", true,
        "@program/Symbols.ini: input file is output file");
    row("standard output appends to the stored standard table", {"{in}"},
        "config/Kestrovar_soft/Symbols.conf", false,
        "'@config/Kestrovar soft/Symbols.conf': input file is output file");
}

void TestBadConsole::readFilesAreNeverWrittenOver() {
    // Refused with status 2 before anything is written, whatever the input: a .txt, another
    // name, standard input. Every file stays as it was, and none is made.
    QFETCH(QStringList, args);
    QFETCH(QString, appendTo);
    QFETCH(bool, ownTables);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    const QString at = dir.path() + u'/';
    const QByteArray tables = "LNG Id\r\nab=cd\r\n";
    QVERIFY(writeFile(at + QStringLiteral("t.ini"), tables));
    QVERIFY(writeFile(at + QStringLiteral("tables.txt"), tables));
    QVERIFY(QFile::link(at + QStringLiteral("tables.txt"), at + QStringLiteral("tables-link")));
    QVERIFY(writeFile(at + QStringLiteral("a.txt"), "ab\n"));
    QVERIFY(writeFile(at + QStringLiteral("a.lat"), "ab\n"));
    QVERIFY(writeFile(at + QStringLiteral("old.txt"), "old\n"));
    QVERIFY(writeFile(at + QStringLiteral("out.txt"), "out\n"));
    QVERIFY(QFile::link(at + QStringLiteral("made.txt"), at + QStringLiteral("dangling")));
    QVERIFY(QDir(at).mkpath(QStringLiteral("sub")));
    // The store of a test run is in the config folder of its environment. The rows name it
    // through a link to the company's folder, whose own name (with a space) is said quoted.
    QVERIFY(QDir(at).mkpath(QStringLiteral("config/Kestrovar soft")));
    QVERIFY(QFile::link(at + QStringLiteral("config/Kestrovar soft"),
                        at + QStringLiteral("config/Kestrovar_soft")));
    QVERIFY(writeFile(at + QStringLiteral("config/Kestrovar soft/Symbols.conf"),
                      QStringLiteral("[General]\nа=a\n").toUtf8()));
    QVERIFY(writeFile(at + QStringLiteral("config/Kestrovar soft/Tavrolin.conf"), "[General]\nFontSize=8\n"));
    QVERIFY(writeFile(at + QStringLiteral("keep.txt"), "Firefox\n"));
    QVERIFY(QDir(at).mkpath(QStringLiteral("data/Kestrovar soft/Tavrolin")));
    QVERIFY(
        QFile::link(at + QStringLiteral("data/Kestrovar soft"), at + QStringLiteral("data/Kestrovar_soft")));
    QVERIFY(writeFile(at + QStringLiteral("data/Kestrovar soft/Tavrolin/keep.txt"), "Linux\n"));
    QVERIFY(QDir(at).mkpath(QStringLiteral("program")));
    const QString program = convertprocess::programIn(at + QStringLiteral("program"));
    if (ownTables)
        QVERIFY(writeFile(at + QStringLiteral("program/Symbols.ini"), "LNG Own\r\nab=cd\r\n"));
    for (QString& a : args)
        a.replace(u'@', at);
    err.replace('@', QFile::encodeName(at));
    const std::map<QString, QByteArray> before = filesUnder(dir.path());

    for (const char* input : {"@a.txt", "@a.lat", "-"}) {
        const QString in = QString::fromLatin1(input).replace(u'@', at);
        QStringList withInput = args;
        withInput.replaceInStrings(QStringLiteral("{in}"), in);
        convertprocess::Run run = convertprocess::withInput(withInput);
        run.program = program;
        run.environment = QStringList{QStringLiteral("XDG_CONFIG_HOME=") + at + QStringLiteral("config"),
                                      QStringLiteral("XDG_DATA_HOME=") + at + QStringLiteral("data")};
        if (in == u"-")
            run.inputFile = at + QStringLiteral("a.lat");
        if (!appendTo.isEmpty()) {
            run.outputFile = at + appendTo;
            run.appendOutput = true;
        }
        const convertprocess::Result r = convertprocess::run(run);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(err), r.err.constData());
        // A refusal to write over a file is no bad usage (as cat's "input file is output file").
        QVERIFY2(!r.err.contains(tryHelp), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QVERIFY2(filesUnder(dir.path()) == before, input);
    }
}

void TestBadConsole::reportIntoStandardOutputFollowsTheResult() {
    // The report named as the file standard output goes to is written into it after the result
    // of each input, never in between (the first input is long enough to stream in many slices).
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const QString a = dir.filePath(QStringLiteral("a"));
    QVERIFY(writeFile(a, QByteArray("privet\n").repeated(100'000)));
    QVERIFY(writeFile(out, ""));
    convertprocess::Run run = convertprocess::withInput(
        {QStringLiteral("-t"), QStringLiteral("-r"), out, a, QStringLiteral("-")}, "ja\n");
    run.outputFile = out;
    const convertprocess::Result r = convertprocess::run(run);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QString written = QString::fromUtf8(readFile(out));
    const QString report = QStringLiteral("Отчет о переводе!");
    const QString end = QStringLiteral("Окончание: ");
    QCOMPARE(written.indexOf(report), QStringLiteral("привет\n").repeated(100'000).size());
    QVERIFY(written.startsWith(QStringLiteral("привет\n")));
    QCOMPARE(written.count(report), 2);
    QCOMPARE(written.count(end), 2);
    // The second input's result "я" right after the first report's end line.
    const qsizetype firstEnd = written.indexOf(end);
    const qsizetype second = written.indexOf(report, firstEnd);
    // The report's end line ends (in the report's own CR LF) before what follows it.
    QCOMPARE(written.mid(firstEnd + end.size() + 8, second - firstEnd - end.size() - 8),
             QStringLiteral("\r\nя\n"));
    QCOMPARE(written.sliced(written.lastIndexOf(end) + end.size() + 8), QStringLiteral("\r\n"));
}

void TestBadConsole::reportsEndTheirLastLine_data() {
    QTest::addColumn<QStringList>("inputs"); ///< "-" reads a.lat through standard input
    QTest::addColumn<bool>("intoOutput");    ///< the report named as standard output's file
    auto row = [](const char* name, std::initializer_list<const char*> inputs, bool intoOutput) {
        QStringList list;
        for (const char* i : inputs)
            list << QString::fromLatin1(i);
        QTest::newRow(name) << list << intoOutput;
    };
    row("into standard output's file: another name and a .txt", {"@a.lat", "@b.txt"}, true);
    row("into standard output's file: standard input and a .txt", {"-", "@b.txt"}, true);
    row("into standard output's file: one input", {"@a.lat"}, true);
    row("into a file: another name and a .txt", {"@a.lat", "@b.txt"}, false);
    row("into a file: standard input, a .txt read whole and another name", {"-", "@saved.txt", "@a.lat"},
        false);
    row("into a file: one input", {"@b.txt"}, false);
}

void TestBadConsole::reportsEndTheirLastLine() {
    // In standard output's file each report ends its last line before the next result (it read
    // "Окончание: 15:30:10мир"); in a file of its own each report begins on a line of its own,
    // and the last ends as the window's report does, without a line end.
    QFETCH(QStringList, inputs);
    QFETCH(bool, intoOutput);
    QTemporaryDir dir;
    const QString at = dir.path() + u'/';
    QVERIFY(writeFile(at + QStringLiteral("a.lat"), "ab\n"));
    QVERIFY(writeFile(at + QStringLiteral("b.txt"), "mir"));
    QVERIFY(writeFile(at + QStringLiteral("saved.txt"), files::translationTextBytes(u"ja", u"я")));
    const QString report = at + QStringLiteral("report.txt");
    for (QString& i : inputs)
        i.replace(u'@', at);
    convertprocess::Run run =
        convertprocess::withInput(QStringList{QStringLiteral("-t"), QStringLiteral("-r"), report} + inputs);
    if (inputs.contains(QStringLiteral("-")))
        run.inputFile = at + QStringLiteral("a.lat");
    if (intoOutput)
        run.outputFile = report;
    const convertprocess::Result r = convertprocess::run(run);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QString written = QString::fromUtf8(readFile(report));
    const QString end = QStringLiteral("Окончание: ");
    QCOMPARE(written.count(end), inputs.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const qsizetype time = written.indexOf(end, from) + end.size();
        QVERIFY(QTime::fromString(written.mid(time, 8), QStringLiteral("HH:mm:ss")).isValid());
        from = time + 8;
        const QStringView next = QStringView(written).sliced(from);
        if (intoOutput || i + 1 < inputs.size())
            QVERIFY2(next.startsWith(u"\r\n"), qPrintable(next.left(20).toString()));
        else
            QVERIFY(next.isEmpty());
    }
    if (intoOutput)
        QVERIFY(written.endsWith(u"\r\n"));
}

void TestBadConsole::devicesAreWrittenInto_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<unsigned>("minor");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    // Minor 3 is the null device, 7 the full one.
    QTest::newRow("--save onto a null device") << "--save" << 3u << false << 0 << QByteArray();
    QTest::newRow("--report onto a null device") << "--report" << 3u << false << 0 << QByteArray();
    QTest::newRow("--save onto a null device through a link") << "-o" << 3u << true << 0 << QByteArray();
    QTest::newRow("--save onto a full device")
        << "--save" << 7u << false << 2 << QByteArray("No space left on device");
    QTest::newRow("--report onto a full device through a link")
        << "-r" << 7u << true << 2 << QByteArray("No space left on device");
}

void TestBadConsole::devicesAreWrittenInto() {
#ifdef Q_OS_UNIX
    QFETCH(QString, option);
    QFETCH(unsigned, minor);
    QFETCH(bool, throughLink);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("device"));
    if (!makeDevice(device, 1, minor))
        QSKIP("cannot make device nodes here (needs root)");
    {
        QFile probe(device);
        if (!probe.open(QIODevice::WriteOnly))
            QSKIP("device nodes cannot be opened on this file system (nodev)");
    }
    QString target = device;
    if (throughLink) {
        target = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(device, target));
    }
    const convertprocess::Result r =
        convertprocess::run(convertprocess::withInput({option, target, QStringLiteral("-t")}, "ja"));
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(err), r.err.constData());
    if (exitCode == 2)
        QVERIFY2(r.err.contains(QFile::encodeName(target)), r.err.constData());
    else
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    QCOMPARE(typeOf(device), mode_t(S_IFCHR));
    if (throughLink)
        QCOMPARE(typeOf(target), mode_t(S_IFLNK));
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)
                 .size(),
             throughLink ? 2 : 1);
#else
    QSKIP("Unix devices");
#endif
}

void TestBadConsole::fifoIsWrittenInto() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly))
            received = f.readAll();
    });
    const convertprocess::Result r = convertprocess::run(
        convertprocess::withInput({QStringLiteral("--save"), fifo, QStringLiteral("-t")}, "ja"));
    reader.join();
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(received, files::translationTextBytes(u"ja", u"я"));
    QCOMPARE(typeOf(fifo), mode_t(S_IFIFO));
#else
    QSKIP("Unix FIFOs");
#endif
}

void TestBadConsole::fifoIsReadAsItIsWritten() {
#ifdef Q_OS_UNIX
    // A FIFO as input streams as standard input does (as `cat` reads it): the program waits for
    // its writer and converts until the writer closes it.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::thread writer([&] {
        QFile f(fifo);
        if (f.open(QIODevice::WriteOnly))
            f.write("privet\n");
    });
    const convertprocess::Result r =
        convertprocess::run(convertprocess::withInput({fifo, QStringLiteral("-t")}));
    writer.join();
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("привет\n"));
    QCOMPARE(typeOf(fifo), mode_t(S_IFIFO));
#else
    QSKIP("Unix FIFOs");
#endif
}

void TestBadConsole::socketIsRefused() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("socket"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (size_t(native.size()) >= sizeof(address.sun_path))
        QSKIP("temporary path too long for a socket");
    qstrcpy(address.sun_path, native.constData());
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const convertprocess::Result r =
        convertprocess::run(convertprocess::withInput({QStringLiteral("-o"), path}, "ja"));
    ::close(fd);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("a block device or a socket is never written"), r.err.constData());
    QVERIFY(r.out.isEmpty());
    QCOMPARE(typeOf(path), mode_t(S_IFSOCK));
#else
    QSKIP("Unix sockets");
#endif
}

void TestBadConsole::linksAreKept() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.txt"));
    const QString created = dir.filePath(QStringLiteral("created.txt"));
    QVERIFY(writeFile(file, "old"));
    QVERIFY(QFile::link(file, link));
    QVERIFY(QFile::link(created, dangling));
    for (const QString& target : {link, dangling}) {
        const convertprocess::Result r = convertprocess::run(
            convertprocess::withInput({QStringLiteral("--save"), target, QStringLiteral("-t")}, "ja"));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(typeOf(target), mode_t(S_IFLNK));
    }
    QCOMPARE(readFile(file), files::translationTextBytes(u"ja", u"я"));
    QCOMPARE(readFile(created), files::translationTextBytes(u"ja", u"я"));
    QCOMPARE(typeOf(file), mode_t(S_IFREG));
#else
    QSKIP("Unix links");
#endif
}

void TestBadConsole::saveToOwnStandardOutput() {
#ifdef Q_OS_UNIX
    // /dev/stdout leads to the file that standard output goes to: replacing that file would lose
    // the printed result; the document goes into standard output after the result instead.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(writeFile(out, ""));
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(out).constData(), &before), 0);
    convertprocess::Run run = convertprocess::withInput(
        {QStringLiteral("--save"), QStringLiteral("/dev/stdout"), QStringLiteral("-t")}, "ja");
    run.outputFile = out;
    const convertprocess::Result r = convertprocess::run(run);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(out), QStringLiteral("я").toUtf8() + files::translationTextBytes(u"ja", u"я"));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(out).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
#else
    QSKIP("/dev/stdout");
#endif
}

void TestBadConsole::fullFileSystem() {
#ifdef Q_OS_LINUX
    // A small file system of its own, in a mount namespace of this process alone, so that
    // nothing is left mounted whatever happens. Needs the right to make one (root).
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("cannot mount a small tmpfs here (needs root)");
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    QVERIFY(writeFile(old, "old content"));
    const QByteArray input = QByteArray("ja ").repeated(100'000);

    for (const char* option : {"--save", "--report"}) {
        const convertprocess::Result r = convertprocess::run(
            convertprocess::withInput({QString::fromLatin1(option), old, QStringLiteral("-t")}, input));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(
                     QByteArray("cannot write " + QFile::encodeName(old) + ": No space left on device\n")),
                 r.err.constData());
        QCOMPARE(readFile(old), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("old.txt")});
    }
    // Standard output into a file there: cut short, and said so.
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    convertprocess::Run run = convertprocess::withInput({QStringLiteral("-t")}, input);
    run.outputFile = out;
    const convertprocess::Result r = convertprocess::run(run);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("cannot write standard output: No space left on device\n"), r.err.constData());
    // A report into standard output's file waits in a temporary file, here on the full one.
    QTemporaryDir outside;
    const QString both = outside.filePath(QStringLiteral("both.txt"));
    convertprocess::Run gathered =
        convertprocess::withInput({QStringLiteral("-t"), QStringLiteral("-r"), both}, input);
    gathered.outputFile = both;
    gathered.environment = QStringList{QStringLiteral("TMPDIR=") + dir.path()};
    const convertprocess::Result g = convertprocess::run(gathered);
    QCOMPARE(g.exitCode, 2);
    QVERIFY2(g.err.contains(QByteArray("cannot write a temporary file in " + mountPoint + " for " +
                                       QFile::encodeName(both) + ": No space left on device\n")),
             g.err.constData());
    ::umount(mountPoint.constData());
#else
    QSKIP("Linux mount namespaces");
#endif
}

QTEST_GUILESS_MAIN(TestBadConsole)
#include "tst_badconsole.moc"
