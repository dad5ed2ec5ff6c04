/*
 * Looks up headers without regard to case, and looks up fields in the decoded form first and then
 * among multipart text parts.
 */
#include "standin/StandinRequest.h"

#include <strings.h>

std::string StandinRequest::Header(const std::string& name) const
{
    // The first match wins. An absent header yields an empty string, so HasHeader is needed to
    // tell it from an empty value.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

bool StandinRequest::HasHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

std::string StandinRequest::Field(const std::string& name) const
{
    if (const auto it = form.find(name); it != form.end())
        return it->second;
    for (const StandinPart& part : parts)
        if (part.name == name && part.fileName.empty())
            return part.content;
    return {};
}

int StandinRequest::IntField(const std::string& name) const
{
    try {
        // stoi reads a leading number, so "12ab" gives 12, while empty or non-numeric text and
        // out-of-range values give 0.
        return std::stoi(Field(name));
    } catch (...) {
        return 0;
    }
}
