#include "ui/SkinPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace quorvane {

namespace {

const QString kSkinFolder = QStringLiteral(":/skin/");

// Read in the format that its name gives: a format built into Qt, such as BMP or PNG, would
// otherwise first be offered to every image plug-in, each loaded for the question.
QImage ReadSkinFile(const QString &fileName) {
    QImageReader reader(kSkinFolder + fileName, QFileInfo(fileName).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The 2x drawing, or a null image where the screen does not want one.
QImage LoadTwiceTheSize(const QString &fileName, qreal devicePixelRatio) {
    if (devicePixelRatio < 2) {
        return {};
    }
    QImage picture =
        ReadSkinFile(QFileInfo(fileName).completeBaseName() + QStringLiteral("@2x.png"));
    picture.setDevicePixelRatio(2);
    return picture;
}

QImage LoadSkinPicture(const QString &fileName, qreal devicePixelRatio) {
    QImage twice = LoadTwiceTheSize(fileName, devicePixelRatio);
    return twice.isNull() ? ReadSkinFile(fileName) : twice;
}

// The background and its shape come from one decoding of the 1x picture.
SkinImages LoadSkin(qreal devicePixelRatio) {
    const QString background = QStringLiteral("background.bmp");
    QImage plain = ReadSkinFile(background);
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
