#pragma once

#include "render/kit/FormFont.h"

#include <QString>

class QPaintDevice;

// How wide and how tall a text is in a form font: measured on the page's device when the
// program lays out a form, fixed in tests.
class ReimbMetrics {
public:
    virtual ~ReimbMetrics() = default;
    virtual int Width(const FormFont& font, const QString& text) const = 0;
    virtual int Height(const FormFont& font, const QString& text) const = 0;
};

// Metrics of the fonts as drawn on a device (a widget, an image or a printer).
class DeviceMetrics : public ReimbMetrics {
public:
    explicit DeviceMetrics(QPaintDevice* device) : m_device(device) {}
    int Width(const FormFont& font, const QString& text) const override;
    int Height(const FormFont& font, const QString& text) const override;

private:
    QPaintDevice* m_device;
};
