#pragma once

#include "render/forms/FormCall.h"

// The motor-vehicle sales unified invoice, type 3: a title, a header and eleven ruled bands.
void DrawMotorVehicleInvoiceForm(const FormCall& call);
