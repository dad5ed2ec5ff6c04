/*
 * Keeps the XML text in m_strDoc and a flat index of element positions in m_index, where entry 0
 * stands for the whole document. Each element entry records its start offset, length, tag lengths
 * and level, plus its parent, its first child and its sibling links; a first child's iElemPrev
 * names the last sibling, while iElemNext ends at 0. ParseDoc builds the index from the lexer and
 * writes problems into m_strResult. A cursor of parent, current element and current child drives
 * the Find, Into and Out calls. Edits splice the text and then move later offsets and ancestor
 * lengths through Adjust.
 */
#include "core/xml/CXmlDocument.h"

#include "core/xml/XmlEntities.h"
#include "core/xml/XmlNodeLexer.h"
#include "core/xml/XmlResultText.h"

#include <vector>

using xmllex::NodeKind;
using xmllex::XmlNode;

namespace {

// AddElemAt puts added elements on lines of their own with this, unless AddNoLines is given.
const QString kEol = QStringLiteral("\r\n");

} // namespace

bool CXmlDocument::SetDoc(const QString& text)
{
    m_strDoc = text;
    m_strResult.clear();
    return ParseDoc();
}

// Clears the text and releases the index. The reparse of empty text records no root error but
// returns false, since there is no root element.
bool CXmlDocument::SetDoc(std::nullptr_t)
{
    m_strDoc.clear();
    m_strResult.clear();
    m_index.Release();
    return ParseDoc();
}

void CXmlDocument::ResetPos()
{
    m_iPosParent = m_iPos = m_iPosChild = 0;
    m_nNodeType = m_nNodeOffset = m_nNodeLength = 0;
}

// Entry 0 spans the whole text and new entries start at 1. The guess is one entry per 64
// characters plus 8: a 1000-character text reserves 23.
void CXmlDocument::ResetIndex()
{
    ResetPos();
    m_iPosFree = 1;
    m_iPosDeleted = 0;
    m_index.Reserve(int(m_strDoc.size() / 64) + 8);
    m_index[0] = XmlElemPos{};
    m_index[0].nLength = uint32_t(m_strDoc.size());
}

// Entries come only from m_iPosFree, growing the index by at least one when it is full. Each entry
// starts zeroed.
int CXmlDocument::NewEntry()
{
    if (m_iPosFree >= m_index.Capacity())
        m_index.Grow(m_iPosFree + 1);
    const int i = m_iPosFree++;
    m_index[i] = XmlElemPos{};
    return i;
}

void CXmlDocument::LinkLast(int iParent, int iPos)
{
    Link(iParent, 0, iPos, false);
}

// Inserts iPos among iParent's children: first when none exist; at the end when iRef is 0 and not
// before; at the front when iRef is 0 and before. Otherwise it goes before or after iRef. The
// first child keeps kFirstChild, and its iElemPrev always names the last sibling.
void CXmlDocument::Link(int iParent, int iRef, int iPos, bool before)
{
    XmlElemPos& node = m_index[iPos];
    node.iElemParent = uint32_t(iParent);
    const int first = int(m_index[iParent].iElemChild);
    if (!first) {
        m_index[iParent].iElemChild = uint32_t(iPos);
        node.nFlags |= XmlElemPos::kFirstChild;
        node.iElemPrev = uint32_t(iPos);
        node.iElemNext = 0;
        return;
    }
    if (!iRef && before)
        iRef = first;
    if (!iRef) {
        const int last = int(m_index[first].iElemPrev);
        m_index[last].iElemNext = uint32_t(iPos);
        node.iElemPrev = uint32_t(last);
        node.iElemNext = 0;
        m_index[first].iElemPrev = uint32_t(iPos);
    } else if (before && iRef == first) {
        node.iElemPrev = m_index[first].iElemPrev;
        node.iElemNext = uint32_t(first);
        m_index[first].iElemPrev = uint32_t(iPos);
        // The old first child hands over the flag and the parent's child pointer, and the newcomer
        // inherits the last-sibling link.
        m_index[first].nFlags &= ~XmlElemPos::kFirstChild;
        node.nFlags |= XmlElemPos::kFirstChild;
        m_index[iParent].iElemChild = uint32_t(iPos);
    } else if (before) {
        const int prev = int(m_index[iRef].iElemPrev);
        m_index[prev].iElemNext = uint32_t(iPos);
        node.iElemPrev = uint32_t(prev);
        node.iElemNext = uint32_t(iRef);
        m_index[iRef].iElemPrev = uint32_t(iPos);
    } else {
        const int next = int(m_index[iRef].iElemNext);
        node.iElemPrev = uint32_t(iRef);
        node.iElemNext = uint32_t(next);
        m_index[iRef].iElemNext = uint32_t(iPos);
        // When iRef was the last child, the first child's iElemPrev must now name the new last
        // one.
        m_index[next ? next : first].iElemPrev = uint32_t(iPos);
    }
}

