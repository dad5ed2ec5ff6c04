#pragma once

#include <QDateTimeEdit>

// A date picker that always shows "yyyy-MM-dd": the format comes back after every change. It can
// also hold no date (shown blank): the owner sets that state, Delete returns to it, and choosing
// a day in the calendar leaves it.
class CDateTimeCtrlEX : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit CDateTimeCtrlEX(QWidget* parent = nullptr);

    static constexpr const char* kFormat = "yyyy-MM-dd";

    void SetFormat(const QString& format) { setDisplayFormat(format); }
    void SetTime(const QDate& date) { setDate(date); }
    QDate GetTime() const { return date(); }

    // The "no date" state, and the date as "yyyy-MM-dd" text (empty without a date).
    void SetNoDate();
    bool HasDate() const { return date() != minimumDate(); }
    QString GetDateText() const;
    // What the picker shows: " " without a date, else the date as "yyyy-MM-dd".
    QString Text() const { return HasDate() ? GetDateText() : QStringLiteral(" "); }

public slots:
    void OnDtnDatetimechange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Layouts give the picker a fixed share of the window: on a narrow one the font shrinks (down
    // to a floor) so that the whole date stays readable.
    void FitFontToWidth();
    bool m_fitting = false;
    bool m_shrunk = false;
};
