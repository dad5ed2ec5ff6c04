#pragma once

#include <QString>
#include <QStringList>

class PdfEngine;

// The file half of the attachment editor's 添加附件: each chosen file into today's library folder,
// an image as JPEG, anything else copied under its own extension. Decodes and copies, so it runs
// off the window's thread; the editor then records the rows.
class AnnexFileImport {
public:
    struct Copied {
        QString path;       // the library file
        QString createTime; // the server's date when it was copied
    };

    explicit AnnexFileImport(QStringList files) : m_files(std::move(files)) {}

    // Goes through the files in order; stops at the first one whose day folder cannot be made.
    void Run(PdfEngine& engine);

    QList<Copied> copied; // files that could not be copied are left out
    bool noFolder = false;

private:
    QStringList m_files;
};
