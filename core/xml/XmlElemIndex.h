#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One element of a document, by position in the document text.
struct XmlElemPos {
    static constexpr uint32_t kFirstChild = 0x80000;
    static constexpr uint32_t kNotEnded = 0x100000;
    static constexpr uint32_t kIllData = 0x200000;
    static constexpr uint32_t kIllFormed = 0x800000; // on entry 0 only
    static constexpr uint32_t kRemoved = 0x20000;
    static constexpr int kMaxStartTag = 0x3FFFFF;
    static constexpr int kMaxEndTag = 0x3FF;

    uint32_t nStart = 0;
    uint32_t nLength = 0;
    uint32_t nTagLengths = 0; // start tag in the low 22 bits, end tag in the high 10
    uint32_t nFlags = 0;      // level in the low 16 bits
    uint32_t iElemParent = 0;
    uint32_t iElemChild = 0;
    uint32_t iElemNext = 0;
    uint32_t iElemPrev = 0; // for a first child: the parent's last child

    int Start() const { return int(nStart); }
    int Length() const { return int(nLength); }
    int End() const { return int(nStart + nLength); }
    int StartTagLen() const { return int(nTagLengths & kMaxStartTag); }
    int EndTagLen() const { return int(nTagLengths >> 22); }
    void SetStartTagLen(int n) { nTagLengths = (nTagLengths & ~uint32_t(kMaxStartTag)) | uint32_t(n); }
    void SetEndTagLen(int n) { nTagLengths = (nTagLengths & uint32_t(kMaxStartTag)) | (uint32_t(n) << 22); }
    int Level() const { return int(nFlags & 0xFFFF); }
    void SetLevel(int level) { nFlags = (nFlags & ~0xFFFFu) | uint32_t(level & 0xFFFF); }
    bool Has(uint32_t flag) const { return (nFlags & flag) != 0; }
    bool IsEmptyElement() const { return EndTagLen() == 0 && !Has(kNotEnded); }
};

// The element index: segments of 65,536 entries, an index value carrying the segment in its high
// 16 bits and the slot in its low 16 bits. Growth never moves more than one segment.
class XmlElemIndex {
public:
    static constexpr int kSegment = 0x10000;

    XmlElemPos& operator[](int i) { return m_segments[std::size_t(i >> 16)][std::size_t(i & 0xFFFF)]; }
    const XmlElemPos& operator[](int i) const
    {
        return m_segments[std::size_t(i >> 16)][std::size_t(i & 0xFFFF)];
    }
    int Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_capacity == 0; }
    void Release()
    {
        m_segments.clear();
        m_capacity = 0;
    }
    // Makes room for at least `needed` entries.
    void Reserve(int needed)
    {
        while (m_capacity < needed) {
            if (m_segments.empty() || int(m_segments.back().size()) == kSegment)
                m_segments.emplace_back();
            auto& last = m_segments.back();
            const int room = kSegment - int(last.size());
            const int add = needed - m_capacity < room ? needed - m_capacity : room;
            last.resize(last.size() + std::size_t(add));
            m_capacity += add;
        }
    }
    // Grows to one and a half times the current size, at least to `needed`.
    void Grow(int needed)
    {
        const int target = m_capacity + m_capacity / 2;
        Reserve(target > needed ? target : needed);
    }

private:
    std::vector<std::vector<XmlElemPos>> m_segments;
    int m_capacity = 0;
};
