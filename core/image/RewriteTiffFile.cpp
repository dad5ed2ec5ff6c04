/*
 * Opens the file read-write only to confirm it exists and can be opened that way, and reads its
 * first four bytes. For data that looks like TIFF, it loads the image and saves it over the same
 * path with the kPlainSave option.
 */
#include "core/image/RewriteTiffFile.h"

#include "core/image/CRawImage.h"
#include "core/image/TiffCodec.h"

#include <QFile>

namespace {
constexpr unsigned kPlainSave = 3;
}

int RewriteTiffFile(const QString& path)
{
    QByteArray head;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return 0;
        head = file.read(4);
    }
    if (HasTiffSignature(head) || head == "IIN1") {
        CRawImage image;
        if (image.Load(path) == 0)
            image.Save(path, kPlainSave);
    }
    return 1;
}
