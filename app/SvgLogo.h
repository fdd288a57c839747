#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <stdexcept>

// The SVG text could not be loaded as a document (empty, not SVG, broken).
class SvgException : public std::runtime_error {
public:
    explicit SvgException(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Renders the SVG text into an image of exactly `size`, the document stretched
// to it in each direction by its own factor, transparent where the document
// draws nothing. Throws SvgException when the text does not load; answers a
// null image when the document's own width or height is 0.
QImage RenderSvgStretched(const QString &svgText, QSize size);
