#include "ocr/TextRecognition.h"

#include <tesseract/capi.h>

#include "common/DataPlaces.h"
#include "common/LibraryFunctions.h"

#include <QDir>
#include <QLibrary>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// Tesseract reads CJK glyphs best from about this height in pixels; smaller text is scaled up.
constexpr int kReadableGlyph = 24;
constexpr int kLargestScale = 4;
constexpr int kInk = 128;  // grey levels below it are ink, once the ground is light

bool IsCjk(char32_t c) {
    switch (QChar::script(c)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            return true;
        default:
            // CJK punctuation, the prolonged sound mark, full-width forms.
            return (c >= 0x3000 && c <= 0x303F) || c == 0x30FC || (c >= 0xFF00 && c <= 0xFFEF);
    }
}

// The median of the picture's border, which is mostly ground.
int GroundLevel(const QImage &grey) {
    std::vector<uchar> border;
    const int w = grey.width();
    const int h = grey.height();
    for (int x = 0; x < w; ++x) {
        border.push_back(grey.constScanLine(0)[x]);
        border.push_back(grey.constScanLine(h - 1)[x]);
    }
    for (int y = 0; y < h; ++y) {
        border.push_back(grey.constScanLine(y)[0]);
        border.push_back(grey.constScanLine(y)[w - 1]);
    }
    std::nth_element(border.begin(), border.begin() + qsizetype(border.size() / 2), border.end());
    return border[border.size() / 2];
}

