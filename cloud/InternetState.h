#pragma once

#include <QString>
#include <optional>

// TRUE when the computer has a network interface that is up and carries an address other than
// a loopback one.
bool IsInternetConnected();

// Replaces the answer of IsInternetConnected (tests force "offline"); nullopt restores it.
void SetInternetConnectedOverride(std::optional<bool> connected);

// The offline test of the senders: loopback hosts count as online unless a test forced the
// answer through SetInternetConnectedOverride.
bool IsOnlineForHost(const QString& host);

// True for "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool IsLoopbackHost(const QString& host);
