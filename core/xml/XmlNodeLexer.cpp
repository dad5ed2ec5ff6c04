/*
 * Splits UTF-16 XML text into nodes, one per call. NextNode looks at the characters after a '<' to
 * choose a start or end tag, a processing instruction, a comment, a CDATA section or a document
 * type, and treats anything else up to the next '<' as text. A caller walks the text by moving to
 * start plus length, so error nodes still get a length: an unterminated construct runs to the end
 * of the text, and a syntax error runs to the next '>'. FindAttrib rescans a start tag's tokens
 * from its name to find one attribute's value. TagNameLength and NameMatches hold the name rules
 * that both of them use.
 */
#include "core/xml/XmlNodeLexer.h"

namespace xmllex {

namespace {

bool IsOneOf(QChar c, const char* set)
{
    for (; *set; ++set)
        if (c == QLatin1Char(*set))
            return true;
    return false;
}

bool IsQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Letters, '_' and ':' start a name, as does every unit at or above 'a', which includes all
// non-ASCII characters. A digit, '-' or '.' does not, so "<1" is a first_tag_syntax error.
bool StartsName(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || u == u'_' || u == u':' || u >= u'a';
}

int Find(QStringView text, QStringView what, int from)
{
    return int(text.indexOf(what, from));
}

// The node runs to the end of the text, so a caller that advances by its length stops there.
XmlNode Unterminated(XmlNode node, int textLength, const char* type)
{
    node.kind = NodeKind::Error;
    node.error = QStringLiteral("unterminated_tag_syntax");
    node.errorType = QString::fromLatin1(type);
    node.length = textLength - node.start;
    return node;
}

// The node runs through the first '>' at or after from, or to the end of the text when there is
// none.
XmlNode SyntaxError(XmlNode node, QStringView text, int from, const char* entry)
{
    node.kind = NodeKind::Error;
    node.error = QString::fromLatin1(entry);
    const int gt = int(text.indexOf(u'>', from));
    node.length = (gt < 0 ? int(text.size()) : gt + 1) - node.start;
    return node;
}

// Start and end tags end at the first ">" outside a quoted value; a quote opens a value only
// right after "=".
XmlNode ScanTag(XmlNode node, QStringView text, int nameStart)
{
    const int n = int(text.size());
    int i = nameStart;
    // This name scan stops only at a blank, '/' or '>', while nameLength uses TagNameLength's
    // wider set of stops. For "<a=b>" the name is "a", but the attribute scan resumes after "a=b".
    while (i < n && !IsBlank(text[i]) && text[i] != u'/' && text[i] != u'>')
        ++i;
    const int lexNameEnd = i;
    node.nameStart = nameStart;
    node.nameLength = TagNameLength(text, nameStart);
    bool afterEquals = false;
    // A quote opens a value only when the last non-blank character was '=', so in <a b"c> the
    // quote is plain text. An unclosed value after '=' runs past every '>' and leaves the tag
    // unterminated.
    while (i < n && text[i] != u'>') {
        const QChar c = text[i];
        if (IsQuote(c) && afterEquals) {
            const int close = int(text.indexOf(c, i + 1));
            if (close < 0) {
                i = n; // the text ends inside the value
                break;
            }
            i = close + 1;
            afterEquals = false;
            continue;
        }
        if (c == u'=')
            afterEquals = true;
        else if (!IsBlank(c))
            afterEquals = false;
        ++i;
    }
    if (i >= n)
        return Unterminated(node, n, node.kind == NodeKind::StartTag ? "start_tag" : "end_tag");
    node.length = i + 1 - node.start;
    // A '/' before '>' marks an empty element only right after the name, after a blank or after a
    // quote: "<br/>" and "<a x='1'/>" are empty, but in "<a x=1/>" the slash is part of the
    // unquoted value.
    if (node.kind == NodeKind::StartTag && i - 1 >= nameStart && text[i - 1] == u'/') {
        const int slash = i - 1;
        node.emptyTag = slash == lexNameEnd || IsBlank(text[slash - 1]) || IsQuote(text[slash - 1]);
    }
    return node;
}

XmlNode ScanDocType(XmlNode node, QStringView text)
{
    const int n = int(text.size());
    int nested = 0;
    QChar quote;
    // Quoted strings are skipped. A "<!" followed by E, A or N opens a nested declaration whose
    // '>' only lowers the count, so the document type ends at the first '>' with nothing open. Any
    // other "<!", including a comment, is a syntax error.
    for (int i = node.start + 2; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == u'<' && i + 1 < n && text[i + 1] == u'!') {
            if (i + 2 < n && IsOneOf(text[i + 2], "EAN")) {
                ++nested;
                i += 2;
            } else {
                return SyntaxError(node, text, i, "doctype_tag_syntax");
            }
        } else if (c == u'>') {
            if (nested == 0) {
                node.length = i + 1 - node.start;
                return node;
            }
            --nested;
        }
    }
    return Unterminated(node, n, "document_type");
}

XmlNode ScanDelimited(XmlNode node, QStringView text, int from, QStringView close, const char* type)
{
    // The close is searched from `from`, so the opening delimiter cannot also serve as the close:
    // "<!-->" does not end the comment it starts.
    const int end = Find(text, close, from);
    if (end < 0)
        return Unterminated(node, int(text.size()), type);
    node.length = end + int(close.size()) - node.start;
    return node;
}

} // namespace

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

