#pragma once

#include "platform/scanner/ScannerOption.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <memory>
#include <optional>

class ScannerSource;
class QWidget;

// The scanner's own settings ("高级设置"): one row per option the open device offers, built from
// its descriptions. OK sets the changed values on the device and remembers every value for the
// device's model, so the next opening starts from them. The dialog holds the device: a scan that
// ends meanwhile closes it, and OK then says the scanner is offline and remembers nothing.
class CDlgScannerOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgScannerOptions(std::shared_ptr<ScannerSource> source, QWidget* parent = nullptr);

    // The editor of an option by its name (tests), or nullptr.
    QWidget* Editor(const QString& name) const { return m_editors.value(name); }

public slots:
    void accept() override;

private:
    QWidget* MakeEditor(const ScannerOption& option);
    QVariant EditedValue(const ScannerOption& option) const;
    // The values the device holds after the edits, or nothing when it was closed.
    std::optional<QList<ScannerOption>> SetEditedValues();

    std::shared_ptr<ScannerSource> m_source;
    QList<ScannerOption> m_options;
    QMap<QString, QWidget*> m_editors;
};
