#pragma once

#include "core/xml/XmlElemIndex.h"

#include <QString>
#include <vector>

#include <cstddef>

// The program's XML reader and writer: one UTF-16 text plus an index of element positions inside
// it. Parsing is lenient and records what was wrong in the result text; edits splice the text in
// place and shift the positions behind them.
class CXmlDocument {
public:
    // AddElem flags
    enum : int {
        AddCData = 0x01,            // the value as a CDATA section
        AddNoLines = 0x02,          // no line breaks
        AddSpaceBeforeSlash = 0x04, // " />" for an empty element
        AddKeepReferences = 0x08,   // keep entity references already in the value
        AddNoEnd = 0x10,            // "<name>" without an end tag (empty value only)
        EscapeQuotes = 0x100,
        AddBefore = 0x2000,
        AddAsChild = 0x4000,
    };
    // Byte-order mark that the loaded file had; Save writes it back.
    enum : int { BomUtf16LE = 0x01, BomUtf8 = 0x04, BomUtf16BE = 0x80 };
    // Tag names longer than this cannot be indexed and count as ill-formed.
    static constexpr int kMaxTagName = 1020;

    CXmlDocument() = default;
    explicit CXmlDocument(const QString& text) { SetDoc(text); }

    bool SetDoc(const QString& text);
    bool SetDoc(std::nullptr_t); // empties the text and releases the index
    const QString& GetDoc() const { return m_strDoc; }
    const QString& GetResult() const { return m_strResult; }
    int GetDocFlags() const { return m_nDocFlags; }
    void SetDocFlags(int flags) { m_nDocFlags = flags; }

    bool Load(const QString& path);
    bool Save(const QString& path);
    // The bytes Save writes, for a caller that writes the file itself.
    QByteArray EncodedDoc();
    static QString GetDeclaredEncoding(const QString& text);

    bool IsWellFormed() const;
    bool FindElem(const QString& name = QString());
    bool FindChildElem(const QString& name = QString());
    bool IntoElem();
    bool OutOfElem();
    // Resets navigation to before the first top-level element.
    void ResetPos();

    QString GetAttrib(const QString& name) const { return AttribAt(m_iPos, name); }
    QString GetChildAttrib(const QString& name) const { return AttribAt(m_iPosChild, name); }
    bool SetAttrib(const QString& name, const QString& value) { return SetAttribAt(m_iPos, name, value); }
    bool SetAttrib(const QString& name, int value)
    {
        return SetAttribAt(m_iPos, name, QString::number(value));
    }
    bool SetChildAttrib(const QString& name, const QString& value)
    {
        return SetAttribAt(m_iPosChild, name, value);
    }
    bool SetChildAttrib(const QString& name, int value)
    {
        return SetAttribAt(m_iPosChild, name, QString::number(value));
    }
    // The tag name of the main or child position, empty when there is none.
    QString GetTagName() const { return TagNameAt(m_iPos); }
    QString GetChildTagName() const { return TagNameAt(m_iPosChild); }

    bool AddElem(const QString& name, const QString& value = QString(), int flags = 0)
    {
        return AddElemAt(name, value, flags);
    }
    bool AddChildElem(const QString& name, const QString& value = QString(), int flags = 0)
    {
        return AddElemAt(name, value, flags | AddAsChild);
    }
    // Removes the main element; the previous sibling becomes the main position.
    bool RemoveElem();
    // Removes the child element; the previous sibling becomes the child position.
    bool RemoveChildElem();

    static QString EscapeText(const QString& text, int flags = 0);
    static QString UnescapeText(const QString& text);

private:
    bool ParseDoc();
    void ResetIndex();
    int NewEntry();
    void LinkLast(int iParent, int iPos);
    void Link(int iParent, int iRef, int iPos, bool before);
    void Unlink(int iPos);
    void CloseUnended(const std::vector<int>& chain, int offset2);
    void ShiftLevels(int iFirst, int delta);
    void MarkIll(int iParent);
    void Adjust(int offset, int delta, int iAncestor);
    QString TagNameAt(int iPos) const;
    QString AttribAt(int iPos, const QString& name) const;
    bool SetAttribAt(int iPos, const QString& name, const QString& value);
    bool AddElemAt(const QString& name, const QString& value, int flags);
    int RemoveAt(int iPos);

    QString m_strDoc;
    QString m_strResult;
    int m_iPosParent = 0;
    int m_iPos = 0;
    int m_iPosChild = 0;
    int m_iPosFree = 1;
    int m_iPosDeleted = 0;
    int m_nNodeType = 0;
    int m_nNodeOffset = 0;
    int m_nNodeLength = 0;
    int m_nDocFlags = 0;
    XmlElemIndex m_index;

    friend class XmlFilePos;
};
