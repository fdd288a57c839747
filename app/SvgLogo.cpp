#include "SvgLogo.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

// Whether a length attribute reads as zero ("0", "0px", "0.0", "0%").
bool isZeroLength(QStringView value)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const auto match = number.match(value.toString());
    return match.hasMatch() && match.captured(1).toDouble() == 0.0;
}

// Whether the root element gives itself a width or a height of 0. Qt's
// renderer then falls back to the drawing's bounds; the document itself has
// no area to draw.
bool rootHasZeroSize(const QByteArray &svg)
{
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            const auto attrs = xml.attributes();
            return (attrs.hasAttribute(QStringLiteral("width")) && isZeroLength(attrs.value(QStringLiteral("width"))))
                || (attrs.hasAttribute(QStringLiteral("height")) && isZeroLength(attrs.value(QStringLiteral("height"))));
        }
    }
    return false;
}

} // namespace

QImage RenderSvgStretched(const QString &svgText, QSize size)
{
    if (svgText.trimmed().isEmpty())
        throw SvgException(QStringLiteral("logo SVG vide"));
    const QByteArray data = svgText.toUtf8();
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        throw SvgException(QStringLiteral("logo SVG illisible"));
    if (rootHasZeroSize(data) || renderer.defaultSize().isEmpty() || size.isEmpty())
        return {};

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}
