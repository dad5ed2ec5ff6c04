#include "core/widgets/QtTranslations.h"

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <gtest/gtest.h>

TEST(QtTranslations, StandardButtonsSpeakChinese)
{
    ASSERT_TRUE(InstallQtChineseTranslations());
    QMessageBox box(QMessageBox::Question, "Wendaro", "?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("十二月")); // calendars
    EXPECT_EQ(QString::number(1234.5, 'f', 2), QStringLiteral("1234.50")); // amounts unchanged
}
