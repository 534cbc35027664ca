// Draws Tavrolin's pictures: the application icon (SVG and PNG sizes), the splash picture and the
// 16 x 16 toolbar images. The letters of the icon are turned into outlines, so the SVG looks the
// same on every machine whatever fonts it has.

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

namespace {

const QColor IconTop(0x3d, 0x7e, 0xc6);
const QColor IconBottom(0x1c, 0x4a, 0x84);
const QColor IconAccent(0xff, 0xc8, 0x3d);

QString g_outDir;
QString g_sans;

QFont sans(int pixels, bool bold) {
    QFont f(g_sans);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

bool loadFont(const QString& file, QString* family) {
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        return false;
    *family = QFontDatabase::applicationFontFamilies(id).value(0);
    return !family->isEmpty();
}

// The icon in a 48 x 48 design square: a rounded square, a Latin A and a Cyrillic я, and a bar
// under them that stands for the line being converted.
QPainterPath iconLetters(bool latin) {
    const QFont f = sans(26, true);
    QPainterPath p;
    if (latin)
        p.addText(QPointF(5.5, 31.0), f, QStringLiteral("A"));
    else
        p.addText(QPointF(24.5, 31.0), f, QStringLiteral("я"));
    return p;
}

QPainterPath iconSquare() {
    QPainterPath p;
    p.addRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    return p;
}

QRectF iconBar() {
    return QRectF(9, 36, 30, 4);
}

void paintIcon(QPainter& p, qreal size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    QLinearGradient g(0, 2, 0, 46);
    g.setColorAt(0, IconTop);
    g.setColorAt(1, IconBottom);
    p.fillPath(iconSquare(), g);
    p.fillPath(iconLetters(true), Qt::white);
    p.fillPath(iconLetters(false), IconAccent);
    QPainterPath bar;
    bar.addRoundedRect(iconBar(), 2, 2);
    p.fillPath(bar, QColor(255, 255, 255, 200));
    p.restore();
}

QString svgPath(const QPainterPath& path) {
    QString d;
    QTextStream s(&d);
    s.setRealNumberPrecision(2);
    s.setRealNumberNotation(QTextStream::FixedNotation);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            s << 'M' << e.x << ' ' << e.y;
            break;
        case QPainterPath::LineToElement:
            s << 'L' << e.x << ' ' << e.y;
            break;
        case QPainterPath::CurveToElement:
            s << 'C' << e.x << ' ' << e.y;
            break;
        case QPainterPath::CurveToDataElement:
            s << ' ' << e.x << ' ' << e.y;
            break;
        }
    }
    s << 'Z';
    s.flush();
    return d;
}

bool writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(g_outDir + u'/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    return true;
}

bool writeIconSvg() {
    const QRectF bar = iconBar();
    QString svg;
    QTextStream s(&svg);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
      << "  <title>Tavrolin</title>\n"
      << "  <defs>\n"
      << "    <linearGradient id=\"bg\" x1=\"0\" y1=\"2\" x2=\"0\" y2=\"46\" "
         "gradientUnits=\"userSpaceOnUse\">\n"
      << "      <stop offset=\"0\" stop-color=\"" << IconTop.name() << "\"/>\n"
      << "      <stop offset=\"1\" stop-color=\"" << IconBottom.name() << "\"/>\n"
      << "    </linearGradient>\n"
      << "  </defs>\n"
      << "  <rect x=\"2\" y=\"2\" width=\"44\" height=\"44\" rx=\"9\" ry=\"9\" fill=\"url(#bg)\"/>\n"
      << "  <path fill=\"#ffffff\" d=\"" << svgPath(iconLetters(true)) << "\"/>\n"
      << "  <path fill=\"" << IconAccent.name() << "\" d=\"" << svgPath(iconLetters(false)) << "\"/>\n"
      << "  <rect x=\"" << bar.x() << "\" y=\"" << bar.y() << "\" width=\"" << bar.width() << "\" height=\""
      << bar.height() << "\" rx=\"2\" ry=\"2\" fill=\"#ffffff\" fill-opacity=\"0.78\"/>\n"
      << "</svg>\n";
    s.flush();
    return writeFile(QStringLiteral("icons/tavrolin.svg"), svg.toUtf8());
}

