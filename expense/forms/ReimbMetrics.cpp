/*
 * Measures form text with Qt font metrics bound to the page's paint device, so sizes match what
 * that device draws.
 */
#include "expense/forms/ReimbMetrics.h"

#include <QFontMetrics>

int DeviceMetrics::Width(const FormFont& font, const QString& text) const
{
    return QFontMetrics(font.toQFont(), m_device).horizontalAdvance(text);
}

int DeviceMetrics::Height(const FormFont& font, const QString& text) const
{
    Q_UNUSED(text);
    return QFontMetrics(font.toQFont(), m_device).height();
}
