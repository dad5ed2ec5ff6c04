/*
 * Edits one fee-type name. DoModal fills the edit from m_strName and runs the dialog.
 * OnBnClickedOK refuses an empty name, the reserved names and any name already in the global
 * fee-type list; only a name that passes is stored in m_strName and accepted. Each edit clears the
 * red message. Enter is handled in keyPressEvent rather than by a button.
 */
#include "admin/feetype/CDlgSysMgrFeeTypeFeeAdd.h"

#include "admin/pages/CSettingsPage.h"
#include "core/config/SystemSettingInfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgSysMgrFeeTypeFeeAdd::CDlgSysMgrFeeTypeFeeAdd(QWidget* parent)
    : QDialog(parent), m_editName(new QLineEdit(this)), m_labelMessage(new QLabel(this))
{
    setWindowTitle(QStringLiteral("费用类型编辑"));
    FillWhite(this);
    m_editName->setObjectName(QStringLiteral("1406"));
    connect(m_editName, &QLineEdit::textChanged, this, &CDlgSysMgrFeeTypeFeeAdd::OnEnChangeName);
    m_labelMessage->setObjectName(QStringLiteral("1409"));
    m_labelMessage->setAlignment(Qt::AlignCenter);
    m_labelMessage->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1407"));
    // Neither button is auto-default, so neither reacts to Enter.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("1408"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CDlgSysMgrFeeTypeFeeAdd::OnBnClickedOK);
    connect(cancel, &QPushButton::clicked, this, &CDlgSysMgrFeeTypeFeeAdd::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("费用类型名称:"), this), 0, 0);
    layout->addWidget(m_editName, 0, 1);
    layout->addWidget(m_labelMessage, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    setMinimumWidth(360);
}

int CDlgSysMgrFeeTypeFeeAdd::DoModal()
{
    m_editName->setText(m_strName);
    return exec();
}

QString CDlgSysMgrFeeTypeFeeAdd::MessageText() const
{
    return m_labelMessage->text();
}

void CDlgSysMgrFeeTypeFeeAdd::OnBnClickedOK()
{
    const QString name = m_editName->text(); // not trimmed: " 餐饮费" is another name
    if (name.isEmpty())
        return m_labelMessage->setText(QStringLiteral("费用类型为空!"));
    // The reserved names are checked before the duplicate check, so their own message wins.
    if (name == QStringLiteral("总额") || name == QStringLiteral("其他") || name == QStringLiteral("其他费"))
        return m_labelMessage->setText(QStringLiteral("总额、其他、其他费不可添加!"));
    // The comparison is exact and includes the name being edited. Opening a rename and pressing OK
    // without changing it therefore reports that the name exists.
    for (const FeeTypeInfo& fee : g_SystemSetting.invoiceSetups.feeTypelist)
        if (fee.key == name)
            return m_labelMessage->setText(QStringLiteral("费用类型名称已存在!"));
    m_strName = name;
    accept();
}

void CDlgSysMgrFeeTypeFeeAdd::OnEnChangeName()
{
    m_labelMessage->clear();
}

void CDlgSysMgrFeeTypeFeeAdd::keyPressEvent(QKeyEvent* event)
{
    // Enter keeps the typed name but neither checks it nor closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // m_strName takes the raw text, but the dialog stays open; only OK accepts.
        m_strName = m_editName->text();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
