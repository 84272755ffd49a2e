// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/ThemeIcon.h"

#include "theme/TextColours.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStandardPaths>
#include <QStringList>

// Outside any namespace, as the resource's initialiser is.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace korvex {

namespace {

// Some platforms (offscreen among them) search only the resources, and some name no theme;
// themes such as Adwaita lack many of the standard names, which breeze has.
void PrepareIconTheme()
{
    InitIconResources();
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    const QString breeze = QStringLiteral("breeze");
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QStringLiteral("hicolor"))
        QIcon::setThemeName(breeze);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
        QIcon::setFallbackThemeName(breeze);
}

// The mean colour of a picture's drawn pixels, each by its opacity.
QColor InkOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double red = 0;
    double green = 0;
    double blue = 0;
    double weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            red += qRed(line[x]) * alpha;
            green += qGreen(line[x]) * alpha;
            blue += qBlue(line[x]) * alpha;
            weight += alpha;
        }
    }
    if (weight == 0)
        return {};
    return {int(red / weight), int(green / weight), int(blue / weight)};
}

// The picture with the lightness of each pixel turned over, hue and opacity kept: the dark
// drawing of a light theme becomes a light one, its details staying apart.
QPixmap LightnessTurned(const QPixmap& picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]).toHsl();
            line[x] =
                QColor::fromHslF(c.hslHueF(), c.hslSaturationF(), 1.0f - c.lightnessF(), c.alphaF())
                    .rgba();
        }
    }
    QPixmap turned = QPixmap::fromImage(image);
    turned.setDevicePixelRatio(picture.devicePixelRatio());
    return turned;
}

// Pictures that follow the application's palette, looked at whenever one is drawn: drawings
// meant to take the text colour (the program's own, the theme's symbolic ones) are painted
// in the button text colour; the theme's others are shown as they are, or where they would
// not stand out from the button (the dark drawings of a light theme on a dark palette) with
// their lightness turned over, and in the button text colour when even that does not do.
class InkIconEngine : public QIconEngine {
public:
    InkIconEngine(QIcon source, bool textColoured)
        : m_source(std::move(source)), m_textColoured(textColoured)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap picture = m_source.pixmap(size, mode, state);
        const QPalette palette = QGuiApplication::palette();
        if (picture.isNull())
            return picture;
        if (!m_textColoured) {
            const QColor button = palette.color(QPalette::Active, QPalette::Button);
            const auto standsOut = [&button](const QPixmap& p) {
                const QColor ink = InkOf(p.toImage());
                return !ink.isValid() || ContrastRatio(ink, button) >= PictureContrast;
            };
            if (standsOut(picture))
                return picture;
            const QPixmap turned = LightnessTurned(picture);
            if (standsOut(turned))
                return turned;
        }
        QPixmap inked = picture.copy();
        const QColor colour =
            mode == QIcon::Disabled   ? palette.color(QPalette::Disabled, QPalette::ButtonText)
            : mode == QIcon::Selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                      : palette.color(QPalette::Active, QPalette::ButtonText);
        QPainter painter(&inked);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(inked.rect(), colour);
        return inked;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.availableSizes(mode, state);
    }

    QString iconName() override { return m_source.name(); }
    bool isNull() override { return m_source.isNull(); }
    QIconEngine* clone() const override { return new InkIconEngine(*this); }

private:
    QIcon m_source;
    bool m_textColoured;
};

QIcon Inked(QIcon source, bool textColoured)
{
    return QIcon(new InkIconEngine(std::move(source), textColoured));
}

} // namespace

QIcon ThemeIcon(const QString& name)
{
    static const bool prepared = (PrepareIconTheme(), true);
    Q_UNUSED(prepared);
    if (QIcon::hasThemeIcon(name))
        return Inked(QIcon::fromTheme(name), false);
    const QString symbolic = name + QStringLiteral("-symbolic");
    if (QIcon::hasThemeIcon(symbolic))
        return Inked(QIcon::fromTheme(symbolic), true);
    const QString own = QStringLiteral(":/korvex/icons/") + name + QStringLiteral(".svg");
    return QFile::exists(own) ? Inked(QIcon(own), true) : QIcon();
}

} // namespace korvex
