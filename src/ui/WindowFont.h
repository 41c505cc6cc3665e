#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include "translation/TranslateDirection.h"

namespace quorvane {

namespace window_font {

// For a missing family Qt first sorts every font by fontconfig's fallbacks for it, which took a
// millisecond of every start, before it tries the next.
inline QStringList Installed(QStringList families) {
    families.removeIf([](const QString &family) { return !QFontDatabase::hasFamily(family); });
    return families;
}

// Each list is looked up once, when a text of its language is first shown. Where no Chinese face
// is installed, fontconfig's fallbacks for them serve.
inline const QStringList &ChineseFamilies() {
    static const QStringList families = [] {
        const QStringList preferred{QStringLiteral("SimSun"), QStringLiteral("宋体"),
                                    QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("WenQuanYi Micro Hei")};
        const QStringList installed = Installed(preferred);
        return installed.isEmpty() ? preferred : installed;
    }();
    return families;
}

// The Chinese faces follow for the characters that a Japanese face lacks.
inline const QStringList &JapaneseFamilies() {
    static const QStringList families =
        Installed({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAexGothic")}) +
        ChineseFamilies();
    return families;
}

}  // namespace window_font

// `font` drawing `language` in its own glyph forms, which differ for many Han characters: a
// Japanese face first for Japanese; for Chinese, SimSun where it is installed, else a Simplified
// Chinese face that Debian carries.
inline QFont LanguageFont(TextLanguage language, QFont font) {
    font.setFamilies(language == TextLanguage::Japanese ? window_font::JapaneseFamilies()
                                                        : window_font::ChineseFamilies());
    return font;
}

// The font of the window's status line and controls, and of its boxes until they hold a language
// of their own: the Chinese faces at 12 pixels.
inline QFont WindowFont() {
    QFont font;
    font.setPixelSize(12);
    return LanguageFont(TextLanguage::Chinese, font);
}

}  // namespace quorvane
