/*
 * Hands out the printer for a print. It uses an installed factory when there is one, otherwise the
 * print dialog. Either source then goes through the same validity check and gets the same document
 * name.
 */
#include "shell/print/PrinterSeam.h"

#include "core/widgets/MessageBox.h"

#include <QPrintDialog>

namespace {

PrinterFactory& Factory()
{
    // A function-local static, so the factory exists whenever it is first asked for; an empty
    // std::function tests false and selects the dialog.
    static PrinterFactory factory;
    return factory;
}

std::unique_ptr<QPrinter> RunPrintDialog(QWidget* parent)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

} // namespace

void SetPrinterFactory(PrinterFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent)
{
    std::unique_ptr<QPrinter> printer = Factory() ? Factory()(parent) : RunPrintDialog(parent);
    if (!printer)
        return nullptr;
    // Factory printers are checked too, so a test printer that is not valid gives null like a real
    // one.
    if (!printer->isValid()) {
        ShowMessageBox(parent, QStringLiteral("请安装PDF相应软件驱动!"), QMessageBox::Ok,
                       QMessageBox::Critical);
        return nullptr;
    }
    printer->setDocName(QStringLiteral("Invoice"));
    return printer;
}
