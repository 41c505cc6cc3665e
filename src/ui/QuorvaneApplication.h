#pragma once

#include <QApplication>
#include <QTranslator>

namespace quorvane {

// The application object: its names, version and icon, and Qt's own texts in the window's
// language, Simplified Chinese, whatever the user's locale.
class QuorvaneApplication : public QApplication {
    Q_OBJECT

public:
    QuorvaneApplication(int &argc, char **argv);

private:
    QTranslator mQtTexts;
};

}  // namespace quorvane
