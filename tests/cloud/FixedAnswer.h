#pragma once

#include "RawHttpPeer.h"

#include "cloud/CloudEndpoints.h"

#include <string>

// Points the client at a local peer that answers every request with one JSON text (sent in the
// wire encoding), until Answer changes it; the client's former endpoints come back at the end.
class FixedAnswer {
public:
    explicit FixedAnswer(const std::string& json);
    ~FixedAnswer();
    FixedAnswer(const FixedAnswer&) = delete;
    FixedAnswer& operator=(const FixedAnswer&) = delete;

    void Answer(const std::string& json);
    RawHttpPeer& Peer() { return m_peer; }

private:
    CloudEndpoints m_former;
    RawHttpPeer m_peer;
};
