#pragma once

#include <optional>

class CDib;

// Turns one image into another. Process(output) writes the result into output; Process() replaces
// the source with the result, and only when the operation succeeded.
class CImageProcessor {
public:
    explicit CImageProcessor(CDib* source) : m_pSource(source) {}
    virtual ~CImageProcessor() = default;
    CImageProcessor(const CImageProcessor&) = delete;
    CImageProcessor& operator=(const CImageProcessor&) = delete;

    // 1 done, 0 failed.
    virtual int Process(CDib* output) = 0;
    // The operation's own result; a failed operation leaves the source unchanged.
    virtual int Process();

protected:
    // What every Process(output) starts with: 0 for a missing or empty source or a missing output,
    // the in-place result when output is the source; nothing when the operation should run.
    std::optional<int> Precheck(CDib* output);

    CDib* m_pSource;
};
