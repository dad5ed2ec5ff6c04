/*
 * Builds form bodies field by field and posts them. Add encodes its value with EncodeWireValue,
 * AddRaw appends a value unchanged, and fields are separated by "&". Body appends the fixed tail,
 * and PostCloudForm maps an answer that cannot be parsed to CloudResultCode::NotJson.
 */
#include "cloud/requests/CloudForm.h"

#include "cloud/CHttpsCommonBase.h"
#include "cloud/CloudResultCode.h"
#include "cloud/CloudUrl.h"
#include "core/Conversions.h"

CloudForm& CloudForm::Add(const char* name, const QString& value)
{
    return AddRaw(name, EncodeWireValue(value));
}

CloudForm& CloudForm::Add(const char* name, int value)
{
    return AddRaw(name, EncodeWireValue(value));
}

CloudForm& CloudForm::AddRaw(const char* name, const QString& value)
{
    if (!m_fields.isEmpty())
        m_fields += u'&';
    m_fields += QLatin1String(name) + u'=' + value;
    return *this;
}

QString CloudForm::Body() const
{
    // An empty form yields the tail alone, so the body never starts with "&".
    return m_fields.isEmpty() ? Tail() : m_fields + u'&' + Tail();
}

int PostCloudForm(const QString& path, const QString& body, ApiAnswer& answer, const std::string& smsSid)
{
    const std::string text = CHttpsCommonBase::GetYantoroAPIData(CloudUrl(path), body, smsSid);
    if (!ParseApiAnswer(text, answer))
        return CloudResultCode::NotJson;
    return answer.code;
}
