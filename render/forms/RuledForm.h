#pragma once

#include "core/records/InvoiceRecord.h"
#include "render/kit/GdiRect.h"

#include <QColor>
#include <span>
#include <vector>

class FormCanvas;

// The ruled vehicle invoices (new and used cars): a title, a header with code, number and date,
// bands of rules with captions and values, and a footer line. Each form is a table of these.
struct RuledBand {
    int rows;
    std::vector<double> rules;
    double partialRuleFrom = -1; // a rule after the first row from this fraction to the right edge
};

// A text in a band: x from and to (frame fractions), rows from and to (in u, or in thirds of two
// rows); for values `text` is the JSON key.
struct RuledCell {
    int band;
    const char* text;
    double x0, x1;
    double top, bottom;
    bool thirds = false;
    bool money = false; // "¥ " before the value
};

struct RuledFooterText {
    const char* text;
    double x0;
};

struct RuledFormSpec {
    const char* title;
    const char* titleFace;
    int rowsPerFrame; // u = trunc(H / rowsPerFrame)
    std::span<const RuledBand> bands;
    std::span<const RuledCell> captions;
    std::span<const RuledCell> values;
    std::span<const RuledFooterText> footer;
};

// Draws the form's lines and texts over a frame whose background and watermark are drawn.
void DrawRuledForm(FormCanvas& canvas, const GdiRect& frame, const InvoiceRecord& record,
                   const RuledFormSpec& form, const QColor& footerColour);