// Detaches iPos from its siblings but keeps its parent and children, which RemoveAt still walks.
// Removing the only child leaves the parent's iElemChild at 0.
void CXmlDocument::Unlink(int iPos)
{
    XmlElemPos& e = m_index[iPos];
    XmlElemPos& parent = m_index[int(e.iElemParent)];
    const int first = int(parent.iElemChild);
    // The next sibling takes over the first-child flag and the link to the last sibling.
    if (e.Has(XmlElemPos::kFirstChild)) {
        parent.iElemChild = e.iElemNext;
        if (e.iElemNext) {
            m_index[int(e.iElemNext)].nFlags |= XmlElemPos::kFirstChild;
            m_index[int(e.iElemNext)].iElemPrev = e.iElemPrev;
        }
    } else {
        m_index[int(e.iElemPrev)].iElemNext = e.iElemNext;
        // A removed last child passes its previous sibling to the first child's last-sibling link.
        m_index[int(e.iElemNext ? e.iElemNext : uint32_t(first))].iElemPrev = e.iElemPrev;
    }
    e.nFlags &= ~XmlElemPos::kFirstChild;
    e.iElemNext = e.iElemPrev = 0;
}

// Recurses through the whole subtree, as deep as the subtree is.
void CXmlDocument::ShiftLevels(int iPos, int delta)
{
    m_index[iPos].SetLevel(m_index[iPos].Level() + delta);
    for (int c = int(m_index[iPos].iElemChild); c; c = int(m_index[c].iElemNext))
        ShiftLevels(c, delta);
}

// The document flag makes IsWellFormed fail; the element flag marks which element held the bad
// data.
void CXmlDocument::MarkIll(int iParent)
{
    m_index[0].nFlags |= XmlElemPos::kIllFormed;
    m_index[iParent].nFlags |= XmlElemPos::kIllData;
}

