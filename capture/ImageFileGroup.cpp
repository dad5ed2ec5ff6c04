/*
 * Splits an image path into folder and group stem, tests file names against a stem, and tests
 * whether a folder lies in the image library; together they decide which files go with one
 * captured image.
 */
#include "capture/ImageFileGroup.h"

#include "capture/ImageLibrary.h"
#include "core/Folders.h"

#include <QFileInfo>

void SplitImagePath(const QString& path, QString& folder, QString& stem)
{
    // Either slash counts; with none, slash is -1 and the folder is empty.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    folder = path.left(slash + 1);
    stem = path.mid(slash + 1);
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot >= 0)
        stem.truncate(dot);
    // "123(2).jpg" gives the stem "123", so a further page names the same group as its first.
    const qsizetype paren = stem.lastIndexOf(u'(');
    if (paren >= 0)
        stem.truncate(paren);
}

bool BelongsToStem(const QString& fileName, const QString& stem)
{
    if (stem.isEmpty() || !fileName.startsWith(stem))
        return false;
    // "123_a" and "123" belong to stem "123"; "1234" does not.
    return fileName.size() == stem.size() || !fileName.at(stem.size()).isDigit();
}

bool IsInsideImageLibrary(const QString& folder)
{
    // A folder that does not exist has no canonical path and counts as outside.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString& library : {ImageLibraryFolder(), GetImageDataDir()}) {
        const QString root = QFileInfo(library).canonicalFilePath();
        // The slash after root keeps a sibling such as "images2" from matching a root "images".
        if (!root.isEmpty() && (canonical == root || canonical.startsWith(root + u'/')))
            return true;
    }
    return false;
}
