#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace quorvane {

// The font of the window's boxes and status line: SimSun where it is installed, else a CJK font
// that Debian carries, at 12 pixels. The families that are not installed are left out: for a
// missing family Qt first sorts every font by fontconfig's fallbacks for it, which took a
// millisecond of every start, before it tries the next.
inline QFont WindowFont() {
    const QStringList preferred{QStringLiteral("SimSun"), QStringLiteral("宋体"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("WenQuanYi Micro Hei")};
    QStringList installed = preferred;
    installed.removeIf([](const QString &family) { return !QFontDatabase::hasFamily(family); });
    QFont font;
    font.setFamilies(installed.isEmpty() ? preferred : installed);
    font.setPixelSize(12);
    return font;
}

}  // namespace quorvane
