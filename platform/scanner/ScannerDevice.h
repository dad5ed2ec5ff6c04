#pragma once

#include <QString>

// One imaging device as the scanner library reports it.
struct ScannerDevice {
    QString name;   // the library's device name, by which a session opens it ("test:0")
    QString vendor; // "Noname"
    QString model;  // the model name the program compares with its supported models
    QString type;   // "virtual device", "flatbed scanner", ...
};
