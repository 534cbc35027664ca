#include "mainwindow/TranslationText.h"

#include "app/TextEncoding.h"

#include <QList>
#include <QStringEncoder>

namespace mainwindow {

namespace {

constexpr QStringView crLf = u"\r\n";

void appendWithCrLfLineBreaks(QString& out, QStringView text) {
    const qsizetype n = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        out += text.sliced(runStart, i - runStart);
        out += crLf;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        runStart = i + 1;
    }
    out += text.sliced(runStart);
}

struct Segment {
    enum Kind { Before, Source, Result } kind = Before;
    QList<QStringView> lines;
};

} // namespace

QString withCrLfLineBreaks(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    appendWithCrLfLineBreaks(out, text);
    return out;
}

QByteArray translationTextBytes(QStringView source, QStringView result) {
    QString text;
    text.reserve(source.size() + result.size() + 40);
    text += QStringView(sourceHeading) % crLf % crLf;
    appendWithCrLfLineBreaks(text, source);
    text += crLf % crLf % QStringView(resultHeading) % crLf % crLf;
    appendWithCrLfLineBreaks(text, result);
    text += crLf;
    if (app::fitsWindows1251(text))
        return app::encodeWindows1251(text);
    // Windows-1251 would turn these characters into "?": UTF-8 keeps them, and the byte-order
    // mark makes every reader (ours included) take the file as UTF-8.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
    return utf8.encode(text);
}

TranslationText parseTranslationText(QStringView input) {
    const QString text = withCrLfLineBreaks(input);
    const QStringView all(text);
    const QString head = QStringView(sourceHeading) % crLf % crLf;
    const QString separator = crLf % crLf % QStringView(resultHeading) % crLf % crLf;

    // Our own layout: everything between the first heading's empty line and the final line end
    // is S, the separator, R. S and R may hold line breaks, empty lines and even the heading
    // lines; only the separator is ambiguous. We split at the LAST line "Перевод:" that has an
    // empty line on each side: S is where other documents land (an opened RTF or foreign file
    // brings its headings along), so S may hold anything, and only an R that itself holds such
    // a line is split wrongly (its front part then ends up in S). Nothing is lost either way.
    if (all.startsWith(head) && all.endsWith(crLf)) {
        const QStringView body = all.sliced(head.size(), all.size() - head.size() - crLf.size());
        const qsizetype at = body.lastIndexOf(separator);
        if (at >= 0)
            return {body.first(at).toString(), body.sliced(at + separator.size()).toString()};
    }

    // Headings in another arrangement (a file edited by hand, or written by something else): the
    // lines of each section in order, with their line breaks, without the one empty line that
    // follows a heading and the one that precedes the next heading.
    QList<QStringView> lines;
    {
        QStringView rest = all;
        if (rest.endsWith(crLf))
            rest.chop(crLf.size());
        if (!all.isEmpty()) {
            qsizetype from = 0;
            for (;;) {
                const qsizetype end = rest.indexOf(crLf, from);
                if (end < 0) {
                    lines.append(rest.sliced(from));
                    break;
                }
                lines.append(rest.sliced(from, end - from));
                from = end + crLf.size();
            }
        }
    }
    bool anyHeading = false;
    for (const QStringView line : lines)
        anyHeading = anyHeading || line == QStringView(sourceHeading) || line == QStringView(resultHeading);
    if (!anyHeading)
        return {text, QString()};

    QStringList sourceParts;
    QStringList resultParts;
    Segment segment;
    auto close = [&](bool headingFollows) {
        QList<QStringView>& l = segment.lines;
        if (segment.kind != Segment::Before && !l.isEmpty() && l.first().isEmpty())
            l.removeFirst();
        if (headingFollows && !l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        if (l.isEmpty())
            return;
        QString joined;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (i > 0)
                joined += crLf;
            joined += l[i];
        }
        (segment.kind == Segment::Result ? resultParts : sourceParts).append(joined);
    };
    for (const QStringView line : lines) {
        const bool isSource = line == QStringView(sourceHeading);
        if (isSource || line == QStringView(resultHeading)) {
            close(true);
            segment = Segment{isSource ? Segment::Source : Segment::Result, {}};
        } else {
            segment.lines.append(line);
        }
    }
    close(false);
    return {sourceParts.join(crLf), resultParts.join(crLf)};
}

} // namespace mainwindow