bool savePng(const QImage& image, const QString& name) {
    const QString path = g_outDir + u'/' + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeIconPngs() {
    for (const int size : {16, 32, 48, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintIcon(p, size);
        p.end();
        if (!savePng(image, QStringLiteral("icons/tavrolin-%1.png").arg(size)))
            return false;
    }
    return true;
}

// 330 x 100, 24-bit. The band from y = 64 down is left plain: the start-up window writes its status
// line there in the highlight-text colour.
bool writeSplash() {
    QImage image(330, 100, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 330, 100);
    g.setColorAt(0, QColor(0x24, 0x5a, 0x9c));
    g.setColorAt(1, QColor(0x12, 0x33, 0x5e));
    p.fillRect(image.rect(), g);

    p.save();
    p.translate(10, 8);
    paintIcon(p, 50);
    p.restore();

    p.setFont(sans(34, true));
    p.setPen(Qt::white);
    p.drawText(QPointF(70, 40), QStringLiteral("Tavrolin"));

    p.setFont(sans(12, false));
    p.setPen(QColor(0xcf, 0xdf, 0xf2));
    p.drawText(QPointF(72, 56), QStringLiteral("Latin ⇄ Кириллица"));

    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(QPointF(8, 62.5), QPointF(322, 62.5));
    p.end();
    return savePng(image, QStringLiteral("splash.png"));
}

// Toolbar images: 16 x 16, drawn on a pixel grid (half-pixel lines stay sharp).
QImage blank16() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

const QColor Outline(0x4a, 0x4a, 0x4a);

void drawPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(9.5, 1.5);
    fold.lineTo(9.5, 4.5);
    fold.lineTo(12.5, 4.5);
    p.setBrush(QColor(0xdd, 0xdd, 0xdd));
    p.drawPath(fold);
}

QImage drawNew() {
    QImage image = blank16();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawPage(p);
    p.setPen(QPen(QColor(0x9a, 0xb4, 0xd4), 1));
    for (const qreal y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    return image;
}

QImage drawOpen() {
    QImage image = blank16();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x65, 0x10), 1));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(6.5, 4.5);
    back.lineTo(12.5, 4.5);
    back.lineTo(12.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setBrush(QColor(0xe0, 0xb0, 0x40));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(3.5, 7.5);
    front.lineTo(15.0, 7.5);
    front.lineTo(12.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    p.setBrush(QColor(0xf8, 0xd2, 0x6a));
    p.drawPath(front);
    return image;
}

QImage drawSaveAs() {
    QImage image = blank16();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disk;
    disk.moveTo(1.5, 1.5);
    disk.lineTo(11.5, 1.5);
    disk.lineTo(13.5, 3.5);
    disk.lineTo(13.5, 13.5);
    disk.lineTo(1.5, 13.5);
    disk.closeSubpath();
    p.setPen(QPen(QColor(0x1c, 0x3c, 0x6e), 1));
    p.setBrush(QColor(0x3d, 0x6f, 0xb5));
    p.drawPath(disk);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 6, 4));
    p.setBrush(QColor(0x3d, 0x6f, 0xb5));
    p.drawRect(QRectF(7.5, 2.5, 1.5, 3));
    p.setBrush(QColor(0xe8, 0xee, 0xf6));
    p.drawRect(QRectF(3, 8, 9, 5));
    // The pencil says "as": a new name.
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x10), 1));
    p.setBrush(QColor(0xf0, 0xa0, 0x30));
    QPainterPath pencil;
    pencil.moveTo(8.5, 15.0);
    pencil.lineTo(9.0, 12.5);
    pencil.lineTo(14.0, 7.5);
    pencil.lineTo(15.5, 9.0);
    pencil.lineTo(10.5, 14.0);
    pencil.closeSubpath();
    p.drawPath(pencil);
    return image;
}

// Dark shapes of the toolbar images get a light halo, so that they read on a dark toolbar as well
// as on a light one (where the halo is lost in the background).
const QColor Halo(255, 255, 255, 210);
constexpr qreal HaloWidth = 2.0;

