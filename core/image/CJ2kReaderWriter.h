#pragma once

#include <QString>

class CDib;

// JPEG 2000 codestreams (".j2k") through OpenJPEG. A codestream carries no resolution, so images
// read from one are 300 x 300 dpi.
class CJ2kReaderWriter {
public:
    // 1 read, 0 not read (undecodable data, or a frame that is neither grey nor three equal
    // colour components).
    int Read(CDib* image, const QString& path, int parameter);
    // 8- and 24-bit images only; 1 when a file was written, else 0. The option is not used.
    int Write(CDib* image, const QString& path, unsigned int option);
};
