#include "shell/controls/ControlResources.h"

#include <QImageReader>

static void RegisterControlResources()
{
    // The controls live in a static library, so their resources are registered by hand.
    static const bool registered = [] {
        Q_INIT_RESOURCE(controls);
        return true;
    }();
    (void)registered;
}

QString PngResourcePath(int id)
{
    return QStringLiteral(":/png/%1.png").arg(id);
}

QImage LoadPictureResource(const QString& path)
{
    RegisterControlResources();
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage StatusIcon(int id)
{
    return LoadPictureResource(QStringLiteral(":/controls/icons/%1.png").arg(id));
}
