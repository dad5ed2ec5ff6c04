#pragma once

#include "cloud/records/ReimbBillInfo.h"

#include <QList>
#include <QPair>
#include <QString>

// The JSON texts that the expense screens send with a form. The members keep the order the
// service reads; every text value is escaped and every amount is written as a plain number
// (an amount text that is not a number is written as 0).

// The travel details of a travel form, as its submission sends them ("billInfo").
QString WriteTravelDetails(const ReimbBillInfo& info);

// The legs of one invoice as a JSON array ("allopatry" of the partial update).
QString WriteTravelLegs(const QList<AllopatryLeg>& legs);

// The subsidy change of the partial update: {"subsidy":{"days":..,"amount":..,"invCount":..,
// "invAmount":..}} with the days to one decimal and the amounts to two.
QString WriteSubsidyChange(double days, double amount, int invCount, double invAmount);

// One line of an expense form's fee summary.
struct FeeSummaryLine {
    QString feeType;
    double amount = 0;
    int invCount = 0;
};

// The fee summary of an expense form: one member per line, "<amount>,<count>", then "合计".
QString WriteFeeSummary(const QList<FeeSummaryLine>& lines);
// The sum of the summary's amounts, rounded to the fen.
double FeeSummaryTotal(const QList<FeeSummaryLine>& lines);

// The two texts of a rejection.
struct ReimbRejectInfo {
    QString invoInfo;  // invoice id -> reason, or the empty text when no invoice is named
    QString errorInfo; // {"fee":{fee type -> reason},"bill":reason}
};

// Builds the rejection texts; the form's reason loses every space. invoiceReasons are the
// invoices in state rejected or passed, in list order.
ReimbRejectInfo WriteRejectInfo(const QList<QPair<int, QString>>& invoiceReasons,
                                const QList<QPair<QString, QString>>& feeReasons, const QString& billReason);

// The amount text as a JSON number: itself when it is a plain decimal number, else "0".
QString JsonNumberText(const QString& amount);