int TagNameLength(QStringView text, int offset)
{
    const int n = int(text.size());
    int i = offset;
    // A delimiter at offset gives 1, so callers always advance; 0 comes only at or past the end of
    // the text.
    while (i < n && !IsBlank(text[i]) && !IsOneOf(text[i], "<>=\\/?!\"';"))
        ++i;
    if (i == offset && offset < n)
        return 1;
    return i - offset;
}

bool NameMatches(QStringView searched, QStringView tagName)
{
    // A searched text that begins with '/' never matches.
    if (searched.startsWith(u'/'))
        return false;
    const qsizetype n = tagName.size();
    if (searched.size() < n || searched.left(n) != tagName)
        return false;
    // The match is case-sensitive and must be followed by the end or by a space, '=', '/', '[' or
    // ']': "meta x" matches "meta", but "metadata" does not.
    return searched.size() == n || IsOneOf(searched[n], " =/[]");
}

XmlNode NextNode(QStringView text, int offset)
{
    const int n = int(text.size());
    XmlNode node;
    node.start = offset;
    if (offset >= n)
        return node;
    // A run up to the next '<' or the end of the text is one node, and it is Whitespace only when
    // all of it is blank.
    if (text[offset] != u'<') {
        int i = offset;
        bool blank = true;
        while (i < n && text[i] != u'<') {
            blank = blank && IsBlank(text[i]);
            ++i;
        }
        node.kind = blank ? NodeKind::Whitespace : NodeKind::Text;
        node.length = i - offset;
        return node;
    }
    if (offset + 1 >= n)
        return Unterminated(node, n, "tag");
    const QChar c = text[offset + 1];
    if (StartsName(c)) {
        node.kind = NodeKind::StartTag;
        return ScanTag(node, text, offset + 1);
    }
    if (c == u'/') {
        node.kind = NodeKind::EndTag;
        return ScanTag(node, text, offset + 2);
    }
    if (c == u'?') {
        node.kind = NodeKind::ProcessingInstruction;
        node.nameStart = offset + 2;
        node.nameLength = TagNameLength(text, offset + 2);
        return ScanDelimited(node, text, offset + 2, u"?>", "processing_instruction");
    }
    if (c != u'!')
        return SyntaxError(node, text, offset + 1, "first_tag_syntax");
    if (offset + 2 >= n)
        return Unterminated(node, n, "tag");
    const QChar c2 = text[offset + 2];
    if (c2 == u'-') {
        if (offset + 3 >= n || text[offset + 3] != u'-')
            return SyntaxError(node, text, offset + 2, "comment_tag_syntax");
        node.kind = NodeKind::Comment;
        return ScanDelimited(node, text, offset + 4, u"-->", "comment");
    }
    if (c2 == u'[') {
        // Only the 'C' after "<![" is checked, not the rest of "CDATA[".
        if (offset + 3 >= n || text[offset + 3] != u'C')
            return SyntaxError(node, text, offset + 2, "cdata_section_syntax");
        node.kind = NodeKind::CData;
        return ScanDelimited(node, text, offset + 4, u"]]>", "cdata_section");
    }
    if (c2 == u'D') {
        node.kind = NodeKind::DocType;
        return ScanDocType(node, text);
    }
    return SyntaxError(node, text, offset + 2, "exclamation_tag_syntax");
}

