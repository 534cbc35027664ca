#include "files/TranslationText.h"

#include "text/LineEnds.h"
#include "text/Windows1251.h"

#include <QStringEncoder>

namespace files {

using text::appendWithCrLfLineBreaks;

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

void forEachSlice(QStringView text, const std::function<bool(QStringView)>& slice, qsizetype size) {
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = std::min(text.size(), at + size);
        while (end < text.size() && (text[end - 1] == u'\r' || text[end - 1].isHighSurrogate()))
            ++end;
        if (!slice(text.sliced(at, end - at)))
            return;
        at = end;
    }
}

bool writeTranslationText(QStringView source, QStringView result, const ByteSink& sink) {
    const QString head = QStringView(sourceHeading) % crLf % crLf;
    const QString separator = crLf % crLf % QStringView(resultHeading) % crLf % crLf;
    bool fits = text::fitsWindows1251(head) && text::fitsWindows1251(separator);
    for (QStringView section : {source, result})
        forEachSlice(section,
                     [&fits](QStringView slice) { return fits = fits && text::fitsWindows1251(slice); });

    // Windows-1251 would turn other characters into "?": UTF-8 keeps them, and the byte-order
    // mark makes every reader (ours included) take the file as UTF-8.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
    QString converted;
    const auto put = [&](QStringView text) {
        const QByteArray bytes = fits ? text::encodeWindows1251(text) : QByteArray(utf8.encode(text));
        return sink(bytes);
    };
    const auto putWithCrLf = [&](QStringView section) {
        bool ok = true;
        forEachSlice(section, [&](QStringView slice) {
            converted.clear();
            appendWithCrLfLineBreaks(converted, slice);
            return ok = put(converted);
        });
        return ok;
    };
    return put(head) && putWithCrLf(source) && put(separator) && putWithCrLf(result) && put(crLf);
}

QByteArray translationTextBytes(QStringView source, QStringView result) {
    QByteArray bytes;
    writeTranslationText(source, result, [&bytes](QByteArrayView slice) {
        bytes += slice;
        return true;
    });
    return bytes;
}

TranslationText parseTranslationText(QStringView input) {
    const QString text = text::withCrLfLineBreaks(input);
    const QStringView all(text);
    const QString head = QStringView(sourceHeading) % crLf % crLf;
    const QString separator = crLf % crLf % QStringView(resultHeading) % crLf % crLf;

    // Our own layout: everything between the first heading's empty line and the final line end
    // is S, the separator, R. S and R may hold line breaks, empty lines and even the heading
    // lines; only the separator is ambiguous. We split at the LAST line "Перевод:" that has an
    // empty line on each side: S is where other documents land (an opened RTF or foreign file
    // brings its headings along), so S may hold anything, and only an R that itself holds such
    // a line is split wrongly (its start then ends up in S). Nothing is lost either way.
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
