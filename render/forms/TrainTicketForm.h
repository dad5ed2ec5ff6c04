#pragma once

#include "render/forms/FormCall.h"

#include <QString>

// The railway ticket, type 20.
void DrawTrainTicketForm(const FormCall& call);

// The ticket's date line: "2024年03月05日  08:30 开"; a date of fewer than three "-" parts gives
// an empty date part.
QString TrainDateLine(const QString& billingDate, const QString& billingTime);
