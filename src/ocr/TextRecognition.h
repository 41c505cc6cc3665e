#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace quorvane {

// What a picture of text read as.
struct RecognizedText {
    QString text;
    QString error;  // why nothing could be read, such as a missing language package; "" if read
};

// Japanese and Simplified Chinese read off pictures of the screen with Tesseract. Each engine
// loads at its first use and stays; one picture is read at a time, on any thread.
class TextRecognizer {
public:
    // `dataPath`: the folder of Tesseract's language data; "" for Tesseract's own.
    explicit TextRecognizer(QString dataPath = {});
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer &) = delete;
    TextRecognizer &operator=(const TextRecognizer &) = delete;

    // A picture much taller than wide is read as vertical Japanese, any other as horizontal
    // Japanese or Chinese.
    RecognizedText Read(const QImage &picture);

private:
    class Engine;
    RecognizedText ReadWith(std::unique_ptr<Engine> &engine, const QString &languages,
                            bool vertical, const QImage &picture);

    QString mDataPath;
    std::unique_ptr<Engine> mHorizontal;
    std::unique_ptr<Engine> mVertical;
};

// Whether a picture is read as vertical text: much taller than wide.
bool IsVerticalArea(QSize size);
// The picture as Tesseract reads best: grey, dark text on a light ground, and small text scaled
// up.
QImage PreparedForRecognition(const QImage &picture, bool vertical);
// Tesseract's text as a person would type it: no space between two CJK characters and no line
// break inside a paragraph where either side is CJK; one line break between paragraphs.
QString JoinedCjkText(const QString &recognized);

}  // namespace quorvane
