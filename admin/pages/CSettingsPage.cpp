/*
 * Provides the base of the settings pages and two helpers: a white background, Enter and Esc
 * swallowed, and factories for check boxes and the picture buttons "保存" and "重置". Each control is
 * named by its numeric id, so pages can find it again with findChild.
 */
#include "admin/pages/CSettingsPage.h"

#include "cloud/UserInfo.h"
#include "core/RolePolicy.h"
#include "core/widgets/MessageBox.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>

void FillWhite(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette white = widget->palette();
    white.setColor(QPalette::Window, Qt::white);
    widget->setPalette(white);
}

bool IsEnterOrEsc(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

CSettingsPage::CSettingsPage(QWidget* parent) : QWidget(parent)
{
    FillWhite(this);
}

void CSettingsPage::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event keeps it from reaching the parent dialog; other keys take the normal
    // path.
    if (IsEnterOrEsc(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

QCheckBox* CSettingsPage::MakeCheck(int id, const QString& text)
{
    auto* check = new QCheckBox(text, this);
    check->setObjectName(Id(id));
    return check;
}

bool CSettingsPage::MayChangeOrgSettings()
{
    // Decided from the signed-in user's role text in g_CurUser.
    return RolePolicy(g_CurUser.userRole).CanChangeOrgSettings();
}

CGdipButton* CSettingsPage::MakeSaveButton(int id)
{
    CGdipButton* button = MakePictureButton(this, id, 552, QStringLiteral("保存"));
    button->setFixedSize(96, 32);
    return button;
}

CGdipButton* CSettingsPage::MakeResetButton(int id)
{
    CGdipButton* button = MakePictureButton(this, id, 432, QStringLiteral("重置"));
    button->setFixedSize(96, 32);
    return button;
}

QHBoxLayout* CSettingsPage::BottomRightRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

void CSettingsPage::EnablePictureButton(CGdipButton* button, bool enabled)
{
    button->setEnabled(enabled);
    // m_bDisabled drives the grey picture, and update() repaints it at once.
    button->m_bDisabled = !enabled;
    button->update();
}

void CSettingsPage::ReportFileSave(bool saved)
{
    if (saved)
        ShowMessageBox(this, QStringLiteral("更新已完成！"));
    else
        ShowMessageBox(this, QStringLiteral("设置保存失败，请检查文件权限！"), QMessageBox::Ok,
                       QMessageBox::Critical);
}
