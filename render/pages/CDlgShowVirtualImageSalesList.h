#pragma once

#include "render/kit/GoodsLines.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;

// The goods lines of a VAT invoice as text, for invoices with more lines than the form shows.
class CDlgShowVirtualImageSalesList : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEditId = 1527;

    explicit CDlgShowVirtualImageSalesList(QWidget* parent = nullptr);

    GoodsLines m_vecGoodsLines; // filled by the caller before exec()

    // The text shown for goods lines: a rule line heading each line's block, then "label value"
    // for every cell whose name is known (exact names), CR LF after each.
    static QString BuildText(const GoodsLines& lines);

    // Shows the popup modally for lines; tests replace how it is shown.
    using Runner = std::function<void(QWidget* parent, const GoodsLines& lines)>;
    static void Show(QWidget* parent, const GoodsLines& lines);
    static void SetRunnerForTests(Runner runner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_editList;
};
