// A box with readings over a long Japanese text (2,000 paragraphs, each word with a reading): the
// median time of a typed key, its readings' cells widened again and the box drawn (goal: under
// 16 ms, a frame), and the time of showing the readings, of turning them off and on, and of a
// zoom step, each with the box drawn.
// usage: QT_QPA_PLATFORM=offscreen bench_ruby_box
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "ui/RubyTextBox.h"
#include "ui/WindowFont.h"

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

constexpr int kParagraphs = 2000;
constexpr int kKeys = 50;

const QString kParagraph = u"直骨角写。一日中雨が降った。明後日、三匹の猫。\n"_s;
const ReadingSegments kReadings{{u"直"_s, u"ちょく"_s},
                                {u"骨"_s, u"こつ"_s},
                                {u"角"_s, u"かく"_s},
                                {u"写"_s, u"しゃ"_s},
                                {u"。"_s, {}},
                                {u"一日中"_s, u"いちにちじゅう"_s},
                                {u"雨"_s, u"あめ"_s},
                                {u"が"_s, {}},
                                {u"降"_s, u"ふ"_s},
                                {u"った。"_s, {}},
                                {u"明後日"_s, u"あさって"_s},
                                {u"、"_s, {}},
                                {u"三匹"_s, u"さんびき"_s},
                                {u"の"_s, {}},
                                {u"猫"_s, u"ねこ"_s},
                                {u"。\n"_s, {}}};

double TimedMs(const std::function<void()> &action, RubyTextBox &box) {
    QElapsedTimer clock;
    clock.start();
    action();
    QCoreApplication::processEvents();
    box.viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    RubyTextBox box;
    box.setFont(LanguageFont(TextLanguage::Japanese, WindowFont()));
    box.resize(785, 177);
    box.show();
    const QString text = kParagraph.repeated(kParagraphs);
    ReadingSegments segments;
    for (int i = 0; i < kParagraphs; ++i) {
        segments += kReadings;
    }
    box.setPlainText(text);
    const double shown = TimedMs(
        [&] {
            box.setReadingsShown(true);
            box.setReadings(box.text(), segments);
        },
        box);
    box.setFocus();
    box.moveCursor(QTextCursor::Start);
    std::vector<double> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back(TimedMs(
            [&] {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"あ"_s);
                QApplication::sendEvent(&box, &key);
            },
            box));
    }
    std::sort(keys.begin(), keys.end());
    const double toggled = TimedMs(
        [&] {
            box.setReadingsShown(false);
            box.setReadingsShown(true);
        },
        box);
    const double zoomed = TimedMs([&] { box.setZoom(150); }, box);
    std::printf(
        "%d paragraphs: readings shown %.1f ms; a key: median %.2f ms, slowest %.2f ms; "
        "off and on %.1f ms; a zoom step %.1f ms\n",
        kParagraphs, shown, keys[keys.size() / 2], keys.back(), toggled, zoomed);
    return keys[keys.size() / 2] < 16 ? 0 : 1;
}
