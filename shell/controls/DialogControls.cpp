/*
 * Creates the controls of small dialogs under a given parent, naming each by its numeric control
 * id; warning lines start hidden and are filled and shown later.
 */
#include "shell/controls/DialogControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLabel* MakeRedLine(QWidget* parent, int id)
{
    auto* line = new QLabel(parent);
    line->setObjectName(QString::number(id));
    line->setWordWrap(true);
    // The red goes through the WindowText palette role, which the label uses for its text.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    line->setPalette(palette);
    return line;
}

QLabel* MakeWarningLine(QWidget* parent, int id)
{
    QLabel* line = MakeRedLine(parent, id);
    // Stays hidden until ShowWarning gives it a text.
    line->hide();
    return line;
}

void ShowWarning(QLabel* line, const QString& text)
{
    line->setText(text);
    line->show();
}

QPushButton* MakeIdButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Without this, a dialog's push button can become the default and be pressed by Enter.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeIdLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    return label;
}

QLineEdit* MakeIdEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}
