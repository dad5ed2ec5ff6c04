#pragma once

#include "core/image/CDib.h"

// The image type that all code creates. Copies are deep and keep the source path.
class CRawImage : public CDib {
public:
    CRawImage() = default;
    CRawImage(const CDib& source) { CopyWithPath(source); }
    CRawImage(const CRawImage& source) : CDib() { CopyWithPath(source); }
    CRawImage& operator=(const CDib& source)
    {
        if (&source != this)
            CopyWithPath(source);
        return *this;
    }
    CRawImage& operator=(const CRawImage& source) { return operator=(static_cast<const CDib&>(source)); }

private:
    void CopyWithPath(const CDib& source)
    {
        CopyFrom(source);
        SetSourcePath(source.GetSourcePath());
    }
};
