#pragma once

#include <QPrinter>
#include <functional>
#include <memory>

class QWidget;

// The one way the program reaches a printer: the print dialog (no page ranges; printing to a
// file stays, since on many machines it is the only target), then a check that the printer is
// usable. Tests install a factory that hands out a printer of their own instead.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>(QWidget* parent)>;

// Replaces the print dialog (an empty factory restores it).
void SetPrinterFactory(PrinterFactory factory);

// The chosen printer, with the document name "Invoice"; null when the user cancelled or when the
// printer is not valid ("请安装PDF相应软件驱动!" has then been shown).
std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent);