// Elements without their end tag keep only their start tags; their children become their
// following siblings. `chain` holds open elements, each the last child of the one before, the
// outermost first: they all end at once, so every node moves a single time.
void CXmlDocument::CloseUnended(const std::vector<int>& chain, int offset2)
{
    // Example "<r><a><b><c/></r>": the chain is a, b. Then a, b and c all become children of r at
    // a's level, and c rises two levels.
    if (chain.empty())
        return;
    m_index[0].nFlags |= XmlElemPos::kIllFormed;
    const int outer = chain.front();
    const int parent = int(m_index[outer].iElemParent);
    const int level = m_index[outer].Level();

    // In document order: each element, then its children but the next element of the chain.
    std::vector<int> siblings;
    bool illData = false;
    for (size_t i = 0; i < chain.size(); ++i) {
        const int iPos = chain[i];
        const int next = i + 1 < chain.size() ? chain[i + 1] : 0;
        siblings.push_back(iPos);
        for (int c = int(m_index[iPos].iElemChild); c; c = int(m_index[c].iElemNext))
            if (c != next) {
                siblings.push_back(c);
                // A child of chain[i] rises i + 1 levels to stand beside the outermost element.
                ShiftLevels(c, -int(i + 1));
            }
        XmlElemPos& e = m_index[iPos];
        e.nFlags |= XmlElemPos::kNotEnded;
        e.SetEndTagLen(0);
        // The element shrinks to its start tag; with no end tag, its length is the start tag's.
        e.nLength = uint32_t(e.StartTagLen());
        e.iElemChild = 0;
        e.SetLevel(level);
        // Bad data of an unended element now lies in its parent, so the flag moves up.
        illData = illData || e.Has(XmlElemPos::kIllData);
        e.nFlags &= ~XmlElemPos::kIllData;
    }

    // The outermost element is its parent's last child: the others follow it.
    for (size_t k = 1; k < siblings.size(); ++k) {
        XmlElemPos& s = m_index[siblings[k]];
        s.iElemParent = uint32_t(parent);
        s.nFlags &= ~XmlElemPos::kFirstChild;
        s.iElemPrev = uint32_t(siblings[k - 1]);
        m_index[siblings[k - 1]].iElemNext = uint32_t(siblings[k]);
    }
    m_index[siblings.back()].iElemNext = 0;
    // The parent's first child must point at the new last sibling.
    m_index[int(m_index[parent].iElemChild)].iElemPrev = uint32_t(siblings.back());
    if (illData)
        m_index[parent].nFlags |= XmlElemPos::kIllData;

    // Reported innermost first. offset2 is the position the caller passes: one before the closing
    // end tag's name, or the text's length at the end.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        AddXmlResult(m_strResult, "unended_start_tag",
                     {{"tagname", TagNameAt(*it)},
                      {"offset", QString::number(m_index[*it].Start())},
                      {"offset2", QString::number(offset2)}});
}

// Start tags are appended as the last child of the innermost open element, and empty tags are not
// pushed. An end tag closes the nearest open element with its name, and every element inside that
// one ends unended. Lone end tags, tags too long to record and lexer errors mark the data
// ill-formed, but parsing goes on.
bool CXmlDocument::ParseDoc()
{
    ResetIndex();
    struct Open {
        int iPos;
        int nameStart;
        int nameLength;
    };
    std::vector<Open> stack;
    // The open elements from stack[from] inwards.
    auto openChain = [](const std::vector<Open>& open, size_t from) {
        std::vector<int> chain;
        for (size_t i = from; i < open.size(); ++i)
            chain.push_back(open[i].iPos);
        return chain;
    };
    const QStringView text(m_strDoc);
    int iParent = 0;
    auto nameOf = [&](int start, int length) { return text.mid(start, length); };
    for (int pos = 0;;) {
        const XmlNode node = xmllex::NextNode(text, pos);
        if (node.kind == NodeKind::End)
            break;
        pos = node.start + node.length;
        // A name over kMaxTagName or a tag over the size the entry's packed fields can hold.
        const bool tooLong = (node.kind == NodeKind::StartTag || node.kind == NodeKind::EndTag) &&
                             (node.nameLength > kMaxTagName ||
                              node.length > (node.kind == NodeKind::StartTag ? XmlElemPos::kMaxStartTag
                                                                             : XmlElemPos::kMaxEndTag));
        if (tooLong) {
            // Positions of such a tag cannot be recorded: treat it as ill-formed data.
            MarkIll(iParent);
            AddXmlResult(m_strResult, "tag_too_long", {{"offset", QString::number(node.start)}});
            continue;
        }
        if (node.kind == NodeKind::StartTag) {
            const int i = NewEntry();
            m_index[i].nStart = uint32_t(node.start);
            m_index[i].SetStartTagLen(node.length);
            // The level is the number of open elements, so the root has level 0.
            m_index[i].SetLevel(int(stack.size()));
            LinkLast(iParent, i);
            if (node.emptyTag) {
                m_index[i].nLength = uint32_t(node.length);
            } else {
                stack.push_back({i, node.nameStart, node.nameLength});
                iParent = i;
            }
        } else if (node.kind == NodeKind::EndTag) {
            const QStringView name = nameOf(node.nameStart, node.nameLength);
            // Searches from the innermost element outwards: in "<a><b></a>", the "</a>" finds a,
            // and b is closed as unended.
            int found = int(stack.size()) - 1;
            while (found >= 0 &&
                   nameOf(stack[size_t(found)].nameStart, stack[size_t(found)].nameLength) != name)
                --found;
            if (found < 0) {
                MarkIll(iParent);
                AddXmlResult(m_strResult, "lone_end_tag",
                             {{"tagname", name.toString()}, {"offset", QString::number(node.start)}});
                continue;
            }
            CloseUnended(openChain(stack, size_t(found) + 1), node.nameStart - 1);
            stack.resize(size_t(found) + 1);
            XmlElemPos& e = m_index[stack.back().iPos];
            // Runs from the start tag's '<' to the end tag's end: "<a>x</a>" at offset 0 gives 8.
            e.nLength = uint32_t(node.start + node.length) - e.nStart;
            e.SetEndTagLen(node.length);
            stack.pop_back();
            iParent = stack.empty() ? 0 : stack.back().iPos;
        } else if (node.kind == NodeKind::Error) {
            MarkIll(iParent);
            const QByteArray entry = node.error.toLatin1();
            if (node.errorType.isEmpty())
                AddXmlResult(m_strResult, entry.constData(), {{"offset", QString::number(node.start)}});
            else
                AddXmlResult(m_strResult, entry.constData(),
                             {{"type", node.errorType}, {"offset", QString::number(node.start)}});
        }
    }
    // Anything still open when the text ends is unended.
    CloseUnended(openChain(stack, 0), int(text.size()));
    stack.clear();
    m_index[0].nLength = uint32_t(text.size());
    const int root = int(m_index[0].iElemChild);
    // Non-empty text with no element reports no_root_element, and a second top-level element
    // reports root_has_sibling. Empty text reports neither but is still not well-formed.
    if (!text.isEmpty() && !root)
        AddXmlResult(m_strResult, "no_root_element");
    else if (root && m_index[root].iElemNext)
        AddXmlResult(m_strResult, "root_has_sibling");
    // The cursor starts at document level, so the first FindElem finds the root.
    ResetPos();
    return IsWellFormed();
}

