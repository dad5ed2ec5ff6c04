#include "render/kit/FormArt.h"

#include "core/ProgramDir.h"

#include <QHash>
#include <mutex>

namespace {

// The export worker draws forms while the UI thread shows them: every use of the cache holds
// this lock. Copies of a QImage share its pixels safely across threads.
std::mutex g_cacheLock;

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
    {
        const std::lock_guard lock(g_cacheLock);
        const auto it = Cache().constFind(path);
        if (it != Cache().constEnd())
            return *it;
    }
    // Decoded outside the lock; two threads loading the same file at once store equal images.
    QImage loaded(path);
    const QImage image = loaded.isNull() ? QImage() : Premultiplied(loaded);
    const std::lock_guard lock(g_cacheLock);
    return *Cache().insert(path, image);
}

void ClearFormArtCache()
{
    const std::lock_guard lock(g_cacheLock);
    Cache().clear();
}
