/*
 * Turns time-node labels into the form the expense trees use and reads a node answer's label and
 * per-label states into the caller's map.
 */
#include "cloud/TimeNodeStates.h"

#include "core/JsonAccess.h"
#include "core/JsonMember.h"

QString SafeTimeNodeText(const QString& text)
{
    QString safe = text;
    // "a+b/c" becomes "a*b-c".
    return safe.replace(u'+', u'*').replace(u'/', u'-');
}

void ReadTimeNodeStates(const Json::Value& data, QMap<QString, int>& states, QString& timeLinked)
{
    timeLinked = SafeTimeNodeText(JsonGetCString(data, "timeLinked"));
    const Json::Value& stateObject = JsonMember(data, "timeLinkedState");
    if (!stateObject.isObject())
        return;
    for (const std::string& name : stateObject.getMemberNames()) {
        const QString label = SafeTimeNodeText(QString::fromStdString(name));
        // Labels are compared after replacement, so "a+b" and "a*b" merge; entries already in
        // states also win, since the map is not cleared.
        if (!states.contains(label))
            states.insert(label, JsonGetInt(JsonMember(stateObject, name), "val"));
    }
}
