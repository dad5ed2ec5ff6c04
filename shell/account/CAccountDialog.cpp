/*
 * Builds account dialogs row by row into a three-column grid. m_row counts the rows used, and each
 * AddEdit puts a label in column 0 and the edit in column 1. Side buttons, the message line and
 * the button row follow that counter, so the order of Add calls is the order on screen. Service
 * requests run through WaitOffUi, which returns nothing when the wait was abandoned, and callers
 * then stop. All messages go to the single red line made by AddMessageLine, and ShowMessage does
 * nothing before that line exists.
 */
#include "shell/account/CAccountDialog.h"

#include "cloud/CloudResultCode.h"
#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "shell/account/AccountRules.h"
#include "shell/account/ButtonPictures.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

CAccountDialog::CAccountDialog(const QString& caption, QWidget* parent)
    : QDialog(parent), m_grid(new QGridLayout(this))
{
    setWindowTitle(caption);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(8);
    m_grid->setContentsMargins(24, 20, 24, 16);
}

QLineEdit* CAccountDialog::AddEdit(int id, const QString& label, EditKind kind)
{
    auto* edit = new QLineEdit(this);
    // The id as object name is how Text finds this edit again with findChild.
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(200);
    switch (kind) {
    case DigitsEdit:
        // Only digits can be entered; the empty text is still acceptable.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        break;
    case PasswordEdit:
        edit->setEchoMode(QLineEdit::Password);
        break;
    case ReadOnlyEdit: {
        // Greyed like the dialog, so a box that takes no typing does not look as if it did.
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
        break;
    }
    case DisabledEdit:
        edit->setEnabled(false);
        break;
    case PlainEdit:
        break;
    }
    m_grid->addWidget(new QLabel(label, this), m_row, 0);
    m_grid->addWidget(edit, m_row, 1);
    ++m_row;
    return edit;
}

QPushButton* CAccountDialog::AddSideButton(int id, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    // Column 2 of row m_row - 1, which is the last added edit's row, so call it right after that
    // AddEdit.
    m_grid->addWidget(button, m_row - 1, 2);
    return button;
}

void CAccountDialog::AddMessageLine(int id)
{
    m_message = new QLabel(this);
    m_message->setObjectName(QString::number(id));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_message->setPalette(palette);
    m_grid->addWidget(m_message, m_row++, 0, 1, 3);
}

CGdipButton* CAccountDialog::AddButtons(int okId, int okPng, const QString& okText, int cancelId,
                                        int cancelPng, const QString& cancelText)
{
    auto* row = new QHBoxLayout;
    CGdipButton* ok = MakePictureButton(this, okId, okPng, okText);
    CGdipButton* cancel = MakePictureButton(this, cancelId, cancelPng, cancelText);
    ok->setFixedSize(96, 32);
    cancel->setFixedSize(96, 32);
    row->addStretch();
    row->addWidget(ok);
    row->addSpacing(30);
    row->addWidget(cancel);
    row->addStretch();
    m_grid->addLayout(row, m_row++, 0, 1, 3);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Cancel pressed while a request waits closes the dialog once the wait gave up.
    offui::MarkAsCloseControl(cancel);
    return ok;
}

void CAccountDialog::AddWideRow(QWidget* widget)
{
    m_grid->addWidget(widget, m_row++, 0, 1, 3);
}

void CAccountDialog::ShowMessage(const QString& text)
{
    if (m_message)
        m_message->setText(text);
}

std::optional<CAccountDialog::Reply> CAccountDialog::Ask(std::function<int(QString& message)> request)
{
    // The request is moved into the worker lambda. It fills Reply's message through the reference
    // and supplies the code as its return value; Reply.code starts at -1.
    return WaitOffUi(this, [request = std::move(request)] {
        Reply reply;
        reply.code = request(reply.message);
        return reply;
    });
}

QString CAccountDialog::ResultText(int code)
{
    // TransportFailed is mapped to NotJson before the lookup, so both show the same text.
    return GetServerErrorText(code == CloudResultCode::TransportFailed ? CloudResultCode::NotJson : code);
}

void CAccountDialog::RequestSmsCode(const SmsCodeRequest& request, CSmsCountdown* countdown,
                                    QString& sessionId)
{
    QString message;
    // An empty number gets noMobileText only when the dialog gave one; otherwise it falls through
    // to the number check below.
    if (request.mobile.isEmpty() && !request.noMobileText.isEmpty())
        return ShowMessage(request.noMobileText);
    if (!CheckMobileNumber(request.mobile, message))
        return ShowMessage(request.badMobileText.isEmpty() ? message : request.badMobileText);
    struct Answer {
        Reply reply;
        QString sessionId;
    };
    // Only copies of send and mobile go to the worker thread. The session id comes back inside
    // Answer and reaches the caller's sessionId only after code 0.
    const std::optional<Answer> answer = WaitOffUi(this, [send = request.send, mobile = request.mobile] {
        Answer a;
        a.reply.code = send(mobile, a.reply.message, a.sessionId);
        return a;
    });
    // Abandoned wait: no message and no countdown.
    if (!answer)
        return;
    if (answer->reply.code != 0)
        return ShowMessage(answer->reply.message);
    sessionId = answer->sessionId;
    // Clears an earlier refusal before the countdown starts.
    ShowMessage(QString());
    countdown->Start();
}

bool CAccountDialog::CheckMobileAndNewPassword(const QString& mobile, const QString& password,
                                               const QString& confirm, const QString& noMobileText,
                                               const QString& noPasswordText)
{
    QString message;
    // The checks run in a fixed order and only the first failure is shown. For example, a valid
    // number with password "abc" gets the rule message even if the confirmation also differs.
    if (mobile.isEmpty())
        message = noMobileText;
    else if (!CheckMobileNumber(mobile, message)) {
        // the check says what is wrong
    } else if (password.isEmpty())
        message = noPasswordText;
    else if (!IsValidPassword(password))
        message = QString::fromUtf8(kPasswordRuleMessage);
    else if (password != confirm)
        message = QString::fromUtf8(kPasswordsDifferMessage);
    else
        return true;
    ShowMessage(message);
    return false;
}

QString CAccountDialog::MessageText() const
{
    return m_message ? m_message->text() : QString();
}

QString CAccountDialog::Text(int id) const
{
    // An id with no matching line edit gives an empty string rather than a crash.
    const auto* edit = findChild<QLineEdit*>(QString::number(id));
    return edit ? edit->text() : QString();
}
