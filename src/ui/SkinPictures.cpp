#include "ui/SkinPictures.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

namespace {

const QString kSkinFolder = QStringLiteral(":/skin/");

// The 2x drawing, or a null image where the screen does not want one.
QImage LoadTwiceTheSize(const QString &fileName, qreal devicePixelRatio) {
    if (devicePixelRatio < 2) {
        return {};
    }
    QImage picture(kSkinFolder + QFileInfo(fileName).completeBaseName() +
                   QStringLiteral("@2x.png"));
    picture.setDevicePixelRatio(2);
    return picture;
}

QImage LoadSkinPicture(const QString &fileName, qreal devicePixelRatio) {
    QImage twice = LoadTwiceTheSize(fileName, devicePixelRatio);
    return twice.isNull() ? QImage(kSkinFolder + fileName) : twice;
}

// The background and its shape come from one decoding of the 1x picture.
SkinImages LoadSkin(qreal devicePixelRatio) {
    const QString background = QStringLiteral("background.bmp");
    QImage plain(kSkinFolder + background);
    SkinImages skin;
    skin.shape = plain.createMaskFromColor(kColourKey, Qt::MaskInColor);
    QImage twice = LoadTwiceTheSize(background, devicePixelRatio);
    skin.background = twice.isNull() ? std::move(plain) : std::move(twice);
    const QStringList looks = QDir(kSkinFolder).entryList({QStringLiteral("img*.jpg")});
    for (const QString &fileName : looks) {
        skin.looks.insert(QFileInfo(fileName).completeBaseName(),
                          LoadSkinPicture(fileName, devicePixelRatio));
    }
    return skin;
}

}  // namespace

std::future<SkinImages> DecodeSkin(qreal devicePixelRatio) {
    return std::async(std::launch::async, LoadSkin, devicePixelRatio);
}

}  // namespace quorvane
