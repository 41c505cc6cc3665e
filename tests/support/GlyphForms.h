#pragma once

#include <QFontDatabase>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <algorithm>

// Which glyph forms a widget draws its text in: its pixels against those of each face alone.
namespace glyph_forms {

// Faces that Debian carries, and Windows' own, by the region whose Han forms they draw.
inline const QStringList kJapaneseFaces{QStringLiteral("Noto Sans CJK JP"),
                                        QStringLiteral("IPAexGothic"),
                                        QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo")};
inline const QStringList kChineseFaces{QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                                       QStringLiteral("WenQuanYi Micro Hei"),
                                       QStringLiteral("Microsoft YaHei UI")};

// Whether the faces the window draws each language in are missing: Windows' own, on Windows, which
// Wine has not. The window then draws in Qt's fallbacks, whose glyph forms tell nothing.
inline bool WindowsFacesMissing() {
#ifdef Q_OS_WIN
    const auto any = [](const QStringList &faces) {
        return std::any_of(faces.begin(), faces.end(), &QFontDatabase::hasFamily);
    };
    return !any({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo")}) ||
           !any({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("SimSun")});
#else
    return false;
#endif
}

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
