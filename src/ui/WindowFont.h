#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>
#include <algorithm>

#include "translation/TranslateDirection.h"

namespace quorvane {

namespace window_font {

// For a missing family Qt first sorts every font by fontconfig's fallbacks for it, which took a
// millisecond of every start, before it tries the next.
inline QStringList Installed(QStringList families) {
    families.removeIf([](const QString &family) { return !QFontDatabase::hasFamily(family); });
    return families;
}

// The faces of each language, best first: Windows' own user-interface faces there, elsewhere
// SimSun where it is installed, then the faces Debian carries.
#ifdef Q_OS_WIN
inline const QStringList kChinesePreferred{QStringLiteral("Microsoft YaHei UI"),
                                           QStringLiteral("Microsoft YaHei"),
                                           QStringLiteral("SimSun")};
inline const QStringList kJapanesePreferred{QStringLiteral("Yu Gothic UI"),
                                            QStringLiteral("Meiryo UI"), QStringLiteral("Meiryo"),
                                            QStringLiteral("MS UI Gothic")};
#else
inline const QStringList kChinesePreferred{QStringLiteral("SimSun"), QStringLiteral("宋体"),
                                           QStringLiteral("Noto Sans CJK SC"),
                                           QStringLiteral("WenQuanYi Micro Hei")};
inline const QStringList kJapanesePreferred{QStringLiteral("Noto Sans CJK JP"),
                                            QStringLiteral("IPAexGothic")};
#endif

// Each list is looked up once, when a text of its language is first shown. Where no Chinese face
// is installed, the platform's fallbacks for them serve.
inline const QStringList &ChineseFamilies() {
    static const QStringList families = [] {
        const QStringList installed = Installed(kChinesePreferred);
        return installed.isEmpty() ? kChinesePreferred : installed;
    }();
    return families;
}

// The Chinese faces follow for the characters that a Japanese face lacks.
inline const QStringList &JapaneseFamilies() {
    static const QStringList families = Installed(kJapanesePreferred) + ChineseFamilies();
    return families;
}

// The vowels that carry pinyin's tone marks: a face that draws them all draws any pinyin.
inline const QString kToneMarkedVowels = QStringLiteral("āáǎàēéěèīíǐìōóǒòūúǔùüǖǘǚǜ");

// Whether `family` is installed and draws ink for every character of `text`. Some faces map a
// character to a glyph that draws nothing (WenQuanYi Micro Hei's ǎ ǐ ǒ ǔ), so that Qt takes no
// other face for it; a family that is not installed would be judged by the face standing in.
inline bool InksAll(const QString &family, const QString &text) {
    if (!QFontDatabase::hasFamily(family)) {
        return false;
    }
    QFont font(family);
    font.setPixelSize(32);
    const QRawFont face = QRawFont::fromFont(font);
    const QList<quint32> glyphs = face.glyphIndexesForString(text);
    return std::all_of(glyphs.cbegin(), glyphs.cend(), [&face](quint32 glyph) {
        return glyph != 0 && !face.pathForGlyph(glyph).isEmpty();
    });
}

}  // namespace window_font

// `families` led by one that draws every tone-marked vowel: the first of them that does, else of
// the window's other faces, else of every installed face. Each list is looked at once.
inline QStringList WithToneMarks(const QStringList &families) {
    static QHash<QStringList, QStringList> chosen;
    if (const auto known = chosen.constFind(families); known != chosen.cend()) {
        return *known;
    }
    QStringList led = families;
    const QStringList candidates = families + window_font::JapaneseFamilies() +
                                   window_font::ChineseFamilies() +
                                   QFontDatabase::families(QFontDatabase::Latin);
    for (const QString &family : candidates) {
        if (window_font::InksAll(family, window_font::kToneMarkedVowels)) {
            led.removeAll(family);
            led.prepend(family);
            break;
        }
    }
    chosen.insert(families, led);
    return led;
}

// `font` drawing `language` in its own glyph forms, which differ for many Han characters: a
// Japanese face first for Japanese, a Simplified Chinese one for Chinese.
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