void fillWithHalo(QPainter& p, const QPainterPath& path, const QColor& color) {
    p.strokePath(path, QPen(Halo, HaloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, color);
}

void strokeWithHalo(QPainter& p, const QPainterPath& path, const QPen& pen) {
    QPen halo = pen;
    halo.setColor(Halo);
    halo.setWidthF(pen.widthF() + HaloWidth);
    p.strokePath(path, halo);
    p.strokePath(path, pen);
}

QImage drawTranslate() {
    QImage image = blank16();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = sans(10, true);
    QPainterPath a;
    a.addText(QPointF(0.0, 8.5), f, QStringLiteral("A"));
    fillWithHalo(p, a, QColor(0x33, 0x33, 0x33));
    QPainterPath ya;
    ya.addText(QPointF(8.5, 15.5), f, QStringLiteral("Я"));
    fillWithHalo(p, ya, IconBottom);
    // A bent arrow from the Latin letter down to the Cyrillic one.
    QPainterPath arc;
    arc.moveTo(8.0, 3.5);
    arc.cubicTo(12.0, 3.5, 13.5, 4.5, 13.5, 6.5);
    strokeWithHalo(p, arc, QPen(QColor(0x2e, 0x9a, 0x3c), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath head;
    head.addPolygon(QPolygonF{QPointF(11.0, 6.0), QPointF(16.0, 6.0), QPointF(13.5, 9.0)});
    head.closeSubpath();
    fillWithHalo(p, head, QColor(0x2e, 0x9a, 0x3c));
    return image;
}

QImage drawTable() {
    QImage image = blank16();
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRect(1, 2, 14, 12));
    p.setBrush(QColor(0x9a, 0xb4, 0xd4));
    p.drawRect(QRect(1, 2, 14, 4));
    p.setPen(QPen(QColor(0x3d, 0x5a, 0x80), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(1, 2, 13, 11));
    p.drawLine(1, 5, 14, 5);
    p.drawLine(1, 9, 14, 9);
    p.drawLine(5, 2, 5, 13);
    p.drawLine(10, 2, 10, 13);
    return image;
}

QImage drawSpaces() {
    QImage image = blank16();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = sans(11, true);
    QPainterPath a;
    a.addText(QPointF(0.0, 10.0), f, QStringLiteral("a"));
    fillWithHalo(p, a, QColor(0x33, 0x33, 0x33));
    // The open-box sign for a space, after the letter.
    QPainterPath box;
    box.moveTo(7.75, 9.0);
    box.lineTo(7.75, 12.25);
    box.lineTo(14.75, 12.25);
    box.lineTo(14.75, 9.0);
    strokeWithHalo(p, box, QPen(IconBottom, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    return image;
}

void drawArrow(QPainter& p, qreal x, bool up, const QColor& c) {
    const qreal tail = up ? 14.5 : 1.5;
    const qreal neck = up ? 6.0 : 10.0;
    QPainterPath shaft;
    shaft.moveTo(x, tail);
    shaft.lineTo(x, neck);
    strokeWithHalo(p, shaft, QPen(c, 2, Qt::SolidLine, Qt::FlatCap));
    QPolygonF head;
    if (up)
        head << QPointF(x - 3.5, 7.0) << QPointF(x + 3.5, 7.0) << QPointF(x, 1.5);
    else
        head << QPointF(x - 3.5, 9.0) << QPointF(x + 3.5, 9.0) << QPointF(x, 14.5);
    QPainterPath headPath;
    headPath.addPolygon(head);
    headPath.closeSubpath();
    fillWithHalo(p, headPath, c);
}

QImage drawSwap() {
    QImage image = blank16();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawArrow(p, 4.5, true, QColor(0x2e, 0x9a, 0x3c));
    drawArrow(p, 11.5, false, IconBottom);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-images RESOURCES_DIR\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    const QString fonts = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    QString bold;
    if (!loadFont(fonts + QStringLiteral("DejaVuSans-Bold.ttf"), &bold) ||
        !loadFont(fonts + QStringLiteral("DejaVuSans.ttf"), &g_sans) || bold != g_sans) {
        std::fprintf(stderr, "the DejaVu fonts are missing (fonts-dejavu-core)\n");
        return 1;
    }
    for (const char* dir : {"icons", "toolbar", "windows"})
        QDir(g_outDir).mkpath(QString::fromLatin1(dir));

    const bool ok = writeIconSvg() && writeIconPngs() && writeSplash() &&
                    savePng(drawNew(), QStringLiteral("toolbar/new.png")) &&
                    savePng(drawOpen(), QStringLiteral("toolbar/open.png")) &&
                    savePng(drawSaveAs(), QStringLiteral("toolbar/saveas.png")) &&
                    savePng(drawTranslate(), QStringLiteral("toolbar/translate.png")) &&
                    savePng(drawTable(), QStringLiteral("toolbar/table.png")) &&
                    savePng(drawSpaces(), QStringLiteral("toolbar/spaces.png")) &&
                    savePng(drawSwap(), QStringLiteral("toolbar/swap.png"));
    return ok ? 0 : 1;
}
