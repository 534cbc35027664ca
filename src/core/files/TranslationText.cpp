#include "files/TranslationText.h"

#include "text/LineEnds.h"
#include "text/TextEncoding.h"

#include <QStringEncoder>

namespace files {

using text::appendWithCrLfLineBreaks;
using text::withCrLfLineBreaks;

namespace {

constexpr QStringView crLf = u"\r\n";

/// The lines of one section, as a slice of the text: from its first line's start to its last
/// line's end.
struct Segment {
    enum Kind { Before, Source, Result } kind = Before;
    qsizetype lines = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype lastLineStart = 0;
    bool firstLineEmpty = false;
};

} // namespace

QByteArray translationTextBytes(QStringView source, QStringView result) {
    QString text;
    text.reserve(source.size() + result.size() + 40);
    text += QStringView(sourceHeading) % crLf % crLf;
    appendWithCrLfLineBreaks(text, source);
    text += crLf % crLf % QStringView(resultHeading) % crLf % crLf;
    appendWithCrLfLineBreaks(text, result);
    text += crLf;
    if (text::fitsWindows1251(text))
        return text::encodeWindows1251(text);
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
    // The heading's empty line and the final line end are two line ends, even in a file of no more.
    if (all.size() >= head.size() + crLf.size() && all.startsWith(head) && all.endsWith(crLf)) {
        const QStringView body = all.sliced(head.size(), all.size() - head.size() - crLf.size());
        const qsizetype at = body.lastIndexOf(separator);
        if (at >= 0)
            return {body.first(at).toString(), body.sliced(at + separator.size()).toString()};
    }

    // Headings in another arrangement (a file edited by hand, or written by something else): the
    // lines of each section in order, with their line breaks, without the one empty line that
    // follows a heading and the one that precedes the next heading. The lines of a section stand
    // together in the text, so each section is one slice of it: no list of lines is built, which
    // for a file of empty lines would take many times the file's size.
    QStringView rest = all;
    if (rest.endsWith(crLf))
        rest.chop(crLf.size());
    QString source;
    QString result;
    bool anySource = false;
    bool anyResult = false;
    bool anyHeading = false;
    Segment segment;
    auto close = [&](bool headingFollows) {
        Segment& g = segment;
        if (g.kind != Segment::Before && g.lines > 0 && g.firstLineEmpty) {
            g.start += crLf.size();
            --g.lines;
        }
        if (headingFollows && g.lines > 0 && g.lastLineStart == g.end) {
            g.end -= crLf.size();
            --g.lines;
        }
        if (g.lines <= 0)
            return;
        const bool toResult = g.kind == Segment::Result;
        QString& out = toResult ? result : source;
        bool& any = toResult ? anyResult : anySource;
        if (any)
            out += crLf;
        out += rest.sliced(g.start, g.end - g.start);
        any = true;
    };
    if (!all.isEmpty()) {
        qsizetype from = 0;
        for (;;) {
            qsizetype end = rest.indexOf(crLf, from);
            const bool last = end < 0;
            if (last)
                end = rest.size();
            const QStringView line = rest.sliced(from, end - from);
            const bool isSource = line == QStringView(sourceHeading);
            if (isSource || line == QStringView(resultHeading)) {
                anyHeading = true;
                close(true);
                segment = Segment{isSource ? Segment::Source : Segment::Result};
            } else {
                if (segment.lines == 0) {
                    segment.start = from;
                    segment.firstLineEmpty = line.isEmpty();
                }
                ++segment.lines;
                segment.lastLineStart = from;
                segment.end = end;
            }
            if (last)
                break;
            from = end + crLf.size();
        }
    }
    if (!anyHeading)
        return {text, QString()};
    close(false);
    return {source, result};
}

} // namespace files
