#include "ui/QuorvaneApplication.h"

#include <QIcon>
#include <QLibraryInfo>

#include "common/BuildInfo.h"
#include "common/DataPlaces.h"

namespace quorvane {

QuorvaneApplication::QuorvaneApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorvane"));
    setApplicationDisplayName(QStringLiteral("Quorvane"));
    setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    setWindowIcon(QIcon(QStringLiteral(":/skin/icon.ico")));
    // The buttons of message boxes and dialogs (确定, 取消); without Qt's translations installed
    // they stay in English.
    if (mQtTexts.load(QStringLiteral("qtbase_zh_CN"),
                      OtherProjectData(QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                       QStringLiteral("qt/translations")))) {
        installTranslator(&mQtTexts);
    }
}

}  // namespace quorvane
