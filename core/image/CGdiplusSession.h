#pragma once

#include <QString>

// The process-wide imaging session. Qt's image codecs need no start-up, so the object only marks
// the session's lifetime and carries the folder of the program's interface images.
// Start-up creates it through GetInstance; leaving the program deletes g_pGdiplusSession and
// clears the pointer.
class CGdiplusSession {
public:
    static CGdiplusSession* GetInstance();

    CGdiplusSession() = default;
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;

    void SetImageFolder(const QString& folder);
    QString GetImageFolder() const;

private:
    QString m_strImageFolder;
};

extern CGdiplusSession* g_pGdiplusSession;
