#pragma once
// Toolbar and menu pictures made when first drawn. A publication's bar holds a hundred or more
// bitmaps in three states; reading, masking and scaling them all before the window shows would
// cost the start more than the rest of the bars together. Each picture is read once (its mask
// colour made transparent) when some icon first needs it, and scaled smoothly, with its
// transparency, to each size and pixel ratio asked for.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <map>
#include <memory>
#include <utility>

namespace folia::ui {

class BitmapPicture {
  public:
    BitmapPicture(QString path, QColor mask) : path_(std::move(path)), mask_(mask) {}

    // False when the file holds no picture this reader can read (told without reading it all).
    bool Readable() const;
    // The picture fitted into size device pixels (aspect kept); null when it cannot be read.
    QPixmap Scaled(const QSize& size);

  private:
    const QImage& Source();

    QString path_;
    QColor mask_;
    bool read_ = false;
    QImage source_;
    std::map<std::pair<int, int>, QPixmap> scaled_;
};

using BitmapPicturePtr = std::shared_ptr<BitmapPicture>;

// An icon of pixels-square pictures: one per mode given; a mode without one shows the normal
// picture (disabled and selected ones as the style derives them).
QIcon BitmapIcon(int pixels, BitmapPicturePtr normal, BitmapPicturePtr disabled = nullptr,
                 BitmapPicturePtr active = nullptr);

}  // namespace folia::ui
