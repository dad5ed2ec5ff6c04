/*
 * Saves the client's endpoints, points the cloud base address at a local peer answering in the
 * wire encoding, and puts the saved endpoints back on destruction.
 */
#include "FixedAnswer.h"

#include "core/Conversions.h"

namespace {

std::string WireAnswer(const std::string& json)
{
    return EncodeWireValue(QString::fromUtf8(json)).toStdString();
}

} // namespace

FixedAnswer::FixedAnswer(const std::string& json) : m_former(GetCloudEndpoints()), m_peer(WireAnswer(json))
{
    CloudEndpoints endpoints = m_former;
    endpoints.cloudBaseUrl = QString::fromStdString(m_peer.BaseUrl());
    SetCloudEndpoints(endpoints);
}

FixedAnswer::~FixedAnswer()
{
    SetCloudEndpoints(m_former);
}

void FixedAnswer::Answer(const std::string& json)
{
    m_peer.SetResponseBody(WireAnswer(json));
}
