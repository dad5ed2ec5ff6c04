#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class CGdipButton;
class CSmsCountdown;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The frame of the account dialogs: a column of labelled fields, one red message line that
// receives every validation and server message, and the picture buttons to confirm and cancel.
// Controls carry their documented ids as object names ("1118").
class CAccountDialog : public QDialog {
    Q_OBJECT
public:
    // The text of the message line.
    QString MessageText() const;

protected:
    CAccountDialog(const QString& caption, QWidget* parent);

    enum EditKind { PlainEdit, DigitsEdit, PasswordEdit, ReadOnlyEdit, DisabledEdit };
    QLineEdit* AddEdit(int id, const QString& label, EditKind kind = PlainEdit);
    // A button beside the last added edit.
    QPushButton* AddSideButton(int id, const QString& text);
    // The message line below the fields.
    void AddMessageLine(int id);
    // The confirm and cancel buttons below everything; cancel ends the dialog with Rejected.
    CGdipButton* AddButtons(int okId, int okPng, const QString& okText, int cancelId, int cancelPng,
                            const QString& cancelText);

    void ShowMessage(const QString& text);
    // Shows the first failing check of a mobile number and a new password with its confirmation
    // (the two "missing" texts differ between dialogs); true when all pass.
    bool CheckMobileAndNewPassword(const QString& mobile, const QString& password, const QString& confirm,
                                   const QString& noMobileText, const QString& noPasswordText);
    QString Text(int id) const;

    // What a request to the service answers: its result code and the service's message.
    struct Reply {
        int code = -1;
        QString message;
    };
    // Runs request off the UI thread while the dialog waits (input is discarded meanwhile). The
    // request captures by value only. Nothing when the dialog went or a close came meanwhile: the
    // caller then returns at once.
    std::optional<Reply> Ask(std::function<int(QString& message)> request);

    // The text of a result code, for the dialogs that show no message of the service: a request
    // that never got an answer reads as the connection failure it was.
    static QString ResultText(int code);

    // What a dialog's "get SMS code" button needs: the number as the dialog reads it, the texts
    // for a missing and a malformed number (empty: the number check's own) and the request, which
    // runs off the UI thread (captures by value) and hands back the message and the SMS session.
    struct SmsCodeRequest {
        QString mobile;
        QString noMobileText;
        QString badMobileText;
        std::function<int(const QString& mobile, QString& message, QString& sessionId)> send;
    };
    // The one "get SMS code" handler: checks the number, sends the request, shows a refusal in
    // the message line; after a success keeps the session in sessionId and starts the countdown.
    void RequestSmsCode(const SmsCodeRequest& request, CSmsCountdown* countdown, QString& sessionId);

    QGridLayout* Grid() const { return m_grid; }
    // A whole row for a widget of the dialog's own; the row of the last added edit.
    void AddWideRow(QWidget* widget);
    int LastRow() const { return m_row - 1; }

private:
    QGridLayout* m_grid;
    QLabel* m_message = nullptr;
    int m_row = 0;
};
