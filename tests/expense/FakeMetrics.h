#pragma once

#include "expense/forms/ReimbMetrics.h"

// Metrics of a fixed-pitch font: every character as wide and as tall as the font's pixel height.
class FakeMetrics : public ReimbMetrics {
public:
    int Width(const FormFont& font, const QString& text) const override
    {
        return static_cast<int>(text.size()) * font.pixelHeight();
    }
    int Height(const FormFont& font, const QString&) const override { return font.pixelHeight(); }
};
