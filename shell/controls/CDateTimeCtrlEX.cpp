#include "shell/controls/CDateTimeCtrlEX.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QResizeEvent>

namespace {
// The date that stands for "no date"; it shows as a blank.
const QDate kNoDate(1900, 1, 1);
constexpr qreal kSmallestPointSize = 6.0;
constexpr int kTextMargins = 6;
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

void CDateTimeCtrlEX::resizeEvent(QResizeEvent* event)
{
    QDateTimeEdit::resizeEvent(event);
    FitFontToWidth();
}

void CDateTimeCtrlEX::changeEvent(QEvent* event)
{
    QDateTimeEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitFontToWidth();
}

void CDateTimeCtrlEX::FitFontToWidth()
{
    if (m_fitting)
        return;
    m_fitting = true;
    if (m_shrunk) { // back to the font the parent gives, then step down again while it does not fit
        setFont(QFont());
        m_shrunk = false;
    }
    // The text area beside the calendar button, less the line edit's own margins.
    const int room = lineEdit()->width() - kTextMargins;
    const QString widest = QStringLiteral("0000-00-00");
    QFont font = this->font();
    while (QFontMetrics(font).horizontalAdvance(widest) > room &&
           font.pointSizeF() - 0.5 >= kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        m_shrunk = true;
    }
    if (m_shrunk)
        setFont(font);
    m_fitting = false;
}
