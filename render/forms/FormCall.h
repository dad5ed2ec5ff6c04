#pragma once

#include "render/kit/GdiRect.h"
#include "render/kit/VirtualInvoice.h"

class QPainter;

// Which page a form is drawn for; the sides differ only by their profile rows.
enum class FormSide { Input, Manage };

// One drawing of a form: the painter, the invoice, the given rectangle (the page's client area
// when painting, the bitmap when exporting) and where a goods-list link ends up.
struct FormCall {
    QPainter& painter;
    const VirtualInvoice& invoice;
    GdiRect given;
    bool exportMode = false;
    FormSide side = FormSide::Input;
    GdiRect* link = nullptr; // set when the form draws the goods-list link
};

using FormFunction = void (*)(const FormCall&);
