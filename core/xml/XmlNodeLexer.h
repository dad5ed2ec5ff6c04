#pragma once

#include <QString>
#include <QStringView>

// Recognises the pieces of markup of a document text, and the name rules shared by the parser,
// the attribute lookup and the encoding probe.
namespace xmllex {

enum class NodeKind {
    End,
    Whitespace,
    Text,
    StartTag,
    EndTag,
    ProcessingInstruction,
    Comment,
    CData,
    DocType,
    Error
};

struct XmlNode {
    NodeKind kind = NodeKind::End;
    int start = 0;
    int length = 0;
    int nameStart = 0;  // tags and processing instructions
    int nameLength = 0; // by TagNameLength
    bool emptyTag = false;
    QString error;     // the result entry of an error node
    QString errorType; // the kind of an unterminated node
};

XmlNode NextNode(QStringView text, int offset);

// Length of the tag name that starts at `offset`: the run up to the first blank, tab, LF, CR or
// one of <>=\/?!"'; ; a single character when that run is empty.
int TagNameLength(QStringView text, int offset);

// Whether a searched name selects a tag name: equal up to the tag name's length and then ended or
// followed by one of " =/[]". A searched name that starts with "/" matches nothing.
bool NameMatches(QStringView searched, QStringView tagName);

bool IsBlank(QChar c);

// One attribute of a start tag (or of a processing instruction, from its name on).
struct AttribHit {
    bool found = false;
    bool hasEquals = false;
    bool quoted = false;
    int nameEnd = 0;
    int valueStart = 0;
    int valueLength = 0;
    int lastTokenEnd = 0; // where a new attribute goes
};

// Looks up `name` among the attributes of the tag whose name starts at `nameOffset`.
AttribHit FindAttrib(QStringView text, int nameOffset, QStringView name);

} // namespace xmllex
