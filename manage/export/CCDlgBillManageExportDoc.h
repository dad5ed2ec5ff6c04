#pragma once

#include "core/records/ExportTemplateInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QFileDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// The save dialog of every export: where to, as what (an Excel workbook laid out by an export
// template, image files or PDF) and with which images. The caller fills m_vecRecords, runs it
// and, when accepted, reads the choices; the target is GetPathName() + m_strFileExt. Accepting an
// Excel export also rebuilds the settings' export columns from the chosen template.
class CCDlgBillManageExportDoc : public QFileDialog {
    Q_OBJECT
public:
    static constexpr int kIdTemplate = 1504, kIdOpenFile = 1264, kIdMultiPage = 1268, kIdSinglePage = 1269,
                         kIdExcelGroup = 1280, kIdImageGroup = 1281, kIdInvoice = 1725, kIdAnnex = 1726,
                         kIdVoucher = 1727;
    enum FileType { kTypeExcel = 1, kTypeJpg = 2, kTypePdf = 3 };

    explicit CCDlgBillManageExportDoc(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // The names the dialog proposes carry the server's date: it is learnt off the UI thread
    // before the dialog is built, when it is not known yet. False when the wait did not end.
    static bool PrepareServerDate(QObject* owner);

    // The 1-based index of the chosen file type.
    int GetFilterIndex() const;
    // The chosen path without the extension that the export appends.
    QString GetPathName() const;
    // True while the name box still holds the name the dialog proposed last.
    bool IsProposedNameUntouched() const;
    // The name proposed for image output: the per-invoice names or the one multi-page name.
    QString BuildImageFileName() const;

    QLineEdit* m_pFileNameEdit = nullptr;
    int m_nSheetKind = -1; // Excel: 1 by goods lines, 2 by invoices
    QRadioButton* m_pBtnMultiPage = nullptr;
    QRadioButton* m_pBtnSinglePage = nullptr;
    int m_nPageMode = -1; // images or PDF: 1 one file per image, 2 one multi-page file
    int m_nReserved = 0;
    QCheckBox* m_pBtnOpenFile = nullptr;
    int m_bOpenFile = 0;
    QString m_strFileExt; // ".xlsx", ".jpg" or ".pdf", set on accepting
    ExportTemplateInfo m_ExportTemplate;
    QList<InvoiceRecord> m_vecRecords; // set by the caller before the dialog runs
    bool m_bExportInvoice = true;
    bool m_bExportAnnex = false;
    bool m_bExportVoucher = false;

public slots:
    void OnTypeChange();
    void OnBnClickedMultiPage();
    void OnBnClickedSinglePage();
    void OnCbnSelchangeTemplate();
    void accept() override;

protected:
    // Non-zero refuses the name and keeps the dialog open.
    virtual int OnFileNameOK();

private:
    QWidget* BuildPanel();
    void OnInitDone();
    void SetProposedName(const QString& name);
    void EnableImageKinds(bool enable);
    // False when no image kind is ticked.
    bool ReadImageKinds();
    // False when the user keeps an existing target.
    bool ConfirmReplace(const QString& path);
    void BuildExportColumns();

    QComboBox* m_pComboTemplate = nullptr;
    QGroupBox* m_pExcelGroup = nullptr;
    QGroupBox* m_pImageGroup = nullptr;
    QCheckBox* m_pBtnInvoice = nullptr;
    QCheckBox* m_pBtnAnnex = nullptr;
    QCheckBox* m_pBtnVoucher = nullptr;
    QString m_strProposedName;
};