bool CXmlDocument::IsWellFormed() const
{
    // Needs no kIllFormed flag and exactly one top-level element.
    if (m_index.IsEmpty() || m_index[0].Has(XmlElemPos::kIllFormed))
        return false;
    const int root = int(m_index[0].iElemChild);
    return root && !m_index[root].iElemNext;
}

QString CXmlDocument::TagNameAt(int iPos) const
{
    if (!iPos)
        return QString();
    // The +1 skips the '<'; entry 0 is the document and has no name.
    const int start = m_index[iPos].Start() + 1;
    return m_strDoc.mid(start, xmllex::TagNameLength(m_strDoc, start));
}

bool CXmlDocument::FindElem(const QString& name)
{
    if (m_index.IsEmpty())
        return false;
    // Continues after the current element, or starts at the parent's first child when there is
    // none. Two FindElem("item") calls step to the first and the second item.
    int i = int(m_iPos ? m_index[m_iPos].iElemNext : m_index[m_iPosParent].iElemChild);
    for (; i; i = int(m_index[i].iElemNext)) {
        // An empty name matches any element.
        if (name.isEmpty() || xmllex::NameMatches(name, TagNameAt(i))) {
            m_iPos = i;
            m_iPosParent = int(m_index[i].iElemParent);
            m_iPosChild = 0;
            m_nNodeType = 1;
            m_nNodeOffset = m_nNodeLength = 0;
            return true;
        }
    }
    return false;
}

bool CXmlDocument::FindChildElem(const QString& name)
{
    // With no current element, the next element at this level is taken first; the cursor stays
    // there even when no child then matches.
    if (!m_iPos && !FindElem())
        return false;
    // Continues after the current child, so repeated calls walk the matching children in order.
    int i = int(m_iPosChild ? m_index[m_iPosChild].iElemNext : m_index[m_iPos].iElemChild);
    for (; i; i = int(m_index[i].iElemNext)) {
        if (name.isEmpty() || xmllex::NameMatches(name, TagNameAt(i))) {
            m_iPosChild = i;
            m_iPos = int(m_index[i].iElemParent);
            m_iPosParent = int(m_index[m_iPos].iElemParent);
            m_nNodeType = 1;
            m_nNodeOffset = m_nNodeLength = 0;
            return true;
        }
    }
    return false;
}

