/*
 * A dialog that checks one name and stores the whole list it belongs to. The constructor takes the
 * texts, a reader of the stored list and a saver. DoModal seeds the edit from m_strName.
 * OnBnClickedOk checks the name, builds the new list, saves it off the UI thread and accepts only
 * when the result is 0. Set m_strPrevName before DoModal to rename an entry rather than add one.
 * Every refusal stays in the red status label, which StatusText reads back.
 */
#include "admin/blacklist/CDlgBlacklistEntry.h"

#include "cloud/UserInfo.h"
#include "core/CodeTables.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/account/AccountRules.h"
#include "shell/controls/OffUiCall.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgBlacklistEntry::CDlgBlacklistEntry(Texts texts, std::function<QStringList()> stored, ListSaver save,
                                       QWidget* parent)
    : QDialog(parent), m_texts(std::move(texts)), m_stored(std::move(stored)), m_save(std::move(save)),
      m_editName(new QLineEdit(this)), m_labelStatus(new QLabel(this))
{
    setWindowTitle(m_texts.caption);
    m_editName->setObjectName(QString::number(m_texts.idName));
    m_editName->setPlaceholderText(m_texts.cue);
    m_labelStatus->setObjectName(QString::number(m_texts.idStatus));
    m_labelStatus->setAlignment(Qt::AlignCenter);
    m_labelStatus->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QString::number(m_texts.idOk));
    // OK is the default button, so Enter in the edit runs OnBnClickedOk.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QString::number(m_texts.idCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgBlacklistEntry::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &CDlgBlacklistEntry::reject);

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(m_texts.label, this));
    nameRow->addWidget(m_editName, 1);
    layout->addLayout(nameRow);
    layout->addWidget(m_labelStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

int CDlgBlacklistEntry::DoModal()
{
    m_editName->setText(m_strName);
    return exec();
}

QString CDlgBlacklistEntry::StatusText() const
{
    return m_labelStatus->text();
}

void CDlgBlacklistEntry::ShowStatus(const QString& text)
{
    m_labelStatus->setText(text);
}

void CDlgBlacklistEntry::OnBnClickedOk()
{
    // The checks run on the text with blanks removed, and that form is what gets saved and
    // returned in m_strName.
    const QString name = RemoveBlanks(m_editName->text());
    if (name.isEmpty())
        return ShowStatus(m_texts.empty);
    // The list travels as one text joined by ",".
    if (name.contains(u','))
        return ShowStatus(QStringLiteral("名称中不能包含逗号!"));
    const QStringList stored = m_stored();
    // Also checked when renaming, so renaming "A" to "A" is refused as a duplicate.
    if (stored.contains(name))
        return ShowStatus(m_texts.duplicate);
    QStringList names = stored;
    // Adding appends the name at the end. Renaming replaces, in place, every entry equal to the
    // previous name.
    if (m_strPrevName.isEmpty())
        names.append(name);
    for (QString& entry : names)
        if (!m_strPrevName.isEmpty() && entry == m_strPrevName)
            entry = name;
    // The saver, uid, setId and names are captured by value, so the worker thread reads no
    // globals.
    const auto result =
        WaitOffUi(this, [save = m_save, uid = g_CurUser.uid, setId = g_SystemSetting.invoiceSetups.setId,
                         names] { return save(uid, setId, names); });
    // An empty result means the wait ended early; the dialog stays open and shows no message.
    if (!result)
        return;
    // A nonzero result shows the server's error text and keeps the dialog open.
    if (*result != 0)
        return ShowStatus(GetServerErrorText(*result));
    m_strName = name;
    accept();
}
