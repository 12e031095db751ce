/*
 * Reads each button picture only when an icon first needs it, turns its mask colour transparent,
 * and caches one smooth scaling per requested size. BitmapIcon wraps up to three shared
 * BitmapPicture objects (normal, disabled, active) in a BitmapIconEngine, so copies of the icon
 * share one read image and one scaling cache. When Qt asks for a pixmap, the engine picks the
 * picture for the icon mode and caps the size at the icon's pixel size times the screen ratio. It
 * scales the picture through that picture's cache and lets the style derive the selected look, and
 * the disabled look when no disabled picture was given.
 */
#include "ui/bitmap_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <array>
#include <cmath>

#include "support/debug_log.h"
#include "ui/picture_file.h"

namespace folia::ui {

bool BitmapPicture::Readable() const {
    return QImageReader(path_).canRead();
}

const QImage& BitmapPicture::Source() {
    if (read_) return source_;
    // read_ is set before any failure, so a refused or unreadable file is tried only once; later
    // calls return the null source_, and Scaled then gives a null pixmap.
    read_ = true;
    if (!PictureMayBeRead(path_.toStdString())) return source_;
    QImage image(path_);
    if (image.isNull()) {
        DebugLog("Cannot read the button picture " + path_.toStdString());
        return source_;
    }
    // ARGB32 gives each pixel one 32-bit QRgb with an alpha channel, so each scan line can be
    // compared word by word with the mask and the matches can be cleared.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // rgb() has full alpha, so only opaque pixels of exactly the mask colour match; they become 0,
    // which is fully transparent black.
    const QRgb mask = mask_.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == mask) line[x] = 0;
        }
    }
    // Scaled with premultiplied colours, transparent edges blend into any bar colour.
    source_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return source_;
}

QPixmap BitmapPicture::Scaled(const QSize& size) {
    const QImage& source = Source();
    if (source.isNull() || size.isEmpty()) return QPixmap();
    // The cache key is the requested size, not the size of the result; operator[] inserts an empty
    // pixmap on first use, which isNull then fills. Example: a 32x24 picture asked for at 16x16 is
    // scaled to 16x12 and stored under (16,16).
    auto& pixmap = scaled_[{size.width(), size.height()}];
    if (pixmap.isNull()) {
        pixmap =
            QPixmap::fromImage(source.size() == size ? source
                                                     : source.scaled(size, Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation));
    }
    return pixmap;
}

namespace {

class BitmapIconEngine : public QIconEngine {
  public:
    BitmapIconEngine(int pixels, std::array<BitmapPicturePtr, 3> pictures)
        : pixels_(pixels), pictures_(std::move(pictures)) {}

    // The copy holds the same shared pointers, so a cloned icon reuses the same pictures and their
    // caches.
    QIconEngine* clone() const override { return new BitmapIconEngine(*this); }
    QString key() const override { return QStringLiteral("folia-bitmap"); }
    // The icon is null only when no normal picture was given; the other two slots may be empty.
    bool isNull() override { return !pictures_[0]; }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Never reports more than pixels_ square, so a request for a larger icon gets the
        // picture's own size.
        return size.boundedTo(QSize(pixels_, pixels_));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        if (!pictures_[0]) return {};
        return {QSize(pixels_, pixels_)};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels: the picture is made for a screen of that pixel ratio.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // The cap grows with the pixel ratio but never drops below pixels_: with pixels_ 24 and
        // scale 2.0 the cap is 48, and with scale 0.5 it stays 24.
        const int limit = static_cast<int>(std::lround(pixels_ * std::max<qreal>(scale, 1.0)));
        BitmapPicture* picture = For(mode);
        if (!picture) return QPixmap();
        QPixmap pixmap = picture->Scaled(size.boundedTo(QSize(limit, limit)));
        if (pixmap.isNull()) return pixmap;
        // Selected always uses the normal picture and is restyled; Disabled is restyled only when
        // no disabled picture exists, so the style greys the normal one.
        const bool derived = mode == QIcon::Selected || (mode == QIcon::Disabled && !pictures_[1]);
        if (derived) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // A painter with no device counts as ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        // rect is in logical pixels, and multiplying by ratio asks for device pixels: a 16x16 rect
        // at ratio 2 asks for 32x32.
        QPixmap pixmap = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        if (pixmap.isNull()) return;
        // With the ratio set, the logical size is the pixel size divided by ratio, so that 32x32
        // pixmap draws as 16x16, centred in rect.
        pixmap.setDevicePixelRatio(ratio);
        const QSize shown = pixmap.deviceIndependentSize().toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown, rect),
                            pixmap);
    }

  private:
    // Disabled and Active fall back to the normal picture when theirs is missing; Normal and
    // Selected always use it.
    BitmapPicture* For(QIcon::Mode mode) const {
        switch (mode) {
            case QIcon::Disabled:
                if (pictures_[1]) return pictures_[1].get();
                break;
            case QIcon::Active:
                if (pictures_[2]) return pictures_[2].get();
                break;
            default:
                break;
        }
        return pictures_[0].get();
    }

    int pixels_;
    std::array<BitmapPicturePtr, 3> pictures_;
};

}  // namespace

QIcon BitmapIcon(int pixels, BitmapPicturePtr normal, BitmapPicturePtr disabled,
                 BitmapPicturePtr active) {
    // Without a normal picture there is no fallback for any mode, so a null icon is returned
    // instead of an engine.
    if (!normal) return QIcon();
    return QIcon(
        new BitmapIconEngine(pixels, {std::move(normal), std::move(disabled), std::move(active)}));
}

}  // namespace folia::ui
