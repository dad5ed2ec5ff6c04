#pragma once

#include <QString>

// What the shell asks of the capture view (its window is made by the capture section and handed
// to the shell through this interface).
class ICaptureSection {
public:
    virtual ~ICaptureSection() = default;

    enum InputMode { kInputScanner = 1, kInputFileImport = 5 };
    virtual void SetInputMode(int mode) = 0;
    // True while a scan runs.
    virtual bool IsScanning() const = 0;
    // The scanner kit's session, which every scan of the program shares: open once a scan
    // started it, until a failure ended it.
    virtual bool IsScannerSessionOpen() const = 0;
    virtual void SetScannerSessionOpen(bool open) = 0;
    // Selects the top item of the month tree.
    virtual void SelectMonthTreeTop() = 0;
    // The text of the upload-state filter ("全部" shows every state).
    virtual void SetUploadStateFilter(const QString& text) = 0;

    // Resets the list filters and starts the scan worker (scanner mode) or the file import (file
    // mode); refuses with "正在进行扫描或导入操作，请稍后！" while either runs.
    virtual void AddInvoiceInfo() = 0;
    // Rebuilds the list columns, with the upload-state column when data push is on.
    virtual void BuildListColumns() = 0;
    // Recomputes and shows "共%d页  共%d条".
    virtual void UpdatePageLabel() = 0;
    // Shows or hides the upload button, the upload-state filter and the upload column.
    virtual void ShowUploadControls(int pushSwitch) = 0;
    // Reads every filter and reloads page 1; refused while recognition runs.
    virtual void OnBnClickedQuery() = 0;
    // Exports the ticked rows.
    virtual void ExportSelected() = 0;
};
