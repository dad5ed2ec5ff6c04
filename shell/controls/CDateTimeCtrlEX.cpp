#include "shell/controls/CDateTimeCtrlEX.h"

CDateTimeCtrlEX::CDateTimeCtrlEX(QWidget* parent) : QDateTimeEdit(QDate::currentDate(), parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QString::fromLatin1(kFormat));
    connect(this, &QDateTimeEdit::dateChanged, this, &CDateTimeCtrlEX::OnDtnDatetimechange);
}

void CDateTimeCtrlEX::OnDtnDatetimechange()
{
    if (displayFormat() != QLatin1String(kFormat))
        setDisplayFormat(QString::fromLatin1(kFormat));
}
