#pragma once

#include "cloud/ApiAnswer.h"

#include <QString>
#include <string>

// The body of a form request: each field as name "=" wire-encoded value, joined by "&", then the
// fixed tail "mome=''&format=json".
class CloudForm {
public:
    CloudForm& Add(const char* name, const QString& value);
    CloudForm& Add(const char* name, int value);
    // A value that travels as it stands (already encoded, or not encoded by the protocol).
    CloudForm& AddRaw(const char* name, const QString& value);
    // The fields followed by the fixed tail.
    QString Body() const;
    // The fields alone.
    QString Fields() const { return m_fields; }

    static QString Tail() { return QStringLiteral("mome=''&format=json"); }

private:
    QString m_fields;
};

// Sends a form through the generic sender to the cloud path and parses the answer. Returns the
// answer's code, or -1 when it is not JSON (answer.code is -1 then too).
int PostCloudForm(const QString& path, const QString& body, ApiAnswer& answer,
                  const std::string& smsSid = {});
