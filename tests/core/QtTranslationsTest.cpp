/*
 * Shows that after InstallQtChineseTranslations the standard Qt dialog texts and the default
 * locale's month names are Chinese, while number formatting stays as it was.
 */
#include "core/widgets/QtTranslations.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <gtest/gtest.h>

TEST(QtTranslations, StandardButtonsSpeakChinese)
{
    // Each test installs the translations itself, so either one passes when run alone.
    ASSERT_TRUE(InstallQtChineseTranslations());
    QMessageBox box(QMessageBox::Question, "Wendaro", "?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Button texts are compared by their start only, so a shortcut or suffix added by the
    // translation does not matter.
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));
    // The month name is read through the default QLocale, so this holds only when a Chinese
    // default locale is in place.
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("十二月")); // calendars
    // QString::number always formats in the C locale, so amounts keep a dot and no grouping.
    EXPECT_EQ(QString::number(1234.5, 'f', 2), QStringLiteral("1234.50")); // amounts unchanged
}

TEST(QtTranslations, TheFileDialogCallsAFolderAFolderInChinese)
{
    ASSERT_TRUE(InstallQtChineseTranslations());
    const QAbstractFileIconProvider icons;
    // The icon provider names a folder's type in the installed language.
    EXPECT_EQ(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}
