#pragma once

#include "cloud/ExcelRowList.h"
#include "cloud/InvoiceElementInfo.h"

#include <QDialog>
#include <QList>

class CGdipButton;
class CQuorvaneDoc;
class QLabel;

// "导入": imports invoice lists (code, number, date, amount, check code) from workbooks and offers
// the input template. Rows go to one sink: the document's recognition queue (m_pDoc set) or the
// dialog's own accepted and rejected lists (m_bCollectRows set); with neither, nothing is imported.
class CDlgBillInput_ExcelInput : public QDialog {
    Q_OBJECT
public:
    enum : int { IDC_DOWNLOAD = 1169, IDC_IMPORT_EXCEL = 1170, IDC_IMPORT_IMAGE = 1171, IDC_LINK = 1695 };

    explicit CDlgBillInput_ExcelInput(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    CQuorvaneDoc* m_pDoc = nullptr;
    bool m_bCollectRows = false;
    QList<InvoiceElementInfo> m_vecAcceptedRows;
    ExcelRowList m_vecRejectedRows;

    // The first rule a row breaks, or empty when it passes.
    static QString RowError(const InvoiceElementInfo& row);
    static QString RowError(const InvoiceElementInfo& row, int currentTwoDigitYear);
    // Reads one workbook into accepted and rejected rows; -1 when it cannot be opened.
    static int ReadExcelRows(const QString& path, QList<InvoiceElementInfo>& accepted,
                             ExcelRowList& rejected);

public slots:
    void OnBnClickedDownloadTemplate();
    void OnBnClickedImportExcel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One workbook as ReadExcelRows reads it.
    struct SheetRows {
        int code = 0;
        QList<InvoiceElementInfo> accepted;
        ExcelRowList rejected;
    };
    // The workbooks are read off the window's thread; false when one could not be (shown) or
    // the dialog went meanwhile.
    bool ImportInto(const QStringList& paths);

    CGdipButton* m_btnDownload;
    CGdipButton* m_btnImportExcel;
    CGdipButton* m_btnImportImage;
    QLabel* m_lblLink;
};
