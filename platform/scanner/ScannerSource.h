#pragma once

#include "platform/scanner/ScannerOption.h"

#include <QList>
#include <QString>
#include <memory>

// An opened scanner: its settable options. The session closes it when another device opens or
// the library ends; whoever still holds it then finds it closed, never freed.
class ScannerSource {
public:
    // Opens the device by the library's device name; nullptr when it cannot be opened.
    static std::unique_ptr<ScannerSource> Open(const QString& deviceName, const QString& model);
    ~ScannerSource();
    ScannerSource(const ScannerSource&) = delete;
    ScannerSource& operator=(const ScannerSource&) = delete;

    QString DeviceName() const { return m_deviceName; }
    QString Model() const { return m_model; }
    // The library's handle, nullptr once closed; use it only under ScannerLibraryLock.
    void* Handle() const { return m_handle; }
    bool IsOpen() const;
    // Releases the device; what is asked of it afterwards finds nothing.
    void Close();

    // The single-valued options that can be set now, in the driver's order; none once closed.
    QList<ScannerOption> Options() const;
    // Sets one option by name; the driver may round the value. False when refused or closed.
    bool SetOption(const QString& name, const QVariant& value);

private:
    ScannerSource(void* handle, QString deviceName, QString model);

    void* m_handle;
    QString m_deviceName;
    QString m_model;
};