bool CXmlDocument::IntoElem()
{
    if (!m_iPos || m_nNodeType != 1)
        return false;
    m_iPosParent = m_iPos;
    // The current child, possibly none, becomes the current element. With none, type 0 makes the
    // next FindElem start at the first child.
    m_iPos = m_iPosChild;
    m_iPosChild = 0;
    m_nNodeType = m_iPos ? 1 : 0;
    m_nNodeOffset = m_nNodeLength = 0;
    return true;
}

bool CXmlDocument::OutOfElem()
{
    if (!m_iPosParent)
        return false;
    // The element left becomes the current child, so FindChildElem continues after it.
    m_iPosChild = m_iPos;
    m_iPos = m_iPosParent;
    m_iPosParent = int(m_index[m_iPos].iElemParent);
    m_nNodeType = 1;
    m_nNodeOffset = m_nNodeLength = 0;
    return true;
}

QString CXmlDocument::AttribAt(int iPos, const QString& name) const
{
    // Empty both for a missing attribute and for an empty value.
    if (!iPos || m_nNodeType != 1)
        return QString();
    const auto hit = xmllex::FindAttrib(m_strDoc, m_index[iPos].Start() + 1, name);
    if (!hit.found)
        return QString();
    return xmlent::Unescape(QStringView(m_strDoc).mid(hit.valueStart, hit.valueLength));
}

// Moves every live entry starting at or after offset by delta, then lengthens iAncestor and its
// ancestors, then resizes entry 0. It is linear in the number of entries. Entries that start
// exactly at offset move too, as a sibling does when text is inserted at its start.
void CXmlDocument::Adjust(int offset, int delta, int iAncestor)
{
    for (int i = 1; i < m_iPosFree; ++i) {
        XmlElemPos& e = m_index[i];
        if (!e.Has(XmlElemPos::kRemoved) && e.Start() >= offset)
            e.nStart = uint32_t(e.Start() + delta);
    }
    for (int a = iAncestor; a; a = int(m_index[a].iElemParent))
        m_index[a].nLength = uint32_t(m_index[a].Length() + delta);
    m_index[0].nLength = uint32_t(m_strDoc.size());
}

bool CXmlDocument::SetAttribAt(int iPos, const QString& name, const QString& value)
{
    if (!iPos || m_nNodeType != 1 || name.isEmpty())
        return false;
    // Copied, because the entry is changed below while its old tag length is still needed.
    const XmlElemPos e = m_index[iPos];
    const auto hit = xmllex::FindAttrib(m_strDoc, e.Start() + 1, name);
    const QString quotedValue = u'"' + EscapeText(value, EscapeQuotes) + u'"';
    int at = hit.lastTokenEnd;
    int removed = 0;
    QString insert = u' ' + name + u'=' + quotedValue;
    // An attribute with a value has it replaced, quotes included. Example: in "<a x=1>" setting x
    // to 2 removes "1" and inserts "\"2\"", so the start tag grows from 7 to 9.
    if (hit.found && hit.hasEquals) {
        const int q = hit.quoted ? 1 : 0;
        at = hit.valueStart - q;
        // Limits the removal to what is left of the text.
        removed = qMin(hit.valueLength + 2 * q, int(m_strDoc.size()) - at);
        insert = quotedValue;
    } else if (hit.found) {
        at = hit.nameEnd;
        insert = u'=' + quotedValue;
    }
    const int delta = int(insert.size()) - removed;
    // Refuses rather than let the start tag outgrow its packed length field.
    if (e.StartTagLen() + delta > XmlElemPos::kMaxStartTag)
        return false;
    m_strDoc.replace(at, removed, insert);
    m_index[iPos].SetStartTagLen(e.StartTagLen() + delta);
    Adjust(at, delta, iPos);
    return true;
}

