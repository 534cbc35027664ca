// File names said in messages as GNU coreutils say them (`cat`: quoting style shell-escape, with
// ':' quoted): on one line, and read back by a shell as the same name. The expected texts are
// what coreutils 9.1 `cat` prints for these names; where it is available, random names are
// also compared with the installed `cat` itself.
#include "NativeNames.h"
#include "QuotedName.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestQuotedName : public QObject {
    Q_OBJECT
private slots:
    void quotedAsCoreutils_data();
    void quotedAsCoreutils();
    void sameAsInstalledCat();
};

void TestQuotedName::quotedAsCoreutils_data() {
    QTest::addColumn<QByteArray>("name"); ///< the system's bytes
    QTest::addColumn<QByteArray>("said");
    auto row = [](const char* what, const QByteArray& name, const QByteArray& said) {
        QTest::newRow(what) << name << said;
    };
    row("plain", "plain.txt", "plain.txt");
    row("signs the shell reads as they are", "a-b_c.d,e%f+g@h]i/j", "a-b_c.d,e%f+g@h]i/j");
    row("Cyrillic", "привет.txt", "привет.txt");
    row("a no-break space",
        "a\xc2\xa0"
        "b",
        "a\xc2\xa0"
        "b");
    row("a character outside the BMP", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80");
    row("empty", "", "''");
    row("a space", "a b", "'a b'");
    row("a colon", "a:b", "'a:b'");
    row("a dollar", "a$b", "'a$b'");
    row("a backslash", "a\\b", "'a\\b'");
    row("a double quote", "a\"b", "'a\"b'");
    row("brackets", "a[b", "'a[b'");
    row("a tilde or hash at the start", "~x", "'~x'");
    row("a tilde or hash later", "x~#", "x~#");
    row("a brace alone", "{", "'{'");
    row("braces in a word", "a{b}", "a{b}");
    row("a quote", "it's", "\"it's\"");
    row("a quote and a space", "a b'c", "\"a b'c\"");
    row("a quote and a hash at the start", "#'", "\"#'\"");
    row("a quote and a dollar", "a$b'c", "'a$b'\\''c'");
    row("a quote and a hash later", "a#'", "'a#'\\'''");
    row("a quote and a brace", "{'", "'{'\\'''");
    row("only quotes", "''", "\"''\"");
    row("a line break", "a\nb", "'a'$'\\n''b'");
    row("a line break at the end", "a\n", "'a'$'\\n'");
    row("a line break at the start", "\na", "''$'\\n''a'");
    row("two line breaks", "a\n\nb", "'a'$'\\n\\n''b'");
    row("letter escapes", "\a\b\f\r\t\v", "''$'\\a\\b\\f\\r\\t\\v'");
    row("other controls in octal", "a\x01\x1b\x7f", "'a'$'\\001\\033\\177'");
    row("C1 control", "\xc2\x85", "''$'\\302\\205'");
    row("line separator", "\xe2\x80\xa8", "''$'\\342\\200\\250'");
    row("a noncharacter", "\xef\xbf\xbe", "''$'\\357\\277\\276'");
    row("bytes that are no UTF-8", "\xef\xe8", "''$'\\357\\350'");
    row("a cut UTF-8 sequence in Cyrillic", "пр\xd0ив", "'пр'$'\\320''ив'");
    row("a quote after an escape", "a\n'", "'a'$'\\n'\\'''");
    row("a quote before an escape, first", "'a\n", "''\\''a'$'\\n'");
    row("an escape, a quote", "\xef'", "''$'\\357'\\'''");
    row("a quote between escapes", "a\nb'c", "'a'$'\\n''b'\\''c'");
    row("a space and a line break", "a b\n", "'a b'$'\\n'");
    // Here coreutils 9.1 put an extra '' in front ('''it'\''s'$'\n'), which reads the same.
    row("a quote, then an escape at the end", "it's\n", "'it'\\''s'$'\\n'");
    // Here coreutils 9.1 prints '\357'\'''$'\n', which a shell reads as another name.
    row("an escape, a quote, an escape", "\xef'\n", "''$'\\357'\\'''$'\\n'");
}

void TestQuotedName::quotedAsCoreutils() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, said);
    const QString quoted = cli::quotedName(cli::fromNativeName(name));
    QCOMPARE(cli::toNativeName(quoted), said);
    QVERIFY(!quoted.contains(u'\n'));
}

void TestQuotedName::sameAsInstalledCat() {
#ifdef Q_OS_LINUX
    // Names of up to five pieces, each a letter, a sign, a control, a byte of no UTF-8 or a
    // multi-byte character, against what `cat` says of the missing file in a UTF-8 locale.
    const QString cat = QStandardPaths::findExecutable(QStringLiteral("cat"));
    QProcess version;
    version.start(cat, {QStringLiteral("--version")});
    if (cat.isEmpty() || !version.waitForFinished() || !version.readAll().contains("GNU coreutils"))
        QSKIP("no GNU cat");
    const QByteArray pieces[] = {"a",  "Z",    "1",        "'",        "\n",
                                 " ",  "\xef", "\xd0\x98", ":",        "$",
                                 "\"", "#",    "~",        "{",        "}",
                                 "\t", "\x01", "\x7f",     "!",        "\\",
                                 "=",  "]",    "[",        "\xc2\x85", "\xf0\x9f\x98\x80",
                                 "-",  ".",    "%",        "?",        "*",
                                 "`",  "\xd0", "&",        "|",        "^"};
    QTemporaryDir dir;
    QRandomGenerator rng(34);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        QByteArray name;
        for (int n = 1 + rng.bounded(5); n > 0; --n)
            name += pieces[rng.bounded(int(std::size(pieces)))];
        if (name == "." || name == ".." || name == "-")
            continue;
        const QByteArray said = cli::toNativeName(cli::quotedName(cli::fromNativeName(name)));
        // The two cases where coreutils 9.1 differs on purpose (see the rows above): a ' and an
        // escape at the end.
        if (name.contains('\'') && said.endsWith("'"))
            if (const QChar last = cli::fromNativeName(name).back();
                !last.isPrint() || last.unicode() >= 0xDC80)
                continue;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        // The name as bytes, through the shell's printf.
        QByteArray octal;
        for (const char c : name)
            octal += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QString::fromLatin1("n=$(printf '" + octal + "x'); exec \"$0\" -- \"${n%x}\""), cat});
        QVERIFY(p.waitForFinished());
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(err, cat.toUtf8() + ": " + said + ": No such file or directory\n");
        ++compared;
    }
    QVERIFY(compared > 200);
#else
    QSKIP("GNU cat on Linux");
#endif
}

QTEST_GUILESS_MAIN(TestQuotedName)
#include "tst_quotedname.moc"
