#pragma once

#include <QFileDialog>

class QPushButton;

// The import file dialog: several files of the picture, Excel, PDF, OFD and XML kinds, and under
// it the button that saves the cloud service's Excel input template.
class CCDlgBillManageImportDoc : public QFileDialog {
    Q_OBJECT
public:
    explicit CCDlgBillManageImportDoc(QWidget* parent = nullptr);

    static constexpr int kIdDownloadTemplate = 1696;
    // The filter shown, and the patterns it stands for.
    struct Filter {
        const char16_t* text;
        const char* patterns;
    };
    static const Filter kFilters[9];

    QPushButton* TemplateButton() const { return m_pTemplateButton; }
    // The 0-based filter chosen now.
    int FilterIndex() const;
    void SelectFilterIndex(int index);

public slots:
    void OnTypeChange();
    void OnBnClickedDownloadTemplate();

private:
    QPushButton* m_pTemplateButton;
};
