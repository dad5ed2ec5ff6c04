#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

// A file written under a short temporary name in its target's folder and renamed over the target
// by Commit: a failed write never destroys a good file, and since the temporary name does not
// grow with the target's, a target name of any legal length (255 bytes) can be written.
class FileReplacement {
public:
    explicit FileReplacement(const QString& target);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file, open for writing; false when the folder takes no new file.
    bool Open();
    QFile& File() { return m_temporary; }
    // Closes the temporary file and puts it in the target's place in one step (an existing target
    // is replaced). Without a successful Commit the temporary file is removed.
    bool Commit();

    // bytes written to target through a replacement; false (target untouched) on any failure.
    static bool Write(const QString& target, const QByteArray& bytes);

private:
    QString m_strTarget;
    QTemporaryFile m_temporary;
};
