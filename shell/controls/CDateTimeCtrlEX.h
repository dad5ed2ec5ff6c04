#pragma once

#include <QDateTimeEdit>

// A date picker that always shows "yyyy-MM-dd": the format comes back after every change.
class CDateTimeCtrlEX : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit CDateTimeCtrlEX(QWidget* parent = nullptr);

    static constexpr const char* kFormat = "yyyy-MM-dd";

    void SetFormat(const QString& format) { setDisplayFormat(format); }
    void SetTime(const QDate& date) { setDate(date); }
    QDate GetTime() const { return date(); }

public slots:
    void OnDtnDatetimechange();
};
