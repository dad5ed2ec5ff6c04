#pragma once

#include "platform/scanner/ScannerOption.h"

#include <QDialog>
#include <QList>
#include <QMap>

class ScannerSource;
class QWidget;

// The scanner's own settings ("高级设置"): one row per option the open device offers, built from
// its descriptions. OK sets the changed values on the device and remembers every value for the
// device's model, so the next opening starts from them.
class CDlgScannerOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgScannerOptions(ScannerSource& source, QWidget* parent = nullptr);

    // The editor of an option by its name (tests), or nullptr.
    QWidget* Editor(const QString& name) const { return m_editors.value(name); }

public slots:
    void accept() override;

private:
    QWidget* MakeEditor(const ScannerOption& option);
    QVariant EditedValue(const ScannerOption& option) const;

    ScannerSource& m_source;
    QList<ScannerOption> m_options;
    QMap<QString, QWidget*> m_editors;
};
