#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;

// A name to add to, or change in, one of the organisation's blacklists. The dialog checks the
// name, saves the whole changed list in the cloud itself and ends with Accepted only when the
// cloud took it; the caller then updates its list and the settings object.
class CDlgBlacklistEntry : public QDialog {
    Q_OBJECT
public:
    // What tells the enterprise and the goods dialogs apart.
    struct Texts {
        int idName, idStatus, idOk, idCancel;
        QString caption, label, cue, empty, duplicate;
    };
    // Sends a whole list for the signed-in user and the organisation's settings record; it runs off
    // the UI thread, so it uses nothing but its arguments.
    using ListSaver = int (*)(int uid, int setId, const QStringList& names);

    // `stored` reads the settings object's list; `save` sends a new list and returns its result.
    CDlgBlacklistEntry(Texts texts, std::function<QStringList()> stored, ListSaver save, QWidget* parent);

    QString m_strName;     // the input at opening, the entered name (without blanks) after OK
    QString m_strPrevName; // the name to change; empty to add a new one

    int DoModal();
    QString StatusText() const;

public slots:
    void OnBnClickedOk();

private:
    void ShowStatus(const QString& text);

    Texts m_texts;
    std::function<QStringList()> m_stored;
    ListSaver m_save;
    QLineEdit* m_editName;
    QLabel* m_labelStatus;
};
