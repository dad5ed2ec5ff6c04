#include "render/kit/FormArt.h"

#include "core/ProgramDir.h"

#include <QHash>

namespace {

QHash<QString, QImage>& Cache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

// Integer premultiplication as the Windows drawing did it; Qt's own conversion rounds.
QImage Premultiplied(const QImage& loaded)
{
    QImage image = loaded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            line[x] = qRgba(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255, a);
        }
    }
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

QString FormArtPath(const QString& fileName)
{
    return ProgramDir() + QStringLiteral("Images/MainFrame/") + fileName;
}

QImage LoadFormArt(const QString& fileName)
{
    const QString path = FormArtPath(fileName);
    const auto it = Cache().constFind(path);
    if (it != Cache().constEnd())
        return *it;
    QImage loaded(path);
    const QImage image = loaded.isNull() ? QImage() : Premultiplied(loaded);
    Cache().insert(path, image);
    return image;
}

void ClearFormArtCache()
{
    Cache().clear();
}