bool CXmlDocument::AddElemAt(const QString& name, const QString& value, int flags)
{
    // AddNoEnd writes only a start tag, so it cannot carry a value.
    if (name.isEmpty() || name.size() > kMaxTagName || ((flags & AddNoEnd) && !value.isEmpty()))
        return false;
    if (m_index.IsEmpty())
        ResetIndex();
    const bool asChild = flags & AddAsChild;
    if (asChild && !m_iPos)
        return false;
    // As a child, the parent is the current element and the reference is the current child.
    // Otherwise the parent is the cursor's parent and the reference is the current element.
    const int iParent = asChild ? m_iPos : m_iPosParent;
    const int iRef = asChild ? m_iPosChild : m_iPos;
    const bool before = flags & AddBefore;
    const QString eol = (flags & AddNoLines) ? QString() : kEol;

    QString elem;
    int startTagLen = 0;
    int endTagLen = 0;
    if (value.isEmpty()) {
        const char* close = (flags & AddNoEnd) ? ">" : (flags & AddSpaceBeforeSlash) ? " />" : "/>";
        elem = u'<' + name + QLatin1String(close);
        startTagLen = int(elem.size());
    } else {
        const QString body =
            (flags & AddCData)
                ? QStringLiteral("<![CDATA[") +
                      QString(value).replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>")) +
                      QStringLiteral("]]>")
                : EscapeText(value, flags);
        elem = u'<' + name + u'>' + body + QStringLiteral("</") + name + u'>';
        // For "id": "<id>" is 4 and "</id>" is 5.
        startTagLen = int(name.size()) + 2;
        endTagLen = int(name.size()) + 3;
    }

    const XmlElemPos parent = m_index[iParent];
    const int n = int(m_strDoc.size());
    int at = 0;
    int removed = 0;
    int elemStart = 0;
    QString insert;
    // Only a parent without children gets here.
    if (!iRef && iParent && (parent.IsEmptyElement() || parent.Has(XmlElemPos::kNotEnded))) {
        // "<p/>" or an unended "<p>" becomes "<p>", the element, "</p>".
        const bool unended = parent.Has(XmlElemPos::kNotEnded);
        // Inserts at the '/' of "<p/>", replacing it, or before the '>' of an unended "<p>". The
        // old '>' then closes the new end tag. "<p/>" (4) with "<e/>" becomes
        // "<p>\r\n<e/>\r\n</p>", 15 characters: 11 more.
        at = parent.Start() + parent.StartTagLen() - (unended ? 1 : 2);
        removed = unended ? 0 : 1;
        insert = u'>' + eol + elem + eol + QStringLiteral("</") + TagNameAt(iParent);
        elemStart = at + 1 + int(eol.size());
        XmlElemPos& p = m_index[iParent];
        p.SetStartTagLen(parent.StartTagLen() - removed);
        p.SetEndTagLen(int(TagNameAt(iParent).size()) + 3);
        p.nFlags &= ~XmlElemPos::kNotEnded;
    } else {
        // Before or after the reference sibling, at either end of the text at top level, or just
        // inside the parent's start or end tag.
        if (iRef)
            at = before ? m_index[iRef].Start() : m_index[iRef].End();
        else if (!iParent)
            at = before ? 0 : n;
        else
            at = before ? parent.Start() + parent.StartTagLen() : parent.End() - parent.EndTagLen();
        // A parent like "<p></p>" gets the element on a line of its own, with breaks on both
        // sides.
        const bool emptyContent =
            !iRef && iParent && parent.Length() == parent.StartTagLen() + parent.EndTagLen();
        if (emptyContent) {
            insert = eol + elem + eol;
            elemStart = at + int(eol.size());
        } else {
            // Skips blanks that run to the next tag or the text's end, so the new element takes
            // over the indentation. After "<a/>\r\n  <b/>" it lands just before "<b/>", followed
            // by a line break.
            if (!eol.isEmpty()) {
                int j = at;
                while (j < n && xmllex::IsBlank(m_strDoc[j]))
                    ++j;
                if (j >= n || m_strDoc[j] == u'<')
                    at = j;
            }
            insert = elem + eol;
            elemStart = at;
        }
    }
    m_strDoc.replace(at, removed, insert);
    // Runs before the new entry exists, so that entry is not moved itself; every ancestor from
    // iParent up grows.
    Adjust(at, int(insert.size()) - removed, iParent);

    const int i = NewEntry();
    XmlElemPos& e = m_index[i];
    e.nStart = uint32_t(elemStart);
    e.nLength = uint32_t(elem.size());
    e.SetStartTagLen(startTagLen);
    e.SetEndTagLen(endTagLen);
    // A top-level element has level 0.
    e.SetLevel(iParent ? m_index[iParent].Level() + 1 : 0);
    if (flags & AddNoEnd)
        e.nFlags |= XmlElemPos::kNotEnded;
    // Creates the element entry, links it into the tree, then moves the cursor onto it.
    Link(iParent, iRef, i, before);
    // A new child becomes the current child; a new sibling becomes the current element, with no
    // child selected.
    if (asChild) {
        m_iPosChild = i;
    } else {
        m_iPos = i;
        m_iPosChild = 0;
    }
    m_nNodeType = 1;
    m_nNodeOffset = m_nNodeLength = 0;
    return true;
}

