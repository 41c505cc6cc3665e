/*
 * Keeps a hidden widget of picture holders for four picture buttons, each holder carrying one
 * look's picture from the skin by its name. Mouse move, press and release on a button copy the
 * matching holder's picture onto it. Any hover sets a flag, so ResetAll puts every button back to
 * normal once after a hover and does nothing otherwise. The minimise and close buttons have no
 * normal holder, so their normal look clears the picture. Close takes no release handler and keeps
 * its pressed look after release.
 */
#include "ui/PictureButtonLooks.h"

#include <QWidget>

#include "ui/ImageControl.h"

namespace quorvane {

PictureButtonLooks::PictureButtonLooks(QWidget &window, ImageControl *imgJa2Ch,
                                       ImageControl *imgCh2Ja, ImageControl *imgMin,
                                       ImageControl *imgClose, const QHash<QString, QImage> &looks)
    : QObject(&window), Picture3(new QWidget(&window)) {
    Picture3->setObjectName(QStringLiteral("Picture3"));
    // Parent of the holders; hidden, so the holders are never drawn and only lend their pixmaps.
    Picture3->setGeometry(496, 344, 201, 145);
    Picture3->hide();
    mJa2Ch = {imgJa2Ch, Holder(QStringLiteral("imgJa2Ch1"), {8, 8}, looks),
              Holder(QStringLiteral("imgJa2Ch2"), {8, 32}, looks),
              Holder(QStringLiteral("imgJa2Ch3"), {8, 56}, looks)};
    mCh2Ja = {imgCh2Ja, Holder(QStringLiteral("imgCh2Ja1"), {104, 8}, looks),
              Holder(QStringLiteral("imgCh2Ja2"), {104, 32}, looks),
              Holder(QStringLiteral("imgCh2Ja3"), {104, 56}, looks)};
    mMin = {imgMin, nullptr, Holder(QStringLiteral("imgMin2"), {8, 88}, looks),
            Holder(QStringLiteral("imgMin3"), {8, 112}, looks)};
    mClose = {imgClose, nullptr, Holder(QStringLiteral("imgClose2"), {48, 88}, looks),
              Holder(QStringLiteral("imgClose3"), {48, 112}, looks)};
    ShowLook(mJa2Ch, Look::Normal);
    ShowLook(mCh2Ja, Look::Normal);
    Connect(mJa2Ch, true);
    Connect(mCh2Ja, true);
    Connect(mMin, true);
    Connect(mClose, false);
}

ImageControl *PictureButtonLooks::Holder(const QString &name, QPoint place,
                                         const QHash<QString, QImage> &looks) {
    // The rectangle has an empty size and only gives the holder's place in the hidden widget.
    auto *holder = new ImageControl(name, QRect(place, QSize()), Picture3);
    // A name missing from `looks` gives QHash's default QImage, so that holder carries a null
    // pixmap.
    holder->setPicture(QPixmap::fromImage(looks.value(name)));
    return holder;
}

void PictureButtonLooks::Connect(const PictureButton &picture, bool hasReleaseHandler) {
    // The struct of pointers is copied into each lambda. Hovering over imgJa2Ch puts imgJa2Ch2's
    // pixmap on it and sets the flag that ResetAll reads.
    connect(picture.button, &ImageControl::mouseMoved, this, [this, picture] {
        ShowLook(picture, Look::Hover);
        mHovering = true;
    });
    connect(picture.button, &ImageControl::mousePressed, this,
            [picture] { ShowLook(picture, Look::Pressed); });
    if (hasReleaseHandler) {
        connect(picture.button, &ImageControl::mouseReleased, this,
                [picture] { ShowLook(picture, Look::Normal); });
    }
}

void PictureButtonLooks::ShowLook(const PictureButton &picture, Look look) {
    const ImageControl *holder = look == Look::Hover     ? picture.hover
                                 : look == Look::Pressed ? picture.pressed
                                                         : picture.normal;
    if (holder) {
        picture.button->setPicture(holder->pixmap());
    } else {
        // Only minimise and close reach this, for their normal look, since only their `normal` is
        // null.
        picture.button->clearPicture();
    }
}

void PictureButtonLooks::ResetAll() {
    // Without a hover since the last reset, the buttons already show their normal looks.
    if (!mHovering) {
        return;
    }
    ShowLook(mJa2Ch, Look::Normal);
    ShowLook(mCh2Ja, Look::Normal);
    ShowLook(mMin, Look::Normal);
    ShowLook(mClose, Look::Normal);
    mHovering = false;
}

}  // namespace quorvane
