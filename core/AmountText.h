#pragma once

#include <QString>

// The amount written in Chinese capital money numerals ("壹佰圆整"), to the fen. Fen are rounded
// to the nearest whole number, halves away from zero. Negative amounts, amounts that round to
// nothing and amounts of 10^13 or more give the empty text.
QString AmountToChineseCapital(double amount);

// The amount with two decimals ("12.35"), rounded half away from zero; "0.00" for a non-number.
QString AmountTo2Decimals(double amount);

// Whole cents written with two decimals ("12.35" for 1235), a "-" before them when negative:
// amounts of cents already rounded, without the general formatter.
QString WholeCentsText(bool negative, long long cents);
