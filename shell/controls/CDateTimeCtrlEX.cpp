#include "shell/controls/CDateTimeCtrlEX.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace {
// The date that stands for "no date"; it shows as a blank.
const QDate kNoDate(1900, 1, 1);
} // namespace

CDateTimeCtrlEX::CDateTimeCtrlEX(QWidget* parent) : QDateTimeEdit(QDate::currentDate(), parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QString::fromLatin1(kFormat));
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateTimeEdit::dateChanged, this, &CDateTimeCtrlEX::OnDtnDatetimechange);
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->installEventFilter(this);
}

void CDateTimeCtrlEX::SetNoDate()
{
    setDate(minimumDate());
}

QString CDateTimeCtrlEX::GetDateText() const
{
    return HasDate() ? date().toString(QString::fromLatin1(kFormat)) : QString();
}

void CDateTimeCtrlEX::OnDtnDatetimechange()
{
    if (displayFormat() != QLatin1String(kFormat))
        setDisplayFormat(QString::fromLatin1(kFormat));
}

void CDateTimeCtrlEX::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        SetNoDate();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

bool CDateTimeCtrlEX::eventFilter(QObject* watched, QEvent* event)
{
    // Without a date the calendar would open in 1900: it opens on today instead.
    if (event->type() == QEvent::Show && watched == calendarWidget() && !HasDate())
        calendarWidget()->setSelectedDate(QDate::currentDate());
    return QDateTimeEdit::eventFilter(watched, event);
}
