#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One part of a multipart upload, in the order it arrived.
struct StandinPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// The user an access token belongs to.
struct StandinUser {
    int uid = 0;
    std::string name;
    std::string mobile;
    std::string password;
    std::string email;
    int depId = 0;
    std::string department;
    int orgId = 0; // the user's company
    std::string orgName;
    int organisation = 0; // the organisation the user belongs to; never changes
    std::string userRole;
    std::string createTime;
    std::string payee;
    std::string accountNo;
    std::string openingBank;
    bool deleted = false; // deleted by an administrator: kept for the records that name it
};

// A request as the stand-in saw it. Texts are UTF-8.
struct StandinRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers; // grouped by name, not wire order
    std::string body;                                         // raw; empty for multipart uploads
    std::vector<std::pair<std::string, std::string>> rawForm; // form fields as sent, in order
    std::map<std::string, std::string> form;                  // wire-decoded values
    std::vector<StandinPart> parts;                           // multipart uploads
    std::string accessToken;                                  // decoded "accessToken" header
    std::optional<StandinUser> user;                          // the token's user, when valid

    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // A decoded form field, or the text of a multipart part of that name; empty when absent.
    std::string Field(const std::string& name) const;
    int IntField(const std::string& name) const;
};
