/*
 * A one-line cell editor. showEvent loads m_strText into the field, and both the OK button and
 * Enter go through OnBnClickedBtnListCellEditOk, which stores the cleaned text and accepts only
 * when that text is non-empty and differs from the starting text.
 */
#include "shell/controls/CDlgListCellEdit.h"

#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
void LogIfEnabled(const QString& text)
{
    const auto settings = SystemSettingSnapshot();
    // Nothing is logged when no settings snapshot exists or logging is off.
    if (settings && settings->IsWriteLog)
        WriteLog(GetLogFilePath(), text);
}
} // namespace

CDlgListCellEdit::CDlgListCellEdit(QWidget* parent)
    : QDialog(parent), m_pEdit(new QLineEdit(this)), m_pOk(new QPushButton(QStringLiteral("确定"), this))
{
    setWindowTitle(QStringLiteral("编辑"));
    m_pEdit->setObjectName(QString::number(kIdEdit));
    m_pOk->setObjectName(QString::number(kIdOk));
    m_pOk->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pEdit, 1);
    layout->addWidget(m_pOk);
    connect(m_pOk, &QPushButton::clicked, this, &CDlgListCellEdit::OnBnClickedBtnListCellEditOk);
}

void CDlgListCellEdit::showEvent(QShowEvent* event)
{
    m_pEdit->setText(m_strText);
    m_pEdit->setFocus();
    QDialog::showEvent(event);
}

void CDlgListCellEdit::OnBnClickedBtnListCellEditOk()
{
    // Only U+0020 is removed, anywhere in the text, so "a b" becomes "ab". A field of spaces
    // counts as empty, and retyping "ab" as "a b" counts as unchanged.
    const QString text = m_pEdit->text().remove(QLatin1Char(' '));
    if (text.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("编辑数据不能为空！"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    if (text == m_strText) {
        ShowMessageBox(this, QStringLiteral("编辑数据未修改！"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    m_strText = text;
    accept();
}

void CDlgListCellEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        return; // Esc does not close the editor
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is handled here and not passed on, so no default button fires as well.
        LogIfEnabled(QStringLiteral("捕获回车消息VK_RETURN"));
        OnBnClickedBtnListCellEditOk();
        LogIfEnabled(QStringLiteral("完成OnBnClickedBtnListCellEditOk"));
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
