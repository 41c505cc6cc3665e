#pragma once

#include <QFontDatabase>
#include <QImage>
#include <QStringList>
#include <QWidget>

// Which glyph forms a widget draws its text in: its pixels against those of each face alone.
namespace glyph_forms {

// Faces that Debian carries, and Windows' SimSun, by the region whose Han forms they draw.
inline const QStringList kJapaneseFaces{QStringLiteral("Noto Sans CJK JP"),
                                        QStringLiteral("IPAexGothic")};
inline const QStringList kChineseFaces{QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                                       QStringLiteral("WenQuanYi Micro Hei")};

// Those of `faces` that are installed and, as the widget's one family at its size, draw the
// widget exactly as it is drawn now. Nothing runs the event loop between the pictures, so a
// blinking caret stays as it was.
inline QStringList FacesDrawingAlike(QWidget *widget, const QStringList &faces) {
    const QFont own = widget->font();
    const QImage drawn = widget->grab().toImage();
    QStringList alike;
    for (const QString &face : faces) {
        if (!QFontDatabase::hasFamily(face)) {
            continue;
        }
        QFont alone = own;
        alone.setFamilies({face});
        widget->setFont(alone);
        if (widget->grab().toImage() == drawn) {
            alike.append(face);
        }
    }
    widget->setFont(own);
    return alike;
}

// Empty when the widget draws in one of `faces` and in none of `otherFaces`, else what it does.
inline QString DrawnOnlyLike(QWidget *widget, const QStringList &faces,
                             const QStringList &otherFaces) {
    const QStringList like = FacesDrawingAlike(widget, faces);
    const QStringList otherLike = FacesDrawingAlike(widget, otherFaces);
    if (!like.isEmpty() && otherLike.isEmpty()) {
        return {};
    }
    return QStringLiteral("drawn like [%1], also like [%2]")
        .arg(like.join(u", "), otherLike.join(u", "));
}

}  // namespace glyph_forms