int CXmlDocument::RemoveAt(int iPos)
{
    const XmlElemPos e = m_index[iPos];
    // The previous sibling, or 0 for a first child, is where the cursor lands afterwards.
    const int prev = e.Has(XmlElemPos::kFirstChild) ? 0 : int(e.iElemPrev);
    const int n = int(m_strDoc.size());
    int end = e.End();
    int j = end;
    // Blanks after the element go too when they run to the next tag or the end. From
    // "<a><b/>\r\n<c/></a>", removing b deletes "<b/>\r\n".
    while (j < n && xmllex::IsBlank(m_strDoc[j]))
        ++j;
    if (j >= n || m_strDoc[j] == u'<')
        end = j;
    Unlink(iPos);

    // Gathers the whole subtree breadth-first by index, since push_back can move the vector's
    // elements. This loop must finish before the next one reuses iElemNext for the deleted chain.
    std::vector<int> gone{iPos};
    for (size_t k = 0; k < gone.size(); ++k)
        for (int c = int(m_index[gone[k]].iElemChild); c; c = int(m_index[c].iElemNext))
            gone.push_back(c);
    for (int g : gone) {
        m_index[g].nFlags |= XmlElemPos::kRemoved;
        m_index[g].iElemNext = uint32_t(m_iPosDeleted);
        m_iPosDeleted = g;
    }
    m_strDoc.remove(e.Start(), end - e.Start());
    // The entries are flagged before this, so Adjust does not move them; the parent and its
    // ancestors shrink.
    Adjust(e.Start(), e.Start() - end, int(e.iElemParent));
    return prev;
}

bool CXmlDocument::RemoveElem()
{
    if (!m_iPos || m_nNodeType != 1)
        return false;
    m_iPos = RemoveAt(m_iPos);
    m_iPosChild = 0;
    // With no previous sibling, type 0 makes the next FindElem start at the parent's first child.
    m_nNodeType = m_iPos ? 1 : 0;
    m_nNodeOffset = m_nNodeLength = 0;
    return true;
}

bool CXmlDocument::RemoveChildElem()
{
    if (!m_iPosChild)
        return false;
    // The child cursor moves to the previous child, or to none.
    m_iPosChild = RemoveAt(m_iPosChild);
    m_nNodeOffset = m_nNodeLength = 0;
    m_nNodeType = m_iPos ? 1 : 0;
    return true;
}

// Flags pass straight through: AddElemAt hands over its own flags, and SetAttribAt hands over
// EscapeQuotes.
QString CXmlDocument::EscapeText(const QString& text, int flags)
{
    return xmlent::Escape(text, flags);
}

QString CXmlDocument::UnescapeText(const QString& text)
{
    return xmlent::Unescape(text);
}