AttribHit FindAttrib(QStringView text, int nameOffset, QStringView name)
{
    const int n = int(text.size());
    AttribHit hit;
    int i = nameOffset;
    bool first = true;
    bool afterEquals = false;
    bool pendingMatch = false;
    int pendingStart = 0;
    int pendingEnd = 0;
    // Tokens are a quoted string, a lone '=' or a bare word, and the first token, the tag name, is
    // skipped. A bare name ends at '=', a blank, '>', '/' or '?', but a value after '=' ends only
    // at a blank or '>', so x=a/b gives the value a/b.
    while (true) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n || text[i] == u'>' || (!afterEquals && (text[i] == u'/' || text[i] == u'?')))
            break;
        int tokStart = i;
        int tokEnd;
        bool quoted = false;
        if (IsQuote(text[i])) {
            const int close = int(text.indexOf(text[i], i + 1));
            tokStart = i + 1;
            tokEnd = close < 0 ? n : close;
            i = close < 0 ? n : close + 1;
            quoted = true;
        } else if (text[i] == u'=') {
            tokEnd = ++i;
        } else {
            const char* stops = afterEquals ? " \t\n\r>" : "= \t\n\r>/?";
            while (i < n && !IsOneOf(text[i], stops))
                ++i;
            tokEnd = i;
        }
        // lastTokenEnd is left at the end of the last token read, whether or not that token
        // matched.
        hit.lastTokenEnd = i;
        if (first) {
            first = false;
            continue;
        }
        if (!quoted && tokEnd - tokStart == 1 && text[tokStart] == u'=') {
            afterEquals = true;
            continue;
        }
        // The token after '=' is a value. It is returned when the pending name matched, and quoted
        // records whether it came from quotes.
        if (afterEquals) {
            afterEquals = false;
            if (pendingMatch) {
                hit.found = hit.hasEquals = true;
                hit.quoted = quoted;
                hit.nameEnd = pendingEnd;
                hit.valueStart = tokStart;
                hit.valueLength = tokEnd - tokStart;
                return hit;
            }
            pendingMatch = false;
            continue;
        }
        if (pendingMatch)
            break; // an attribute without "=": its own name is its value
        // Example: for <a href="x"> and the name href, "href" becomes pending, then '=' is read,
        // then the quoted x is returned with valueLength 1.
        pendingStart = tokStart;
        pendingEnd = tokEnd;
        pendingMatch = NameMatches(name, text.mid(tokStart, tokEnd - tokStart));
    }
    if (pendingMatch && afterEquals) { // "name=" with nothing after it
        hit.found = hit.hasEquals = true;
        hit.nameEnd = pendingEnd;
        hit.valueStart = i;
        return hit;
    }
    // A matched name with no '=' after it, as in <option selected>, is found with its own name as
    // the value and without hasEquals being set.
    if (pendingMatch) {
        hit.found = true;
        hit.nameEnd = pendingEnd;
        hit.valueStart = pendingStart;
        hit.valueLength = pendingEnd - pendingStart;
    }
    return hit;
}

} // namespace xmllex