// The typical size of a glyph across the lines: the median run of rows (of columns, for
// vertical text) that hold ink; 0 when there is none.
int TypicalGlyphSize(const QImage &grey, bool vertical) {
    const int across = vertical ? grey.width() : grey.height();
    const int along = vertical ? grey.height() : grey.width();
    std::vector<int> runs;
    int run = 0;
    for (int i = 0; i <= across; ++i) {
        bool ink = false;
        for (int j = 0; i < across && j < along && !ink; ++j) {
            const int x = vertical ? i : j;
            const int y = vertical ? j : i;
            ink = grey.constScanLine(y)[x] < kInk;
        }
        if (ink) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty()) {
        return 0;
    }
    std::nth_element(runs.begin(), runs.begin() + qsizetype(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

// Tesseract's parallel parts ask OpenMP for four threads each, which spin while they wait: on
// two cores they took a reading from 0.2 s to over 1 s. On the thread that reads, no parallel
// part is active, so each runs on that thread alone. OpenMP is Tesseract's own, reached where
// it is loaded; a Tesseract without it has nothing to limit.
void RunTesseractOnThisThreadAlone() {
    using SetActiveLevels = void (*)(int);
    static const auto setActiveLevels = reinterpret_cast<SetActiveLevels>(
        QLibrary::resolve(u"gomp"_s, 1, "omp_set_max_active_levels"));
    if (setActiveLevels) {
        setActiveLevels(0);
    }
}

// The name under which Tesseract, which opens files by 8-bit names, finds the folder `folder`:
// on Windows, where those names are in the system's code page, the folder's short name when the
// code page cannot spell its long one.
QByteArray FolderNameForTesseract(const QString &folder) {
    const QByteArray local = folder.toLocal8Bit();
#ifdef Q_OS_WIN
    if (QString::fromLocal8Bit(local) == folder) {
        return local;
    }
    const std::wstring longName = QDir::toNativeSeparators(folder).toStdWString();
    std::wstring shortName(MAX_PATH, L'\0');
    const DWORD length = GetShortPathNameW(longName.c_str(), shortName.data(), MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        shortName.resize(length);
        return QString::fromStdWString(shortName).toLocal8Bit();
    }
#endif
    return local;
}

// Tesseract's C API, loaded at the first reading: the window's start neither loads nor
// relocates Tesseract and the two dozen libraries under it.
struct TesseractLibrary {
    decltype(&TessBaseAPICreate) create;
    decltype(&TessBaseAPIDelete) destroy;
    decltype(&TessBaseAPIInit2) init;
    decltype(&TessBaseAPIGetLoadedLanguagesAsVector) loadedLanguages;
    decltype(&TessDeleteTextArray) deleteTextArray;
    decltype(&TessBaseAPISetVariable) setVariable;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode;
    decltype(&TessBaseAPISetImage) setImage;
    decltype(&TessBaseAPISetSourceResolution) setSourceResolution;
    decltype(&TessBaseAPIGetUTF8Text) utf8Text;
    decltype(&TessDeleteText) deleteText;
    decltype(&TessBaseAPIClear) clear;
};

// The library, loaded once; none where it cannot be.
const TesseractLibrary *Tesseract() {
    static const std::optional<TesseractLibrary> library = []() -> std::optional<TesseractLibrary> {
        LibraryFunctions file(u"tesseract"_s, 5);
        TesseractLibrary t{};
        file.LookUp(t.create, "TessBaseAPICreate");
        file.LookUp(t.destroy, "TessBaseAPIDelete");
        file.LookUp(t.init, "TessBaseAPIInit2");
        file.LookUp(t.loadedLanguages, "TessBaseAPIGetLoadedLanguagesAsVector");
        file.LookUp(t.deleteTextArray, "TessDeleteTextArray");
        file.LookUp(t.setVariable, "TessBaseAPISetVariable");
        file.LookUp(t.setPageSegMode, "TessBaseAPISetPageSegMode");
        file.LookUp(t.setImage, "TessBaseAPISetImage");
        file.LookUp(t.setSourceResolution, "TessBaseAPISetSourceResolution");
        file.LookUp(t.utf8Text, "TessBaseAPIGetUTF8Text");
        file.LookUp(t.deleteText, "TessDeleteText");
        file.LookUp(t.clear, "TessBaseAPIClear");
        return file.allFound() ? std::optional(t) : std::nullopt;
    }();
    return library ? &*library : nullptr;
}

// The Debian package that holds a language's data.
QString PackageOf(const QString &language) {
    return u"tesseract-ocr-"_s + QString(language).replace(u'_', u'-');
}

}  // namespace

// One TessBaseAPI of the library.
class TextRecognizer::Engine {
public:
    explicit Engine(const TesseractLibrary &library) : tesseract(library), api(library.create()) {}
    ~Engine() { tesseract.destroy(api); }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    const TesseractLibrary &tesseract;
    TessBaseAPI *api;
};

TextRecognizer::TextRecognizer(QString dataPath) : mDataPath(std::move(dataPath)) {}

TextRecognizer::~TextRecognizer() = default;

bool IsVerticalArea(QSize size) {
    return size.height() >= 2 * size.width();
}

RecognizedText TextRecognizer::Read(const QImage &picture) {
    if (picture.isNull()) {
        return {};
    }
    return IsVerticalArea(picture.size()) ? ReadWith(mVertical, u"jpn_vert"_s, true, picture)
                                          : ReadWith(mHorizontal, u"jpn+chi_sim"_s, false, picture);
}

RecognizedText TextRecognizer::ReadWith(std::unique_ptr<Engine> &engine, const QString &languages,
                                        bool vertical, const QImage &picture) {
    if (!engine) {
        const TesseractLibrary *tesseract = Tesseract();
        if (!tesseract) {
            return {{},
                    u"无法识别文字：找不到 Tesseract 的库。"_s +
                        MissingPartAdvice(u"请安装软件包 libtesseract5。"_s)};
        }
        auto loaded = std::make_unique<Engine>(*tesseract);
        // Tesseract's own default where no folder is given, except in the Windows package.
        const QByteArray dataPath = FolderNameForTesseract(
            mDataPath.isEmpty() ? OtherProjectData({}, u"tessdata"_s) : mDataPath);
        // Tesseract loads what it finds of the languages, or fails when it finds none.
        const bool found =
            tesseract->init(loaded->api, dataPath.isEmpty() ? nullptr : dataPath.constData(),
                            languages.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) == 0;
        QStringList present;
        if (found) {
            char **names = tesseract->loadedLanguages(loaded->api);
            for (char **name = names; name && *name; ++name) {
                present.append(QString::fromLatin1(*name));
            }
            tesseract->deleteTextArray(names);
        }
        QStringList missingFiles;
        QStringList missingPackages;
        for (const QString &language : languages.split(u'+')) {
            if (!present.contains(language)) {
                missingFiles.append(language + u".traineddata"_s);
                missingPackages.append(PackageOf(language));
            }
        }
        if (!missingFiles.isEmpty()) {
            return {
                {},
                u"无法识别文字：缺少 Tesseract 的语言数据 %1。"_s.arg(missingFiles.join(u"、"_s)) +
                    MissingPartAdvice(u"请安装软件包 %1。"_s.arg(missingPackages.join(u"、"_s)))};
        }
        tesseract->setVariable(loaded->api, "debug_file", "/dev/null");
        engine = std::move(loaded);
    }
    RunTesseractOnThisThreadAlone();
    const QImage prepared = PreparedForRecognition(picture, vertical);
    const TesseractLibrary &tesseract = engine->tesseract;
    TessBaseAPI *api = engine->api;
    tesseract.setPageSegMode(
        api, vertical ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_AUTO);
    tesseract.setImage(api, prepared.constBits(), prepared.width(), prepared.height(), 1,
                       int(prepared.bytesPerLine()));
    tesseract.setSourceResolution(api, 96);
    char *text = tesseract.utf8Text(api);
    const QString read = QString::fromUtf8(text);
    tesseract.deleteText(text);
    tesseract.clear(api);
    return {JoinedCjkText(read), {}};
}

QImage PreparedForRecognition(const QImage &picture, bool vertical) {
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (GroundLevel(grey) < kInk) {
        grey.invertPixels();
    }
    const int glyph = TypicalGlyphSize(grey, vertical);
    if (glyph > 0 && glyph < kReadableGlyph) {
        const int scale = std::min(kLargestScale, int(std::ceil(double(kReadableGlyph) / glyph)));
        grey = grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return grey;
}

QString JoinedCjkText(const QString &recognized) {
    static const QRegularExpression paragraphBreak(uR"(\n[ \t]*\n\s*)"_s);
    QStringList paragraphs;
    for (const QString &paragraph : recognized.split(paragraphBreak, Qt::SkipEmptyParts)) {
        // The code points of the paragraph, its lines joined.
        std::vector<char32_t> joined;
        for (const QString &line : paragraph.split(u'\n', Qt::SkipEmptyParts)) {
            const QList<uint> points = line.trimmed().toUcs4();
            if (points.isEmpty()) {
                continue;
            }
            if (!joined.empty() && !IsCjk(joined.back()) && !IsCjk(points.front())) {
                joined.push_back(u' ');
            }
            joined.insert(joined.end(), points.cbegin(), points.cend());
        }
        // A run of spaces between two CJK characters goes; any other becomes one space.
        std::vector<char32_t> kept;
        for (std::size_t i = 0; i < joined.size(); ++i) {
            if (!QChar::isSpace(joined[i])) {
                kept.push_back(joined[i]);
                continue;
            }
            std::size_t next = i;
            while (next < joined.size() && QChar::isSpace(joined[next])) {
                ++next;
            }
            if (kept.empty() || next == joined.size() || !IsCjk(kept.back()) ||
                !IsCjk(joined[next])) {
                kept.push_back(u' ');
            }
            i = next - 1;
        }
        const QString text = QString::fromUcs4(kept.data(), qsizetype(kept.size())).trimmed();
        if (!text.isEmpty()) {
            paragraphs.append(text);
        }
    }
    return paragraphs.join(u'\n');
}

}  // namespace quorvane
